#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/DialogService.h"
#include "platform/dialogs/MessageDialog.h"

namespace platform {

// A dialog service for tests: records every dialog shown, with all its texts and
// buttons, and answers with queued choices. With nothing queued an alert answers with
// its action button and a file dialog is cancelled. Safe to call from any thread.
class ScriptedDialogService : public DialogService {
public:
    enum class Kind { Alert, Message, OpenFile, SaveFile, SelectFolder };

    struct Shown {
        Kind kind{};
        MessageDialog alert{};        // Kind::Alert
        std::string text{};           // Kind::Message: the text; file dialogs: the filter or title
        std::string defaultName{};    // Kind::SaveFile
        std::string prompt{};         // Kind::SelectFolder
        std::string actionCaption{};  // Kind::SelectFolder
        DialogChoice answer = DialogChoice::Action;  // Kind::Alert
    };

    ScriptedDialogService();            // installs itself
    ~ScriptedDialogService() override;  // restores the previous service

    void QueueChoice(DialogChoice choice);
    void QueueFile(std::optional<FolderItem> file);

    std::vector<Shown> shown() const;
    // Messages and alert explanations in the order shown: a quick view for assertions.
    std::vector<std::string> texts() const;
    void clear();

    DialogChoice ShowAlert(const MessageDialog& dialog) override;
    void ShowMessage(const std::string& text) override;
    std::optional<FolderItem> ChooseOpenFile(const std::string& filter) override;
    std::optional<FolderItem> ChooseSaveFile(const std::string& filter,
                                             const std::string& defaultName) override;
    std::optional<FolderItem> ChooseFolder(const std::string& title, const std::string& prompt,
                                           const std::string& actionCaption) override;

private:
    std::optional<FolderItem> nextFile();

    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    std::deque<DialogChoice> choices_;
    std::deque<std::optional<FolderItem>> files_;
    DialogService* previous_;
};

}  // namespace platform
