#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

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
    return StatusOf(fd).IsSameFile(StatusAt(path, false));
}

// Removes the name, never the file that it links to; true when nothing stands there now.
bool remove_name(const std::filesystem::path& path) {
    IoResult removed = RemoveName(path);
    return removed || removed.error() == ENOENT;
}

// Whether another writer holds the lock on the file open as `fd`; otherwise the lock is
// held through `fd` now. A file system without locks (some network shares) has no holder,
// so it still gets its writes.
bool locked_by_another_writer(int fd) {
    IoResult locked = Lock(fd);
    return !locked && locked.error() == EWOULDBLOCK;
}

// Frees the temporary name for a new file. What stands there is a leftover of a writer
// that did not finish, or a link that someone put there; only the name goes. False when
// it has to stay: another writer is at work on it (EWOULDBLOCK), or it cannot be removed
// (a folder), with `result` saying why.
bool clear_temporary_name(const std::filesystem::path& temporary, IoResult& result) {
    // Opening for reading harms nothing, through a hard link either, and it never waits
    // on a FIFO.
    int fd = OpenToInspect(temporary, result);
    if (fd < 0) {
        // A symbolic link cannot be opened so, and is never a writer's file.
        if (result.error() == ENOENT) {
            result = IoResult::Done();
        } else if (result.error() == ELOOP && remove_name(temporary)) {
            result = IoResult::Done();
        }
        return result.ok();
    }
    // Removed under the lock, and only while it still stands there: the name may name
    // another writer's new file by now.
    if (locked_by_another_writer(fd)) {
        result = IoResult::Failed(EWOULDBLOCK);
    } else if (still_named(fd, temporary)) {
        result = RemoveName(temporary);
    }
    CloseFile(fd);
    return result.ok();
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
    IoResult ignored = IoResult::Done();
    clear_temporary_name(TemporaryFor(target), ignored);
}

std::unique_ptr<AtomicFile> AtomicFile::Create(const std::filesystem::path& target, IoResult* why) {
    // A new file, so nothing is ever written through a link that stood there; only its
    // owner may read it until PutOnDisk gives it the target's permissions.
    return CreateWith(target, why, [](const std::filesystem::path& temporary, IoResult& result) {
        return CreateNewFile(temporary, 0600, result);
    });
}

std::unique_ptr<AtomicFile> AtomicFile::CreateClone(const std::filesystem::path& target, int source,
                                                    IoResult* why) {
    IoResult made = IoResult::Done();
    auto clone = CreateWith(target, &made,
                            [source](const std::filesystem::path& temporary, IoResult& result) {
                                return CloneFile(source, temporary, 0600, result);
                            });
    if (clone) {
        clone->written_ = StatusOf(clone->fd_).length;
    } else if (why != nullptr) {
        *why = made;
    }
    return clone;
}

std::unique_ptr<AtomicFile> AtomicFile::CreateWith(
    const std::filesystem::path& target, IoResult* why,
    const std::function<int(const std::filesystem::path&, IoResult&)>& make) {
    std::filesystem::path temporary = TemporaryFor(target);
    IoResult result = IoResult::Done();
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!clear_temporary_name(temporary, result)) {
            break;
        }
        int fd = make(temporary, result);
        if (fd < 0 && result.error() == EEXIST) {
            continue;  // another writer made its own meanwhile
        }
        if (fd < 0) {
            break;
        }
        if (locked_by_another_writer(fd)) {
            CloseFile(fd);
            result = IoResult::Failed(EWOULDBLOCK);
            break;
        }
        // Another writer clearing the name may have removed it before it was locked here.
        if (!still_named(fd, temporary)) {
            CloseFile(fd);
            continue;
        }
        return std::unique_ptr<AtomicFile>(new AtomicFile(fd, temporary, target));
    }
    if (why != nullptr) {
        *why = result.ok() ? IoResult::Failed(EEXIST) : result;
    }
    return nullptr;
}

AtomicFile::AtomicFile(int fd, std::filesystem::path temporary, std::filesystem::path target)
    : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    // Removed while the lock is still held, so that no other writer is using it.
    if (!committed_) {
        remove_name(temporary_);
    }
    if (fd_ >= 0) {
        CloseFile(fd_);
    }
}

