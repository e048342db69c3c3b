#include "platform/files/PosixIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#ifdef __APPLE__
#include <sys/clonefile.h>
#endif
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/threads/RunOnThreads.h"

namespace platform {

namespace {

// The test seam. Every call below passes through `seam`, which counts it and, while a
// fault is injected, may make it fail; with none injected that costs one relaxed atomic
// add and one load.
constexpr std::size_t kKinds = static_cast<std::size_t>(SystemCall::Writeback) + 1;

class Seam {
public:
    // What the seam makes of one call: go on as asked, go on with half of it, or fail.
    struct Verdict {
        int error = 0;
        bool partly = false;
    };

    // Counts a call of `call`; `can_transfer_part` says whether it is a transfer of at
    // least two bytes, which a fault may cut short instead of failing it.
    Verdict count(SystemCall call, bool can_transfer_part = false) {
        counts_[static_cast<std::size_t>(call)].fetch_add(1, std::memory_order_relaxed);
        if (!armed_.load(std::memory_order_acquire)) {
            return {};
        }
        std::function<void()> due;
        Verdict verdict;
        {
            std::lock_guard lock(mutex_);
            for (Armed& armed : faults_) {
                if (!armed.fault.calls.Contains(call)) {
                    continue;
                }
                Verdict own = armed.decide(can_transfer_part);
                if (verdict.error == 0 && !verdict.partly) {
                    verdict = own;
                }
            }
            due = due_hook(call);
        }
        // Outside the lock: the hook's own calls pass through here too.
        if (due) {
            due();
        }
        return verdict;
    }

    void inject(const InjectedFault& fault) {
        std::lock_guard lock(mutex_);
        faults_.push_back({fault});
        armed_ = true;
    }

    void add_hook(SystemCalls calls, std::int64_t nth, std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        hooks_.push_back({calls, nth, std::move(hook)});
        armed_ = true;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        faults_.clear();
        hooks_.clear();
        armed_ = false;
        for (auto& count : counts_) {
            count = 0;
        }
    }

    std::int64_t counted(SystemCalls calls) const {
        std::int64_t sum = 0;
        for (std::size_t kind = 0; kind < kKinds; ++kind) {
            if (calls.Contains(static_cast<SystemCall>(kind))) {
                sum += counts_[kind].load(std::memory_order_relaxed);
            }
        }
        return sum;
    }

    std::atomic<bool> separate_file_systems{false};

private:
    struct Armed {
        InjectedFault fault;
        std::int64_t seen = 0;
        bool cut_short = false;  // a transfer was cut short: the call that goes on fails

        Verdict decide(bool can_transfer_part) {
            std::int64_t number = ++seen;
            if (number == fault.nth) {
                if (fault.partly && can_transfer_part) {
                    cut_short = true;
                    return {0, true};
                }
                return {fault.error, false};
            }
            if (number > fault.nth && (fault.lasting || cut_short)) {
                cut_short = false;
                return {fault.error, false};
            }
            return {};
        }
    };

    struct Hook {
        SystemCalls calls;
        std::int64_t nth;
        std::function<void()> run;
    };

    // The hook due at this call of `call`, taken out of the list: each runs once.
    std::function<void()> due_hook(SystemCall call) {
        std::function<void()> due;
        for (auto hook = hooks_.begin(); hook != hooks_.end();) {
            if (hook->calls.Contains(call) && --hook->nth == 0) {
                if (!due) {
                    due = std::move(hook->run);
                }
                hook = hooks_.erase(hook);
            } else {
                ++hook;
            }
        }
        return due;
    }

