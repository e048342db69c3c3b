#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files/PosixIo.h"

namespace platform {

namespace {

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".tmp-").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(counter++));
    return target.parent_path() / name;
}

}  // namespace

std::unique_ptr<AtomicFile> AtomicFile::Create(const std::filesystem::path& target) {
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::filesystem::path temporary = TemporaryNameBeside(target);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return std::unique_ptr<AtomicFile>(new AtomicFile(fd, temporary, target));
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

AtomicFile::AtomicFile(int fd, std::filesystem::path temporary, std::filesystem::path target)
    : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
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
    if (fd_ >= 0) {
        keepTargetPermissions();
        // On disk before the rename: after a crash the target holds the old bytes or the
        // new ones, never an empty file.
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            failed_ = true;
        }
        fd_ = -1;
    }
    if (failed_ || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace platform
