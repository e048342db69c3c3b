#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/files/PosixIo.h"

namespace platform {

namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

// The lock file's descriptor, or -1 with errno set. Read and write where the file can be
// made or written; where it cannot (it or its folder cannot be written), a file that
// stands there already is opened for reading, which locks it all the same.
int open_lock_file(const std::filesystem::path& path) {
    // No symbolic link is followed (it would move the lock elsewhere, or make a file
    // there), and a FIFO is not waited for.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) {
        return fd;
    }
    const int refused = errno;
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == ENOENT) {
        errno = refused;  // there is no file, and why none could be made is the reason
    }
    return fd;
}

// Why the file open as `fd` cannot hold a lock by its name; no error when it can.
std::error_code unsuitable(int fd, struct stat& status) {
    if (::fstat(fd, &status) != 0) {
        return last_error();
    }
    // A FIFO or a device opens without waiting, but is no file; the system has no reason
    // of its own for refusing it.
    return S_ISREG(status.st_mode) ? std::error_code()
                                   : std::make_error_code(std::errc::invalid_argument);
}

}  // namespace

LockResult TryLock(int descriptor, LockKind kind) {
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(descriptor, operation) == 0) {
        return LockResult::Taken;
    }
    return errno == EWOULDBLOCK ? LockResult::HeldElsewhere : LockResult::Failed;
}

std::unique_ptr<FileLock> FileLock::Open(const FolderItem& file) {
    OpenedFile opened = OpenRegularFile(file.Path(), O_RDONLY);
    if (opened.descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(opened.descriptor, opened.device, opened.inode));
}

std::unique_ptr<FileLock> FileLock::OpenOrCreate(const FolderItem& file, std::error_code& error) {
    const int fd = open_lock_file(file.Path());
    struct stat status {};
    error = fd < 0 ? last_error() : unsuitable(fd, status);
    if (error) {
        if (fd >= 0) {
            ::close(fd);
        }
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd, status.st_dev, status.st_ino));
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
    return platform::TryLock(descriptor_, LockKind::Exclusive) != LockResult::HeldElsewhere;
}

LockResult FileLock::TryLock(LockKind kind, std::error_code& error) {
    const LockResult result = platform::TryLock(descriptor_, kind);
    error = result == LockResult::Failed ? last_error() : std::error_code();
    return result;
}

}  // namespace platform