    std::array<std::atomic<std::int64_t>, kKinds> counts_{};
    std::atomic<bool> armed_{false};
    std::mutex mutex_;
    std::vector<Armed> faults_;
    std::vector<Hook> hooks_;
};

Seam seam;

// Fails like a system call with `error`: -1 and errno set.
int failed_call(int error) {
    errno = error;
    return -1;
}

// Whether the seam puts the two paths on different file systems; a link or rename
// between them then fails as the kernel refuses it, before the disk is looked at.
bool on_separate_file_systems(const std::filesystem::path& a, const std::filesystem::path& b) {
    return seam.separate_file_systems.load() && a.parent_path() != b.parent_path();
}

IoResult result_of(int returned) {
    return returned == 0 ? IoResult::Done() : IoResult::Failed(errno);
}

// The system calls themselves, each behind the seam.

int sys_open(const char* path, int flags, mode_t mode) {
    if (int error = seam.count(SystemCall::Open).error) {
        return failed_call(error);
    }
    return ::open(path, flags, mode);
}

int sys_close(int fd) {
    if (int error = seam.count(SystemCall::Close).error) {
        ::close(fd);  // the descriptor goes whatever close answers
        return failed_call(error);
    }
    return ::close(fd);
}

ssize_t sys_pread(int fd, void* buffer, std::size_t count, off_t offset) {
    Seam::Verdict verdict = seam.count(SystemCall::Read, count >= 2);
    if (verdict.error != 0) {
        return failed_call(verdict.error);
    }
    return ::pread(fd, buffer, verdict.partly ? count / 2 : count, offset);
}

ssize_t sys_pwrite(int fd, const void* buffer, std::size_t count, off_t offset) {
    Seam::Verdict verdict = seam.count(SystemCall::Write, count >= 2);
    if (verdict.error != 0) {
        return failed_call(verdict.error);
    }
    return ::pwrite(fd, buffer, verdict.partly ? count / 2 : count, offset);
}

int sys_fsync(int fd) {
    if (int error = seam.count(SystemCall::Sync).error) {
        return failed_call(error);
    }
    return ::fsync(fd);
}

int sys_ftruncate(int fd, off_t length) {
    if (int error = seam.count(SystemCall::Truncate).error) {
        return failed_call(error);
    }
    return ::ftruncate(fd, length);
}

int sys_fchmod(int fd, mode_t mode) {
    if (int error = seam.count(SystemCall::Mode).error) {
        return failed_call(error);
    }
    return ::fchmod(fd, mode);
}

int sys_flock(int fd, int operation) {
    if (int error = seam.count(SystemCall::Lock).error) {
        return failed_call(error);
    }
    return ::flock(fd, operation);
}

int sys_fstat(int fd, struct stat* status) {
    if (int error = seam.count(SystemCall::Status).error) {
        return failed_call(error);
    }
    return ::fstat(fd, status);
}

int sys_stat(const char* path, struct stat* status, bool follow_links) {
    if (int error = seam.count(SystemCall::Status).error) {
        return failed_call(error);
    }
    return follow_links ? ::stat(path, status) : ::lstat(path, status);
}

int sys_access(const char* path) {
    if (int error = seam.count(SystemCall::Status).error) {
        return failed_call(error);
    }
    return ::access(path, F_OK);
}

int sys_fcntl(int fd, int command, int argument) {
    if (int error = seam.count(SystemCall::Flags).error) {
        return failed_call(error);
    }
    return ::fcntl(fd, command, argument);
}

int sys_list(const char* folder, std::vector<std::string>& names) {
    if (int error = seam.count(SystemCall::List).error) {
        return failed_call(error);
    }
    DIR* listing = ::opendir(folder);
    if (listing == nullptr) {
        return -1;
    }
    names.clear();
    errno = 0;
    while (const struct dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    int error = errno;  // 0 at the end of the list, set by a readdir that failed
    ::closedir(listing);
    return error == 0 ? 0 : failed_call(error);
}

int sys_linkat(const char* file, const char* name) {
    if (int error = seam.count(SystemCall::Link).error) {
        return failed_call(error);
    }
    return ::linkat(AT_FDCWD, file, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
}

int sys_rename(const char* from, const char* to) {
    if (int error = seam.count(SystemCall::Rename).error) {
        return failed_call(error);
    }
    return ::rename(from, to);
}

// renameat2 with RENAME_NOREPLACE (renamex_np with RENAME_EXCL on macOS); EINVAL or
// ENOSYS where the kernel or the file system has no such rename.
int sys_rename_noreplace(const char* from, const char* to) {
    if (int error = seam.count(SystemCall::Rename).error) {
        return failed_call(error);
    }
#if defined(__APPLE__)
    return ::renamex_np(from, to, RENAME_EXCL);
#elif defined(__linux__)
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    return failed_call(ENOSYS);
#endif
}

// Makes `new_file` share the blocks of `source`; the descriptor of the new file, or -1.
int sys_clone(int source, const char* new_file, mode_t mode) {
    // The kernel refuses before the disk is looked at.
    if (seam.separate_file_systems.load()) {
        return failed_call(EXDEV);
    }
    if (int error = seam.count(SystemCall::Clone).error) {
        return failed_call(error);
    }
#if defined(__APPLE__)
    if (::fclonefileat(source, AT_FDCWD, new_file, 0) != 0) {
        return -1;
    }
    int fd = ::open(new_file, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fchmod(fd, mode) != 0) {
        int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(new_file);
        return failed_call(error);
    }
    return fd;
#elif defined(__linux__)
    int fd = ::open(new_file, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return -1;
    }
    if (::ioctl(fd, FICLONE, source) != 0) {
        int error = errno;
        ::close(fd);
        ::unlink(new_file);
        return failed_call(error);
    }
    return fd;
#else
    return failed_call(EOPNOTSUPP);
#endif
}

// unlink, or rmdir for a folder (which unlink refuses with EISDIR on Linux, EPERM on
// macOS).
int sys_remove(const char* path) {
    if (int error = seam.count(SystemCall::Remove).error) {
        return failed_call(error);
    }
    if (::unlink(path) == 0) {
        return 0;
    }
    struct stat status {};
    if ((errno == EISDIR || errno == EPERM) && ::lstat(path, &status) == 0 &&
        S_ISDIR(status.st_mode)) {
        return ::rmdir(path);
    }
    return -1;
}

// An allocation that the seam fails has grown the file half-way, as one that runs out of
// space part of the way may (posix_fallocate falls back to writing where the file system
// cannot allocate).
int sys_allocate(int fd, std::int64_t length, std::int64_t new_length) {
    if (int error = seam.count(SystemCall::Allocate).error) {
        if (::ftruncate(fd, length + (new_length - length) / 2) != 0) {
            return -1;
        }
        return failed_call(error);
    }
#ifdef __APPLE__
    fstore_t store{F_ALLOCATEALL, F_PEOFPOSMODE, 0, new_length - length, 0};
    return ::fcntl(fd, F_PREALLOCATE, &store) == -1 ? -1 : 0;
#else
    int error = ::posix_fallocate(fd, length, new_length - length);
    return error == 0 ? 0 : failed_call(error);
#endif
}

#ifdef __linux__
ssize_t sys_copy_file_range(int source, loff_t* from, int target, loff_t* to, std::size_t count) {
    // The kernel refuses before the disk is looked at.
    if (seam.separate_file_systems.load()) {
        return failed_call(EXDEV);
    }
    Seam::Verdict verdict = seam.count(SystemCall::Copy, count >= 2);
    if (verdict.error != 0) {
        return failed_call(verdict.error);
    }
    return ::copy_file_range(source, from, target, to, verdict.partly ? count / 2 : count, 0);
}

int sys_sync_file_range(int fd, std::int64_t offset, std::int64_t count) {
    if (int error = seam.count(SystemCall::Writeback).error) {
        return failed_call(error);
    }
    return ::sync_file_range(fd, offset, count, SYNC_FILE_RANGE_WRITE);
}
#endif

FileStatus status_from(const struct stat& status) {
    FileStatus file;
    if (S_ISREG(status.st_mode)) {
        file.kind = FileStatus::Kind::Regular;
    } else if (S_ISDIR(status.st_mode)) {
        file.kind = FileStatus::Kind::Folder;
    } else if (S_ISLNK(status.st_mode)) {
        file.kind = FileStatus::Kind::SymbolicLink;
    } else {
        file.kind = FileStatus::Kind::Other;
    }
    file.length = static_cast<std::int64_t>(status.st_size);
    file.mode = status.st_mode & 07777;
    file.links = status.st_nlink;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    return file;
}

constexpr std::size_t kCopyBuffer = 1 << 20;

Transferred<std::int64_t> copy_through_buffer(int source, std::int64_t source_offset, int target,
                                              std::int64_t target_offset, std::int64_t count) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, kCopyBuffer)));
    Transferred<std::int64_t> copied;
    while (copied.count < count) {
        auto chunk = static_cast<std::size_t>(
            std::min<std::int64_t>(count - copied.count, static_cast<std::int64_t>(buffer.size())));
        Transferred<std::size_t> read =
            ReadFully(source, buffer.data(), chunk, source_offset + copied.count);
        if (!read.result || read.count == 0) {
            copied.result = read.result;
            break;
        }
        Transferred<std::size_t> written =
            WriteFully(target, buffer.data(), read.count, target_offset + copied.count);
        copied.count += static_cast<std::int64_t>(written.count);
        if (!written.result) {
            copied.result = written.result;
            break;
        }
    }
    return copied;
}

