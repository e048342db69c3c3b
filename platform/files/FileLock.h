#pragma once

#include <memory>

#include "platform/files/FolderItem.h"
#include "platform/files/PosixIo.h"

namespace platform {

// A lock on a file, held while the object lives, so that two programs that both lock a
// file before they change it never change it at the same time. It has a descriptor of its
// own, so it covers the file however the holder writes it: in place, or by renaming a new
// file over it. The lock belongs to that open file, in this process or another: it ends
// when the object goes, and with its process however that ends.
class FileLock {
public:
    // Opens `file` to lock it; nullptr when it cannot be opened or is no regular file, and
    // `why`, when given, then says the system's reason. A FIFO is not waited for.
    [[nodiscard]] static std::unique_ptr<FileLock> Open(const FolderItem& file,
                                                        IoResult* why = nullptr);
    // Opens the file at `file` only to hold a lock on it, creating it when it is missing;
    // its content is never read or written. Never through a symbolic link, never waiting
    // on a FIFO, and only a regular file: nullptr, with `why` the system's reason, for
    // anything else (a folder, a FIFO, a link, a missing folder, no permission). A file
    // that stands in a folder that cannot be written is opened for reading, which is
    // enough to lock it.
    [[nodiscard]] static std::unique_ptr<FileLock> OpenOrCreate(const FolderItem& file,
                                                                IoResult& why);
    // Opens the folder `folder` to lock it: a lock on a folder that all who change what
    // it holds take first. nullptr when it cannot be opened; `why`, when given, then says
    // the system's reason.
    [[nodiscard]] static std::unique_ptr<FileLock> OpenFolder(const FolderItem& folder,
                                                              IoResult* why = nullptr);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether both were opened on one file, under whatever names.
    bool IsSameFile(const FileLock& other) const;
    // Whether `status` is the status of the file this lock was opened on.
    bool IsFile(const FileStatus& status) const;
    // Whether `file` still names the file this lock was opened on: another program may
    // have renamed another file over it meanwhile.
    bool StillNamedBy(const FolderItem& file) const { return IsFile(StatusAt(file.Path())); }
    // The open file, read only, for reading what the lock covers.
    int Descriptor() const { return descriptor_; }
    // Takes the lock without waiting; fails with EWOULDBLOCK when another open file holds
    // one that excludes it. A file system without locks (some network shares) counts as
    // locked, so that it still gets its writes.
    IoResult Lock(LockKind kind = LockKind::Exclusive);

private:
    FileLock(int descriptor, const FileStatus& file);

    int descriptor_;
    FileStatus file_;  // the file's status when it was opened, which says which file it is
};

}  // namespace platform
