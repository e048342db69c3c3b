#pragma once

#include <sys/types.h>

#include <memory>
#include <system_error>

#include "platform/files/FolderItem.h"

namespace platform {

enum class LockKind {
    Exclusive,  // no other lock at the same time
    Shared,     // other shared locks at the same time, no exclusive one
};

enum class LockResult {
    Taken,          // held now, through the descriptor that asked
    HeldElsewhere,  // another open file holds a lock that excludes this one
    Failed,         // the system could not lock at all (a file system without locks)
};

// Tries to lock the file open as `descriptor` without waiting (flock). The lock belongs
// to that open file, in this process or another: it ends when the file's last descriptor
// closes, and so when its process dies however it dies. Failed, with errno set, when the
// system cannot lock the file.
LockResult TryLock(int descriptor, LockKind kind);

// A lock on a file, held while the object lives, so that two programs that both lock a
// file before they change it never change it at the same time. It has a descriptor of its
// own, so it covers the file however the holder writes it: in place, or by renaming a new
// file over it.
class FileLock {
public:
    // Opens `file` to lock it; nullptr when it cannot be opened or is no regular file.
    // A FIFO is not waited for.
    static std::unique_ptr<FileLock> Open(const FolderItem& file);
    // Opens the file at `file` only to hold a lock on it, creating it when it is missing;
    // its content is never read or written. Never through a symbolic link, never waiting
    // on a FIFO, and only a regular file: nullptr, with `error` the system's reason, for
    // anything else (a folder, a FIFO, a link, a missing folder, no permission). A file
    // that stands in a folder that cannot be written is opened for reading, which is
    // enough to lock it.
    static std::unique_ptr<FileLock> OpenOrCreate(const FolderItem& file, std::error_code& error);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether both were opened on one file (one device and inode), under whatever names.
    bool IsSameFile(const FileLock& other) const;
    // Takes the exclusive lock; false when another open file holds one. A file system
    // without locks (some network shares) counts as locked, so that it still gets its
    // writes.
    bool Lock();
    // Tries the lock without waiting; `error` is the system's reason when it Failed.
    LockResult TryLock(LockKind kind, std::error_code& error);

private:
    FileLock(int descriptor, dev_t device, ino_t inode);

    int descriptor_;
    dev_t device_;
    ino_t inode_;
};

}  // namespace platform
