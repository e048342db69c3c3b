#pragma once

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

class QLabel;

namespace platform {

// A label. A multi-line label wraps its text to its width; carriage returns (code 13)
// and line feeds break lines.
class StaticText : public RectControl {
public:
    StaticText(ControlOwner& owner, std::string name);

    std::string Text() const { return text_; }
    void SetText(const std::string& text);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool multiLine);
    // 0 left, 1 centre, 2 right.
    void SetTextAlign(int align);
    void SetTextColor(Color color);

private:
    QLabel* label() const;
    std::string text_;
    bool multiLine_ = false;
    int align_ = 0;
};

}  // namespace platform
