#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include "platform/files/PosixIo.h"

namespace platform {

std::unique_ptr<FileLock> FileLock::Open(const FolderItem& file) {
    OpenedFile opened = OpenRegularFile(file.Path(), O_RDONLY);
    if (opened.descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(opened.descriptor, opened.device, opened.inode));
}

FileLock::FileLock(int descriptor, dev_t device, ino_t inode)
    : descriptor_(descriptor), device_(device), inode_(inode) {}

// The lock may hold the last reference to a map that a rename replaced.
FileLock::~FileLock() {
    CloseFile(descriptor_);
}

bool FileLock::IsSameFile(const FileLock& other) const {
    return device_ == other.device_ && inode_ == other.inode_;
}

bool FileLock::Lock() {
    return ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace platform
