#pragma once

#include <string>

#include <QString>

#include "platform/dialogs/DialogService.h"

namespace platform {

// The dialog service on Qt's standard dialogs. Calls from the worker thread are shown
// by the user-interface thread while the worker waits.
class QtDialogService : public DialogService {
public:
    // Every dialog is titled `title`, the program's name, except a folder dialog that
    // is given a title of its own. Each dialog is titled itself: Qt shows an application
    // display name on some platforms only, and there appends it to every window title
    // that does not already end in it ("Maps Folder — Quarvelt").
    explicit QtDialogService(std::string title);

    DialogChoice ShowAlert(const MessageDialog& dialog) override;
    void ShowMessage(const std::string& text) override;
    std::optional<FolderItem> ChooseOpenFile(const std::string& filter) override;
    std::optional<FolderItem> ChooseSaveFile(const std::string& filter,
                                             const std::string& defaultName) override;
    std::optional<FolderItem> ChooseFolder(const std::string& title, const std::string& prompt,
                                           const std::string& actionCaption) override;

private:
    QString title() const;
    std::string title_;
};

}  // namespace platform