void AtomicFile::fail(IoResult failure) {
    if (failure_) {
        failure_ = failure;
    }
}

IoResult AtomicFile::Allocate(std::int64_t length) {
    if (!failure_) {
        return failure_;
    }
    if (length > written_) {
        IoResult allocated = AllocateTo(fd_, written_, length);
        // Not every file system can allocate ahead; there the writes alone find out
        // whether the disk has room.
        if (allocated.error() == EOPNOTSUPP || allocated.error() == ENOTSUP) {
            return IoResult::Done();
        }
        if (!allocated) {
            fail(allocated);
            return allocated;
        }
    }
    allocated_ = length;
    return IoResult::Done();
}

void AtomicFile::Write(const void* bytes, std::size_t count) {
    if (!failure_ || count == 0) {
        return;
    }
    Transferred<std::size_t> written = WriteFully(fd_, bytes, count, written_);
    fail(written.result);
    written_ += static_cast<std::int64_t>(count);
    // A large file's writeback runs while the rest is written, so Commit's fsync waits
    // for little more than the last stretch.
    if (written_ - writebackFrom_ >= kWritebackBytes) {
        StartWriteback(fd_, writebackFrom_, written_ - writebackFrom_);
        writebackFrom_ = written_;
    }
}

void AtomicFile::CopyFrom(int source, std::int64_t offset, std::int64_t count) {
    if (!failure_) {
        return;
    }
    Transferred<std::int64_t> copied = CopyFully(source, offset, fd_, written_, count);
    written_ += copied.count;
    // A source that ended early leaves the copy short, which no system call reported.
    fail(copied.count == count ? copied.result
                               : (copied.result ? IoResult::Failed(0) : copied.result));
}

std::unique_ptr<InPlaceFile> AtomicFile::OpenInPlace(IoResult* why) {
    IoResult duplicated = IoResult::Done();
    int fd = Duplicate(fd_, duplicated);
    if (fd < 0) {
        if (why != nullptr) {
            *why = duplicated;
        }
        return nullptr;
    }
    return InPlaceFile::Adopt(fd, written_);
}

// The target's permissions, or for a new target those a new file gets. A symbolic link at
// the target's name is followed: the rename replaces the link with the new file, which
// takes the permissions of the file the link led to, as the link's own (0777 on Linux)
// would open it to everyone.
void AtomicFile::keepTargetPermissions() {
    mode_t mode = NewFileMode();
    if (mode_) {
        mode = *mode_;
    } else if (FileStatus target = StatusAt(target_); target.kind != FileStatus::Kind::None) {
        mode = target.mode;
    }
    // A file system without permission bits (FAT, some network shares) refuses the
    // change and still takes the content.
    static_cast<void>(ChangeMode(fd_, mode));
}

IoResult AtomicFile::PutOnDisk() {
    if (failure_ && written_ < allocated_) {
        fail(IoResult::Failed(0));  // the writes fell short of the length allocated
    }
    // Once all is written, so that the bytes are never open to more readers than the
    // target's; then on disk before the rename: after a crash the target holds the old
    // bytes or the new ones, never an empty file.
    if (failure_ && !on_disk_) {
        keepTargetPermissions();
        fail(Sync(fd_));
        on_disk_ = failure_.ok();
    }
    return failure_;
}

IoResult AtomicFile::Commit(Replacing replacing) {
    if (committed_) {
        return IoResult::Done();
    }
    fail(PutOnDisk());
    if (failure_) {
        fail(replacing == Replacing::Allowed ? RenameFile(temporary_, target_)
                                             : RenameWithoutReplacing(temporary_, target_));
    }
    if (!failure_) {
        return failure_;
    }
    committed_ = true;
    // The lock goes only now, once the temporary name no longer names this file.
    CloseFile(fd_);
    fd_ = -1;
    // So that the rename survives a power cut. The new content stands under the target's
    // name whatever this answers: a folder that cannot be synced (some network file
    // systems) still has it.
    static_cast<void>(SyncFolder(target_.parent_path()));
    return failure_;
}

}  // namespace platform
