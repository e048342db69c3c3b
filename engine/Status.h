#pragma once

#include <optional>
#include <string>

#include "platform/files/FolderItem.h"
#include "platform/files/PosixIo.h"

// What one step of the engine came to: done, or what failed (an open, a read, a write, ...
// or a refusal of the engine's own), on which file, and the system's error number where a
// system call failed. Steps return it; the alerts are made from it at the top (apply,
// unapply, create_patch, Library::write) by AlertText alone.
class [[nodiscard]] Status {
public:
    enum class Failed {
        // A system call failed on the file.
        Open,
        Read,
        WriteInto,  // a file written in place
        Write,      // a file written whole
        Create,
        Busy,     // locked by another program
        Swapped,  // another file took its name while the call held it
        BackUp,
        Restore,
        DeleteBackup,
        WriteLibrary,
        CreateLibrary,
        // Refusals and missing files.
        MissingMap,
        MissingAuxiliaryInstalling,  // names the file; the rest of an install still counts
        MissingAuxiliaryUninstalling,
        NoValidMapName,
        Damaged,
        MissingBackup,
        MissingBackupsFolder,
        BackupsFolderIsMapsFolder,
        BackupNoSeparateCopy,
        BackupStands,
        BackupOfAnotherMap,  // the detail is the map its record names
        NoMaps,
        OverAnInput,
        NotChosen,  // the detail names the role of the file
        InputTooLarge,
        PackageTooLarge,
        NoMapName,
        NoLibraryFile,
        NoXmlText,  // the detail is the name that no XML file can hold
    };

    static Status Done() { return Status(); }
    // Done when `result` is; otherwise `what` failed on `file` with the error number of
    // `result`.
    static Status Of(Failed what, const platform::FolderItem& file, platform::IoResult result) {
        return result ? Status() : Status(what, file, result.error());
    }
    static Status Of(Failed what, std::optional<platform::FolderItem> file = std::nullopt,
                     std::string detail = {}) {
        Status status(what, std::move(file), 0);
        status.detail_ = std::move(detail);
        return status;
    }

    bool ok() const { return !what_; }
    explicit operator bool() const { return ok(); }
    Failed what() const { return *what_; }
    const std::optional<platform::FolderItem>& file() const { return file_; }
    // The system's error number; 0 when no system call failed, or it gave none.
    int error() const { return error_; }
    const std::string& detail() const { return detail_; }

private:
    Status() = default;
    Status(Failed what, std::optional<platform::FolderItem> file, int error)
        : what_(what), file_(std::move(file)), error_(error) {}

    std::optional<Failed> what_;
    std::optional<platform::FolderItem> file_;
    int error_ = 0;
    std::string detail_;
};

// A value that a step made, or why it could not make it.
template <typename T>
class [[nodiscard]] Made {
public:
    Made(T value) : value_(std::move(value)), status_(Status::Done()) {}
    Made(Status failure) : status_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const Status& status() const { return status_; }

private:
    std::optional<T> value_;
    Status status_;
};

// The alert's text for a failed step: the text of what failed, and on a second line the
// system's reason where a system call failed ("No space left on device").
std::string AlertText(const Status& failure);
// `first_line`, and on a second line the system's reason for `error` when there is one.
std::string WithReason(const std::string& first_line, int error);
// The alert's text for an install (`installing`) or uninstall that failed and could not
// take all its writes back: the failure's text, then what that leaves.
std::string PartlyPatchedText(const Status& failure, bool installing);
