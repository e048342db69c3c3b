#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <cerrno>

namespace platform {

namespace {

// The lock file, opened read and write where it can be made or written; where it cannot
// (it or its folder cannot be written), a file that stands there already is opened for
// reading, which locks it all the same. No symbolic link is followed (it would move the
// lock elsewhere, or make a file there).
OpenedFile open_lock_file(const std::filesystem::path& path) {
    OpenedFile opened = OpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW);
    const int refused = opened.result.error();
    if (opened.descriptor >= 0 || (refused != EACCES && refused != EPERM && refused != EROFS)) {
        return opened;
    }
    opened = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (opened.result.error() == ENOENT) {
        // There is no file, and why none could be made is the reason.
        opened.result = IoResult::Failed(refused);
    }
    return opened;
}

}  // namespace

std::unique_ptr<FileLock> FileLock::Open(const FolderItem& file, IoResult* why) {
    OpenedFile opened = OpenRegularFile(file.Path(), O_RDONLY);
    if (opened.descriptor < 0) {
        if (why != nullptr) {
            *why = opened.result;
        }
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(opened.descriptor, opened.status));
}

std::unique_ptr<FileLock> FileLock::OpenFolder(const FolderItem& folder, IoResult* why) {
    IoResult opened = IoResult::Done();
    int fd = platform::OpenFolder(folder.Path(), opened);
    FileStatus status = fd < 0 ? FileStatus{} : StatusOf(fd);
    if (fd >= 0 && status.kind == FileStatus::Kind::None) {
        opened = IoResult::Failed(EIO);
        CloseFile(fd);
        fd = -1;
    }
    if (fd < 0) {
        if (why != nullptr) {
            *why = opened;
        }
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd, status));
}

std::unique_ptr<FileLock> FileLock::OpenOrCreate(const FolderItem& file, IoResult& why) {
    OpenedFile opened = open_lock_file(file.Path());
    if (opened.descriptor < 0) {
        // A FIFO or a device opens without waiting, but is no file; the system has no
        // reason of its own for refusing it.
        why = opened.result.error() != 0 ? opened.result : IoResult::Failed(EINVAL);
        return nullptr;
    }
    why = IoResult::Done();
    return std::unique_ptr<FileLock>(new FileLock(opened.descriptor, opened.status));
}

FileLock::FileLock(int descriptor, const FileStatus& file) : descriptor_(descriptor), file_(file) {}

// The lock may hold the last reference to a map that a rename replaced.
FileLock::~FileLock() {
    CloseFile(descriptor_);
}

bool FileLock::IsSameFile(const FileLock& other) const {
    return file_.IsSameFile(other.file_);
}

bool FileLock::IsFile(const FileStatus& status) const {
    return file_.IsSameFile(status);
}

IoResult FileLock::Lock(LockKind kind) {
    IoResult locked = platform::Lock(descriptor_, kind);
    return locked || locked.error() != EWOULDBLOCK ? IoResult::Done() : locked;
}

}  // namespace platform
