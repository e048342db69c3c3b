#pragma once

#include <string>

#include "platform/dialogs/DialogService.h"

namespace platform {

class MessageDialogButton {
public:
    std::string Caption;
    bool Visible = true;
};

// A modal alert: icon, message, explanation, an action button and optional cancel and
// alternate buttons.
class MessageDialog {
public:
    int Icon = 0;  // 0 note, 1 caution (the alert icon), 2 stop, 3 question
    std::string Message;
    std::string Explanation;
    MessageDialogButton ActionButton{"OK", true};
    MessageDialogButton CancelButton{"Cancel", false};
    MessageDialogButton AlternateButton{"Don't Save", false};

    // Shows the dialog through the dialog service; returns the button pressed.
    const MessageDialogButton& ShowModal() const;
    DialogChoice ShowModalChoice() const;
};

}  // namespace platform
