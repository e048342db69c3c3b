/*
 * Takes the place of the current dialog service for its own lifetime and answers from two
 * first-in, first-out queues, one for alerts and one shared by the three file dialogs, while a log
 * keeps the calls in order. One mutex guards the queues and the log, and the log is read out as
 * copies, so a test can look at it while another thread shows dialogs. Nested instances must be
 * destroyed in reverse order of creation, since each puts back the service it found.
 */
#include "platform/dialogs/ScriptedDialogService.h"

namespace platform {

// The pointer is the last member declared, so the mutex and the queues already exist when this
// call makes the object reachable from other threads.
ScriptedDialogService::ScriptedDialogService() : previous_(InstallDialogService(this)) {}

ScriptedDialogService::~ScriptedDialogService() {
    InstallDialogService(previous_);
}

void ScriptedDialogService::QueueChoice(DialogChoice choice) {
    std::lock_guard lock(mutex_);
    choices_.push_back(choice);
}

// A queued none cancels one file dialog and uses up its turn: after none and then a file, the
// first dialog is cancelled and the second gets the file.
void ScriptedDialogService::QueueFile(std::optional<FolderItem> file) {
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(file));
}

std::vector<ScriptedDialogService::Shown> ScriptedDialogService::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::vector<std::string> ScriptedDialogService::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const Shown& dialog : shown_) {
        if (dialog.kind == Kind::Message) {
            result.push_back(dialog.text);
        } else if (dialog.kind == Kind::Alert) {
            // An alert without an explanation still adds an empty string; its main message is
            // found only through shown().
            result.push_back(dialog.alert.Explanation);
        }
    }
    return result;
}

void ScriptedDialogService::clear() {
    std::lock_guard lock(mutex_);
    shown_.clear();
    choices_.clear();
    files_.clear();
}

DialogChoice ScriptedDialogService::ShowAlert(const MessageDialog& dialog) {
    std::lock_guard lock(mutex_);
    DialogChoice answer = DialogChoice::Action;
    if (!choices_.empty()) {
        answer = choices_.front();
        choices_.pop_front();
    }
    // The record holds a copy of the dialog, so it stays valid after the caller's own is gone.
    shown_.push_back({.kind = Kind::Alert, .alert = dialog, .answer = answer});
    return answer;
}

void ScriptedDialogService::ShowMessage(const std::string& text) {
    std::lock_guard lock(mutex_);
    shown_.push_back({.kind = Kind::Message, .text = text});
}

std::optional<FolderItem> ScriptedDialogService::ChooseOpenFile(const std::string& filter) {
    std::lock_guard lock(mutex_);
    shown_.push_back({.kind = Kind::OpenFile, .text = filter});
    return nextFile();
}

std::optional<FolderItem> ScriptedDialogService::ChooseSaveFile(const std::string& filter,
                                                                const std::string& defaultName) {
    std::lock_guard lock(mutex_);
    shown_.push_back({.kind = Kind::SaveFile, .text = filter, .defaultName = defaultName});
    return nextFile();
}

std::optional<FolderItem> ScriptedDialogService::ChooseFolder(const std::string& title,
                                                              const std::string& prompt,
                                                              const std::string& actionCaption) {
    std::lock_guard lock(mutex_);
    shown_.push_back({.kind = Kind::SelectFolder,
                      .text = title,
                      .prompt = prompt,
                      .actionCaption = actionCaption});
    return nextFile();
}

// Called with the mutex held.
std::optional<FolderItem> ScriptedDialogService::nextFile() {
    if (files_.empty()) {
        return std::nullopt;
    }
    std::optional<FolderItem> file = std::move(files_.front());
    files_.pop_front();
    return file;
}

}  // namespace platform
