#pragma once

#include "platform/dialogs/DialogService.h"

namespace platform {

// The dialog service on Qt's standard dialogs. Calls from the worker thread are shown
// by the user-interface thread while the worker waits.
class QtDialogService : public DialogService {
public:
    DialogChoice ShowAlert(const MessageDialog& dialog) override;
    void ShowMessage(const std::string& text) override;
    std::optional<FolderItem> ChooseOpenFile(const std::string& filter) override;
    std::optional<FolderItem> ChooseSaveFile(const std::string& filter,
                                             const std::string& defaultName) override;
    std::optional<FolderItem> ChooseFolder(const std::string& title, const std::string& prompt,
                                           const std::string& actionCaption) override;
};

}  // namespace platform