#ifdef __linux__
// What copy_file_range answers when it cannot copy between these two files at all: they
// lie on different file systems (before Linux 5.3, or of different kinds), the kernel is
// too old, or the file system has no copy of its own.
bool copy_refused(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}
#endif

std::atomic<int> closes_underway{0};

}  // namespace

OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags) {
    // Without O_NONBLOCK, opening a FIFO would wait for its other end for ever. The
    // descriptor keeps it: it changes nothing for a regular file's reads and writes, and
    // clearing it would cost two more calls for every file opened.
    int fd = sys_open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return {.result = IoResult::Failed(errno)};
    }
    struct stat status {};
    if (sys_fstat(fd, &status) != 0) {
        IoResult failed = IoResult::Failed(errno);
        sys_close(fd);
        return {.result = failed};
    }
    if (!S_ISREG(status.st_mode)) {
        sys_close(fd);
        return {.result = IoResult::Failed(S_ISDIR(status.st_mode) ? EISDIR : 0)};
    }
    return {fd, status_from(status), IoResult::Done()};
}

int CreateNewFile(const std::filesystem::path& path, mode_t mode, IoResult& result) {
    int fd = sys_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    result = fd < 0 ? IoResult::Failed(errno) : IoResult::Done();
    return fd;
}

int OpenToInspect(const std::filesystem::path& path, IoResult& result) {
    int fd = sys_open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    result = fd < 0 ? IoResult::Failed(errno) : IoResult::Done();
    return fd;
}

