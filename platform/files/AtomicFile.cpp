#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files/FileLock.h"
#include "platform/files/PosixIo.h"

namespace platform {

namespace {

// The longest file name that the usual file systems take, in bytes.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kHashDigits = 16;
constexpr std::string_view kSuffix = ".partial";
// "." + prefix + "-" + hash + suffix is never longer than a name may be.
constexpr std::size_t kLongestPrefix = kLongestName - 2 - kHashDigits - kSuffix.size();

// FNV-1a: the same on every run, so that the next run finds a leftover under its name.
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

// At most `limit` bytes of `name`, cut between characters, not inside one: macOS takes
// only names that are valid UTF-8.
std::string_view Prefix(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) {
        return name;
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
}

// Whether `path` still names the file open as `fd`: a writer that finished meanwhile has
// renamed it away or removed it.
bool still_named(int fd, const std::filesystem::path& path) {
    struct stat open_file {};
    struct stat named {};
    return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Removes the name, never the file that it links to; true when nothing stands there now.
bool remove_name(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Whether another writer holds the lock on the file open as `fd`; otherwise the lock is
// held through `fd` now. A file system without locks (some network shares) has no holder,
// so it still gets its writes.
bool locked_by_another_writer(int fd) {
    return TryLock(fd, LockKind::Exclusive) == LockResult::HeldElsewhere;
}

// Frees the temporary name for a new file. What stands there is a leftover of a writer
// that did not finish, or a link that someone put there; only the name goes. False when
// it has to stay: another writer is at work on it, or it cannot be removed (a folder).
bool clear_temporary_name(const std::filesystem::path& temporary) {
    // Opening for reading harms nothing, through a hard link either, and O_NONBLOCK
    // keeps it from waiting on a FIFO.
    int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A symbolic link cannot be opened so, and is never a writer's file.
        return errno == ENOENT || (errno == ELOOP && remove_name(temporary));
    }
    // Removed under the lock, and only while it still stands there: the name may name
    // another writer's new file by now.
    bool cleared =
        !locked_by_another_writer(fd) && (!still_named(fd, temporary) || remove_name(temporary));
    ::close(fd);
    return cleared;
}

}  // namespace

std::filesystem::path AtomicFile::TemporaryFor(const std::filesystem::path& target) {
    const std::string name = target.filename().string();
    char hash[kHashDigits + 1];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(name)));
    std::string temporary = ".";
    temporary += Prefix(name, kLongestPrefix);
    temporary += '-';
    temporary += hash;
    temporary += kSuffix;
    return target.parent_path() / temporary;
}

void AtomicFile::RemoveLeftover(const std::filesystem::path& target) {
    clear_temporary_name(TemporaryFor(target));
}

std::unique_ptr<AtomicFile> AtomicFile::Create(const std::filesystem::path& target) {
    std::filesystem::path temporary = TemporaryFor(target);
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!clear_temporary_name(temporary)) {
            return nullptr;
        }
        // A new file, so nothing is ever written through a link that stood there.
        int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            continue;  // another writer made its own meanwhile
        }
        if (fd < 0) {
            return nullptr;
        }
        if (locked_by_another_writer(fd)) {
            ::close(fd);
            return nullptr;
        }
        // Another writer clearing the name may have removed it before it was locked here.
        if (!still_named(fd, temporary)) {
            ::close(fd);
            continue;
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

void AtomicFile::CopyFrom(int source, std::int64_t offset, std::int64_t count) {
    if (failed_ || fd_ < 0) {
        failed_ = true;
        return;
    }
    bool error = false;
    std::int64_t copied = CopyFully(source, offset, fd_, written_, count, error);
    written_ += copied;
    failed_ = error || copied != count;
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
    if (::fsync(fd_) != 0 || !RenameFile(temporary_, target_)) {
        failed_ = true;
        return false;
    }
    committed_ = true;
    // The lock goes only now, once the temporary name no longer names this file.
    ::close(fd_);
    fd_ = -1;
    // So that the rename survives a power cut. The new content stands under the target's
    // name whatever this answers: a folder that cannot be synced (some network file
    // systems) still has it.
    SyncFolder(target_.parent_path());
    return true;
}

}  // namespace platform
