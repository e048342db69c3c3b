/*
 * Routes the free dialog functions to whichever service one process-wide pointer holds at that
 * moment, or to a built-in one that shows nothing while the pointer is null. The pointer is looked
 * up anew on each call, so a swap takes effect at the next dialog, not in one already running.
 */
#include "platform/dialogs/DialogService.h"

#include <atomic>

#include "platform/dialogs/MessageDialog.h"

namespace platform {

namespace {

class CancellingDialogService : public DialogService {
public:
    DialogChoice ShowAlert(const MessageDialog& dialog) override {
        return dialog.CancelButton.Visible ? DialogChoice::Cancel : DialogChoice::Action;
    }
    void ShowMessage(const std::string&) override {}
    std::optional<FolderItem> ChooseOpenFile(const std::string&) override { return std::nullopt; }
    std::optional<FolderItem> ChooseSaveFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<FolderItem> ChooseFolder(const std::string&, const std::string&,
                                           const std::string&) override {
        return std::nullopt;
    }
};

// A bare pointer keeps nothing alive: a service must be uninstalled before it is destroyed, with
// no other thread still inside a call to it.
std::atomic<DialogService*> installed{nullptr};

}  // namespace

DialogService& Dialogs() {
    // Shared by all threads, which is fine because it has no state.
    static CancellingDialogService fallback;
    DialogService* service = installed.load();
    return service ? *service : fallback;
}

DialogService* InstallDialogService(DialogService* service) {
    return installed.exchange(service);
}

void MsgBox(const std::string& text) {
    Dialogs().ShowMessage(text);
}

std::optional<FolderItem> GetOpenFolderItem(const std::string& filter) {
    return Dialogs().ChooseOpenFile(filter);
}

std::optional<FolderItem> GetSaveFolderItem(const std::string& filter,
                                            const std::string& defaultName) {
    return Dialogs().ChooseSaveFile(filter, defaultName);
}

std::optional<FolderItem> SelectFolder(const std::string& title, const std::string& prompt,
                                       const std::string& actionCaption) {
    return Dialogs().ChooseFolder(title, prompt, actionCaption);
}

}  // namespace platform