int OpenFolder(const std::filesystem::path& path, IoResult& result) {
    int fd = sys_open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    result = fd < 0 ? IoResult::Failed(errno) : IoResult::Done();
    return fd;
}

int Duplicate(int fd, IoResult& result) {
    int copy = sys_fcntl(fd, F_DUPFD_CLOEXEC, 0);
    result = copy < 0 ? IoResult::Failed(errno) : IoResult::Done();
    return copy;
}

Transferred<std::size_t> ReadFully(int fd, void* destination, std::size_t count,
                                   std::int64_t offset) {
    auto* bytes = static_cast<char*>(destination);
    Transferred<std::size_t> read;
    while (read.count < count) {
        ssize_t got = sys_pread(fd, bytes + read.count, count - read.count,
                                static_cast<off_t>(offset + read.count));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            read.result = IoResult::Failed(errno);
        }
        if (got <= 0) {
            break;
        }
        read.count += static_cast<std::size_t>(got);
    }
    return read;
}

Transferred<std::size_t> WriteFully(int fd, const void* source, std::size_t count,
                                    std::int64_t offset) {
    const auto* bytes = static_cast<const char*>(source);
    Transferred<std::size_t> written;
    while (written.count < count) {
        ssize_t put = sys_pwrite(fd, bytes + written.count, count - written.count,
                                 static_cast<off_t>(offset + written.count));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A write of nothing would only be repeated for ever.
            written.result = IoResult::Failed(put < 0 ? errno : EIO);
            break;
        }
        written.count += static_cast<std::size_t>(put);
    }
    return written;
}

IoResult AllocateTo(int fd, std::int64_t length, std::int64_t new_length) {
    if (sys_allocate(fd, length, new_length) != 0) {
        return IoResult::Failed(errno);
    }
#ifdef __APPLE__
    // F_PREALLOCATE reserves the blocks; the length follows.
    return Truncate(fd, new_length);
#else
    return IoResult::Done();
#endif
}

IoResult Truncate(int fd, std::int64_t length) {
    return result_of(sys_ftruncate(fd, static_cast<off_t>(length)));
}

IoResult Sync(int fd) {
    return result_of(sys_fsync(fd));
}

IoResult ChangeMode(int fd, mode_t mode) {
    return result_of(sys_fchmod(fd, mode));
}

