/*
 * Asks the current service for a choice and maps it to one of the dialog's own buttons, so the
 * returned reference lives only as long as the dialog.
 */
#include "platform/dialogs/MessageDialog.h"

namespace platform {

const MessageDialogButton& MessageDialog::ShowModal() const {
    switch (ShowModalChoice()) {
        case DialogChoice::Cancel:
            return CancelButton;
        case DialogChoice::Alternate:
            return AlternateButton;
        case DialogChoice::Action:
            break;
    }
    return ActionButton;
}

DialogChoice MessageDialog::ShowModalChoice() const {
    return Dialogs().ShowAlert(*this);
}

}  // namespace platform
