#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <cerrno>

namespace platform {

std::unique_ptr<FileLock> FileLock::Open(const FolderItem& file, IoResult* why) {
    OpenedFile opened = OpenRegularFile(file.Path(), O_RDONLY);
    if (opened.descriptor < 0) {
        if (why != nullptr) {
            *why = opened.result;
        }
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

IoResult FileLock::Lock() {
    IoResult locked = platform::Lock(descriptor_);
    return locked || locked.error() != EWOULDBLOCK ? IoResult::Done() : locked;
}

}  // namespace platform