mode_t NewFileMode() {
    // umask() only reads the mask by setting it: done once, before any file of the run is
    // likely to be made in another thread, which would meanwhile get no mask.
    static const mode_t mode = [] {
        mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

IoResult Lock(int fd, LockKind kind) {
    return result_of(sys_flock(fd, (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB));
}

void StartWriteback([[maybe_unused]] int fd, [[maybe_unused]] std::int64_t offset,
                    [[maybe_unused]] std::int64_t count) {
#ifdef __linux__
    sys_sync_file_range(fd, offset, count);
#endif
}

Transferred<std::int64_t> CopyFully(int source, std::int64_t source_offset, int target,
                                    std::int64_t target_offset, std::int64_t count) {
    std::int64_t done = 0;
#ifdef __linux__
    while (done < count) {
        auto from = static_cast<loff_t>(source_offset + done);
        auto to = static_cast<loff_t>(target_offset + done);
        ssize_t copied =
            sys_copy_file_range(source, &from, target, &to, static_cast<std::size_t>(count - done));
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && copy_refused(errno)) {
            break;  // the rest goes through a buffer
        }
        if (copied < 0) {
            return {done, IoResult::Failed(errno)};
        }
        if (copied == 0) {
            return {done, IoResult::Done()};  // the end of the source
        }
        done += copied;
    }
#endif
    Transferred<std::int64_t> rest = copy_through_buffer(source, source_offset + done, target,
                                                         target_offset + done, count - done);
    return {done + rest.count, rest.result};
}

int CloneFile(int source, const std::filesystem::path& new_file, mode_t mode, IoResult& result) {
    int fd = sys_clone(source, new_file.c_str(), mode);
    result = fd < 0 ? IoResult::Failed(errno) : IoResult::Done();
    return fd;
}

// What FICLONE and clonefile answer where the two files cannot share blocks: other file
// systems, one without shared blocks (ext4, tmpfs), or an ioctl the file system lacks.
bool CannotClone(int error) {
    return error == EXDEV || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL ||
           error == ENOTTY || error == ENOSYS;
}

IoResult RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (on_separate_file_systems(from, to)) {
        return IoResult::Failed(EXDEV);
    }
    return result_of(sys_rename(from.c_str(), to.c_str()));
}

IoResult RenameWithoutReplacing(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
    if (on_separate_file_systems(from, to)) {
        return IoResult::Failed(EXDEV);
    }
    IoResult renamed = result_of(sys_rename_noreplace(from.c_str(), to.c_str()));
    if (renamed || (renamed.error() != EINVAL && renamed.error() != ENOSYS)) {
        return renamed;
    }
    // A link fails while any name stands at `to`, as the rename would.
    if (IoResult linked = result_of(sys_linkat(from.c_str(), to.c_str())); !linked) {
        return linked;
    }
    return RemoveName(from);
}

IoResult RemoveName(const std::filesystem::path& path) {
    return result_of(sys_remove(path.c_str()));
}

IoResult SyncFolder(const std::filesystem::path& folder) {
    IoResult opened = IoResult::Done();
    int fd = OpenFolder(folder, opened);
    if (fd < 0) {
        return opened;
    }
    IoResult synced = Sync(fd);
    sys_close(fd);
    return synced;
}

IoResult ListFolder(const std::filesystem::path& folder, std::vector<std::string>& names) {
    return result_of(sys_list(folder.c_str(), names));
}

FileStatus StatusOf(int fd) {
    struct stat status {};
    return sys_fstat(fd, &status) == 0 ? status_from(status) : FileStatus{};
}

FileStatus StatusAt(const std::filesystem::path& path, bool follow_links) {
    struct stat status {};
    return sys_stat(path.c_str(), &status, follow_links) == 0 ? status_from(status) : FileStatus{};
}

bool Exists(const std::filesystem::path& path) {
    return sys_access(path.c_str()) == 0;
}

IoResult CloseDescriptor(int fd) {
    return result_of(sys_close(fd));
}

void CloseFile(int fd) {
    constexpr std::int64_t kLarge = 16 << 20;
    FileStatus status = StatusOf(fd);
    if (status.kind == FileStatus::Kind::Regular && status.links == 0 && status.length >= kLarge) {
        ++closes_underway;
        std::optional<std::thread> closer = StartThread([fd] {
            sys_close(fd);
            --closes_underway;
        });
        if (closer) {
            closer->detach();
            return;
        }
        --closes_underway;  // no thread to spare: the caller waits after all
    }
    sys_close(fd);
}

int ClosesUnderway() {
    return closes_underway.load();
}

void InjectFault(const InjectedFault& fault) {
    seam.inject(fault);
}

void ClearInjectedFaults() {
    seam.clear();
}

std::int64_t CallsCounted(SystemCalls calls) {
    return seam.counted(calls);
}

void RunAtCall(SystemCalls calls, std::int64_t nth, std::function<void()> hook) {
    seam.add_hook(calls, nth, std::move(hook));
}

void KillAtCall(std::int64_t nth) {
    RunAtCall(AllCalls, nth, [] { ::_exit(KilledAtCall); });
}

void SimulateFullDisk(std::int64_t n, bool lasting) {
    seam.clear();
    if (n > 0) {
        seam.inject({WriteLikeCalls, n, ENOSPC, lasting, false});
    }
}

std::int64_t WritesCounted() {
    return seam.counted(WriteLikeCalls);
}

void SimulateSeparateFileSystems(bool separate) {
    seam.separate_file_systems = separate;
}

}  // namespace platform
