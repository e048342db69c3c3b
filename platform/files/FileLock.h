#pragma once

#include <sys/types.h>

#include <memory>

#include "platform/files/FolderItem.h"
#include "platform/files/PosixIo.h"

namespace platform {

// An exclusive lock on a file, held while the object lives, so that two programs that
// both lock a file before they change it never change it at the same time. It has a
// descriptor of its own, so it covers the file however the holder writes it: in place,
// or by renaming a new file over it.
class FileLock {
public:
    // Opens `file` to lock it; nullptr when it cannot be opened or is no regular file, and
    // `why`, when given, then says the system's reason. A FIFO is not waited for.
    [[nodiscard]] static std::unique_ptr<FileLock> Open(const FolderItem& file,
                                                        IoResult* why = nullptr);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether both were opened on one file (one device and inode), under whatever names.
    bool IsSameFile(const FileLock& other) const;
    // Takes the lock; fails with EWOULDBLOCK when another open file holds one. A file
    // system without locks (some network shares) counts as locked, so that it still gets
    // its writes.
    IoResult Lock();

private:
    FileLock(int descriptor, dev_t device, ino_t inode);

    int descriptor_;
    dev_t device_;
    ino_t inode_;
};

}  // namespace platform
