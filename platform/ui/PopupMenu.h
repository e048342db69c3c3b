#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QComboBox;

namespace platform {

// A pop-up menu. Adding rows never selects one (ListIndex stays -1 until set), and
// setting ListIndex from code raises Change exactly as the user's choice does. Change
// is raised whenever the selection changes to another row; removing rows raises none.
// A row too wide for its place is shown cut in the middle, on the menu's face and in
// its list, so that both of its ends stay in sight, and a tooltip shows it whole.
class PopupMenu : public RectControl {
public:
    PopupMenu(ControlOwner& owner, std::string name);

    void AddRow(const std::string& text);
    void DeleteAllRows();
    int ListCount() const;
    std::string List(int row) const;
    // The selected row's text, empty with none selected.
    std::string Text() const;
    // The selected row's text as the menu's face shows it.
    std::string ShownText() const;

    int ListIndex() const;
    void SetListIndex(int row);  // -1 clears the selection

    std::function<void()> Change;
    virtual void Event_Change();

private:
    class Face;
    Face* combo() const;
    void raiseChangeIfMoved();
    int reported_ = -1;
    bool quiet_ = false;
};

}  // namespace platform
