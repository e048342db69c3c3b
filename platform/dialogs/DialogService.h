#pragma once

#include <optional>
#include <string>

#include "platform/files/FolderItem.h"

namespace platform {

class MessageDialog;

enum class DialogChoice { Action, Cancel, Alternate };

// Every modal dialog of the program goes through one service. The Qt implementation is
// installed by the application; tests install a scripted one. Calls may come from the
// worker thread: an implementation then shows the dialog on the user-interface thread
// and returns only once the user has answered.
class DialogService {
public:
    virtual ~DialogService() = default;

    virtual DialogChoice ShowAlert(const MessageDialog& dialog) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // `filter` is a FileType's text form. Each returns none when cancelled.
    virtual std::optional<FolderItem> ChooseOpenFile(const std::string& filter) = 0;
    virtual std::optional<FolderItem> ChooseSaveFile(const std::string& filter,
                                                     const std::string& defaultName) = 0;
    virtual std::optional<FolderItem> ChooseFolder(const std::string& title,
                                                   const std::string& prompt,
                                                   const std::string& actionCaption) = 0;
};

// The installed service. Without one installed, dialogs answer as if cancelled: an
// alert with a visible cancel button answers Cancel, one without answers Action (its
// only way to close), a message box just returns and file dialogs return none.
DialogService& Dialogs();
// Installs `service` (not owned; nullptr uninstalls) and returns the previous one.
DialogService* InstallDialogService(DialogService* service);

// The one-text message box.
void MsgBox(const std::string& text);
std::optional<FolderItem> GetOpenFolderItem(const std::string& filter);
std::optional<FolderItem> GetSaveFolderItem(const std::string& filter,
                                            const std::string& defaultName);
std::optional<FolderItem> SelectFolder(const std::string& title, const std::string& prompt,
                                       const std::string& actionCaption);

}  // namespace platform
