#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files/PosixIo.h"

namespace platform {

namespace {

// Whether `path` still names the file open as `fd`: a writer that finished meanwhile has
// renamed it away or removed it.
bool still_named(int fd, const std::filesystem::path& path) {
    struct stat open_file {};
    struct stat named {};
    return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

std::filesystem::path AtomicFile::TemporaryFor(const std::filesystem::path& target) {
    std::string name = ".";
    name += target.filename().string();
    name += ".partial";
    return target.parent_path() / name;
}

std::unique_ptr<AtomicFile> AtomicFile::Create(const std::filesystem::path& target) {
    std::filesystem::path temporary = TemporaryFor(target);
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Not truncated on opening: until the lock is held the file may be another
        // writer's.
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            return nullptr;
        }
        // A file system without locks (some network shares) still gets its writes.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            return nullptr;
        }
        if (!still_named(fd, temporary)) {
            ::close(fd);
            continue;
        }
        // What stands there now is a leftover of a writer that did not finish.
        if (::ftruncate(fd, 0) != 0) {
            ::unlink(temporary.c_str());
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<AtomicFile>(new AtomicFile(fd, temporary, target));
    }
    return nullptr;
}

AtomicFile::AtomicFile(int fd, std::filesystem::path temporary, std::filesystem::path target)
    : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    // Removed while the lock is still held, so that no other writer is using it.
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool AtomicFile::Allocate(std::int64_t length) {
    if (failed_ || fd_ < 0) {
        failed_ = true;
        return false;
    }
    if (length > written_ && !AllocateTo(fd_, written_, length)) {
        // Not every file system can allocate ahead; there the writes alone find out
        // whether the disk has room.
        if (errno == EOPNOTSUPP || errno == ENOTSUP) {
            return true;
        }
        failed_ = true;
        return false;
    }
    allocated_ = length;
    return true;
}

void AtomicFile::Write(const void* bytes, std::size_t count) {
    if (failed_ || fd_ < 0) {
        failed_ = true;
        return;
    }
    if (!WriteFully(fd_, bytes, count, written_)) {
        failed_ = true;
    }
    written_ += static_cast<std::int64_t>(count);
    // A large file's writeback runs while the rest is written, so Commit's fsync waits
    // for little more than the last stretch.
    if (written_ - writebackFrom_ >= kWritebackBytes) {
        StartWriteback(fd_, writebackFrom_, written_ - writebackFrom_);
        writebackFrom_ = written_;
    }
}

void AtomicFile::keepTargetPermissions() {
    struct stat status {};
    if (::stat(target_.c_str(), &status) == 0) {
        ::fchmod(fd_, status.st_mode & 07777);
    }
}

bool AtomicFile::Commit() {
    if (committed_) {
        return true;
    }
    if (fd_ < 0 || failed_ || written_ < allocated_) {
        failed_ = true;
        return false;
    }
    keepTargetPermissions();
    // On disk before the rename: after a crash the target holds the old bytes or the new
    // ones, never an empty file.
    if (::fsync(fd_) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    committed_ = true;
    // The lock goes only now, once the temporary name no longer names this file.
    ::close(fd_);
    fd_ = -1;
    return true;
}

}  // namespace platform
