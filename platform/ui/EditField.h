#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QLineEdit;
class QPlainTextEdit;

namespace platform {

// A text field, single-line or multi-line. The scroll-bar settings apply to the
// multi-line form; a single-line field reports both as false.
class EditField : public RectControl {
public:
    EditField(ControlOwner& owner, std::string name);

    std::string Text() const;
    void SetText(const std::string& text);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool multiLine);
    bool ScrollBarVertical() const { return multiLine_ && scrollVertical_; }
    void SetScrollBarVertical(bool shown);
    bool ScrollBarHorizontal() const { return multiLine_ && scrollHorizontal_; }
    void SetScrollBarHorizontal(bool shown);

    // Raised when the text changes, by the user or from code.
    std::function<void()> TextChange;

private:
    QLineEdit* line() const;
    QPlainTextEdit* area() const;
    static QWidget* makeWidget(bool multiLine);
    void connectTextChange();
    void applySettings();

    bool readOnly_ = false;
    bool multiLine_ = false;
    bool scrollVertical_ = true;
    bool scrollHorizontal_ = false;
};

}  // namespace platform
