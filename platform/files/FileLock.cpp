#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform {

std::unique_ptr<FileLock> FileLock::Open(const FolderItem& file) {
    int descriptor = ::open(file.Path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(descriptor, status.st_dev, status.st_ino));
}

FileLock::FileLock(int descriptor, dev_t device, ino_t inode)
    : descriptor_(descriptor), device_(device), inode_(inode) {}

FileLock::~FileLock() {
    ::close(descriptor_);
}

bool FileLock::IsSameFile(const FileLock& other) const {
    return device_ == other.device_ && inode_ == other.inode_;
}

bool FileLock::Lock() {
    return ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace platform
