#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace platform {

class Picture;

// A list box with columns and row pictures (shown in column 0). A cell too narrow for
// its text shows it cut in the middle, and a tooltip shows it whole. CellClick and KeyDown
// are raised before the list acts; a handler returning true consumes the click (with the
// drag and the release that follow its press) or the key. Change follows every change
// of the selection, by the user or by the program.
// Keys arrive as text: the arrow keys left, right, up and down as the characters 28,
// 29, 30 and 31, Return 13, Enter 3, Tab 9, Backspace 8, Delete 127, Escape 27, Home 1,
// End 4, Page Up 11, Page Down 12.
class Listbox : public RectControl {
public:
    Listbox(ControlOwner& owner, std::string name);

    int ColumnCount() const;
    void SetColumnCount(int count);
    // Comma-separated widths: a number is pixels, "*" or empty takes the rest
    // (", 100": the second column 100 wide, the first the rest), "n%" a share.
    const std::string& ColumnWidths() const { return columnWidths_; }
    void SetColumnWidths(const std::string& widths);
    bool HasHeading() const;
    void SetHasHeading(bool heading);

    // One row to add: its cells from column 0 on, and its picture (may be none).
    struct Row {
        std::vector<std::string> cells;
        std::shared_ptr<Picture> picture;
    };
    // Adds a row with `text` in column 0; it becomes LastIndex.
    void AddRow(const std::string& text);
    // Adds `rows` at the end in one step: the list takes them in at once instead of
    // laying itself out again for each. The last one becomes LastIndex.
    void AddRows(const std::vector<Row>& rows);
    void DeleteAllRows();
    int ListCount() const;
    int LastIndex() const { return lastIndex_; }

    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, const std::string& text);
    std::shared_ptr<Picture> RowPicture(int row) const;
    void SetRowPicture(int row, std::shared_ptr<Picture> picture);

    int ListIndex() const;
    void SetListIndex(int row);  // -1 clears the selection

    bool ScrollBarHorizontal() const { return scrollHorizontal_; }
    void SetScrollBarHorizontal(bool shown);
    bool ScrollBarVertical() const { return scrollVertical_; }
    void SetScrollBarVertical(bool shown);

    // row, column, and x, y within the cell.
    std::function<bool(int, int, int, int)> CellClick;
    std::function<bool(const std::string&)> KeyDown;
    std::function<void()> Change;  // the selection changed
    virtual bool Event_CellClick(int row, int column, int x, int y);
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_Change();

protected:
    void Resized() override;

private:
    class Filter;
    QTreeWidget* tree() const;
    QTreeWidgetItem* item(int row) const;
    void applyColumnWidths();

    std::string columnWidths_;
    std::vector<std::shared_ptr<Picture>> pictures_;
    int lastIndex_ = -1;
    bool scrollHorizontal_ = false;
    bool scrollVertical_ = true;
    std::unique_ptr<Filter> filter_;
};

// The text a key press arrives as in KeyDown (see Listbox); empty for keys without one.
std::string KeyText(int qtKey, const std::string& typed);

}  // namespace platform
