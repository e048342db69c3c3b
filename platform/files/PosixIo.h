#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The one place where the program calls the system for files: every open, read, write,
// sync, truncation, allocation, copy, link, rename, removal, lock, status query and close
// of the file layer goes through here, and each kind of call has a test seam that can
// make it fail.
namespace platform {

// What a call of the file layer came to: done, or failed with the error number (errno)
// that the failing system call set. It travels in the result because the global errno
// does not survive the calls made after a failure (a clean-up, a close, another thread).
// A failure that no system call reported (a file that is no regular file, or one that
// ends before the length it had) carries 0.
class [[nodiscard]] IoResult {
public:
    static IoResult Done() { return IoResult(); }
    static IoResult Failed(int error) { return IoResult(true, error); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // The system's error number of a failure; 0 when it is done or the system gave none.
    int error() const { return error_; }

private:
    IoResult() = default;
    IoResult(bool failed, int error) : failed_(failed), error_(error) {}

    bool failed_ = false;
    int error_ = 0;
};

// The bytes that a read, write or copy transferred, and whether it did all it was asked.
template <typename Count>
struct [[nodiscard]] Transferred {
    Count count = 0;
    IoResult result = IoResult::Done();
};

// What the system says of a file: its kind, length, permissions and identity.
struct FileStatus {
    enum class Kind { None, Regular, Folder, SymbolicLink, Other };
    Kind kind = Kind::None;  // None: nothing stands there, or it could not be asked
    std::int64_t length = 0;
    mode_t mode = 0;  // the permission bits
    nlink_t links = 0;
    dev_t device = 0;
    ino_t inode = 0;

    // Whether both are the status of one file (one device and inode), under whatever names
    // or links it was reached: the program's one test of "the same file". Never true when
    // either names nothing.
    bool IsSameFile(const FileStatus& other) const {
        return kind != Kind::None && other.kind != Kind::None && device == other.device &&
               inode == other.inode;
    }
};

struct OpenedFile {
    int descriptor = -1;  // -1 when the file could not be opened; `result` says why
    // The open file's status: which file it is, whatever name it was opened under.
    FileStatus status{};
    IoResult result = IoResult::Done();
};

// Opens `path` with `flags` (O_CREAT makes the file with mode 0666 less the umask) as a
// regular file. Anything else is refused like a file that cannot be opened: a folder with
// EISDIR, as opening it for writing fails, and a FIFO or device with no error number of
// the system; a FIFO is refused at once instead of making the open wait for its other
// end. The descriptor is close-on-exec and non-blocking, which a regular file's reads and
// writes do not heed.
OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags);
// Makes a new file at `path` for reading and writing with `mode` (less the umask), never
// through whatever stands there: it fails with EEXIST when any name (a file, a link) is
// there. -1 when it could not, with `result` saying why.
int CreateNewFile(const std::filesystem::path& path, mode_t mode, IoResult& result);
// Opens the file at `path` to look at it: read only, without following a symbolic link
// (ELOOP) and without waiting for a FIFO. -1 when it could not.
int OpenToInspect(const std::filesystem::path& path, IoResult& result);
// Opens the folder at `path` (a symbolic link there is followed), read only: to lock it or
// to put its list of names on disk. -1 when it could not, with `result` saying why.
int OpenFolder(const std::filesystem::path& path, IoResult& result);
// A second descriptor of the open file `fd`, close-on-exec; -1 when there is none.
int Duplicate(int fd, IoResult& result);

// pread and pwrite that carry on after short transfers and interruptions.
// ReadFully transfers fewer than `count` bytes only at the end of the file (which is no
// failure) or on an error.
Transferred<std::size_t> ReadFully(int fd, void* destination, std::size_t count,
                                   std::int64_t offset);
// Fails when not every byte could be written; the count says how many were, since a
// write that fails part of the way has changed the file that far.
Transferred<std::size_t> WriteFully(int fd, const void* source, std::size_t count,
                                    std::int64_t offset);
// Grows the file from `length` to `new_length` bytes with the new blocks allocated, so that
// a full disk fails here rather than at a later write; the new bytes read as 0. An
// allocation that fails part of the way may still have grown the file: a caller that must
// keep the old length cuts the file back to it.
IoResult AllocateTo(int fd, std::int64_t length, std::int64_t new_length);
// Sets the file's length to `length` bytes.
IoResult Truncate(int fd, std::int64_t length);
// Puts the file's written bytes on disk.
IoResult Sync(int fd);
// Gives the file the permission bits `mode`.
IoResult ChangeMode(int fd, mode_t mode);
// The permission bits that a new file made with mode 0666 gets: 0666 less the umask. The
// umask is read once; the program never changes it.
mode_t NewFileMode();
enum class LockKind {
    Exclusive,  // no other lock at the same time
    Shared,     // other shared locks at the same time, no exclusive one
};
// Takes a lock of `kind` on the open file without waiting (flock): EWOULDBLOCK while
// another open file holds one that excludes it. The lock belongs to that open file, in
// this process or another: it ends when the file's last descriptor closes, and so when
// its process dies however it dies.
IoResult Lock(int fd, LockKind kind = LockKind::Exclusive);

// Starts putting the written bytes of a range on disk without waiting for them, where the
// system offers that (Linux), so that a later fsync has less left to wait for. Only a
// hint: nothing depends on it.
void StartWriteback(int fd, std::int64_t offset, std::int64_t count);

// Copies `count` bytes of `source` from `source_offset` into `target` at `target_offset`,
// inside the kernel where it can (no trip through a buffer of this program, and a mere
// block reference on file systems that share blocks). Where the kernel refuses to copy
// between the two files it goes on through a buffer. Fewer than `count` bytes only at the
// end of the source (no failure) or on an error.
Transferred<std::int64_t> CopyFully(int source, std::int64_t source_offset, int target,
                                    std::int64_t target_offset, std::int64_t count);

// Makes a new file at `new_file` that shares the blocks of the file open as `source`, where
// the file system shares blocks copy-on-write (btrfs, XFS, APFS): no byte is copied, and a
// later write into either file changes only that one. Returns the new file open for
// reading and writing, with `mode` until its owner changes it, or -1 with `result` saying
// why; nothing then stands at `new_file`. EEXIST when any name stands there already. Where
// the two files cannot share blocks (another file system, one without such blocks) the
// error is one that CannotClone tells apart, and the caller copies instead.
int CloneFile(int source, const std::filesystem::path& new_file, mode_t mode, IoResult& result);
// Whether `error`, from CloneFile, says that these files cannot share blocks at all.
bool CannotClone(int error);

// Renames `from` to `to`, replacing a file there in one step. EXDEV when the two lie on
// different file systems.
IoResult RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames `from` to `to` only while nothing stands at `to`: EEXIST otherwise, and both
// names stay as they were. Where the file system has no such rename, a link and an unlink
// do the same; a kill between the two leaves `from` a second name of the file.
IoResult RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes the name `path`, never what a link there leads to; a folder must be empty.
IoResult RemoveName(const std::filesystem::path& path);
// Puts the folder's list of names on disk, so that a link, rename or removal in it
// survives a power cut.
IoResult SyncFolder(const std::filesystem::path& folder);
// The names in the folder at `folder` (a symbolic link there is followed), in no
// particular order, without "." and "..".
IoResult ListFolder(const std::filesystem::path& folder, std::vector<std::string>& names);

// The status of the open file.
FileStatus StatusOf(int fd);
// The status of what `path` names; a symbolic link is followed, unless `follow_links` is
// false, when it is the link's own.
FileStatus StatusAt(const std::filesystem::path& path, bool follow_links = true);
// Whether anything stands at `path` (a symbolic link is followed). Cheaper than a status
// query: it gathers no attributes.
bool Exists(const std::filesystem::path& path);

// Closes `fd`; a failure means that written bytes may be lost.
IoResult CloseDescriptor(int fd);
// Closes `fd`, which may hold the last reference to a file. Where that is a large file
// that no name leads to any more (a map that a backup was renamed over), the close runs on
// a thread of its own where one can be had: dropping the file's last reference frees its
// blocks and pages, tens of milliseconds for a map of some hundred MiB, which the caller
// need not wait for.
void CloseFile(int fd);
// How many of those closes are still under way; a benchmark waits for them, so that one
// run's release does not slow the next.
int ClosesUnderway();

// The kinds of system call of the file layer, which the test seam counts and can fail.
enum class SystemCall : unsigned {
    Open,       // open
    Close,      // close
    Read,       // pread
    Write,      // pwrite
    Sync,       // fsync
    Truncate,   // ftruncate
    Allocate,   // posix_fallocate; fcntl F_PREALLOCATE on macOS
    Copy,       // copy_file_range
    Clone,      // open and ioctl FICLONE; fclonefileat and open on macOS
    Link,       // linkat
    Rename,     // rename, renameat2 RENAME_NOREPLACE; renamex_np RENAME_EXCL on macOS
    Remove,     // unlink, rmdir
    Lock,       // flock
    Status,     // fstat, stat, lstat, access
    Mode,       // fchmod
    Flags,      // fcntl F_DUPFD_CLOEXEC
    List,       // opendir and its readdir calls, as one
    Writeback,  // sync_file_range
};

// A set of kinds of system call.
class SystemCalls {
public:
    constexpr SystemCalls() = default;
    constexpr SystemCalls(SystemCall call) : bits_(1u << static_cast<unsigned>(call)) {}
    constexpr SystemCalls operator|(SystemCalls other) const {
        SystemCalls both;
        both.bits_ = bits_ | other.bits_;
        return both;
    }
    constexpr bool Contains(SystemCall call) const {
        return (bits_ & SystemCalls(call).bits_) != 0;
    }

private:
    std::uint32_t bits_ = 0;
};
constexpr SystemCalls operator|(SystemCall a, SystemCall b) {
    return SystemCalls(a) | b;
}

// Test seam: a fault in the system calls of some kinds, in the way of SQLite's
// replaceable system calls. The `nth` call of those kinds from the moment the fault is
// injected (1 is the next one) fails with `error`, and so does every later one when
// `lasting`. With `partly`, a read, write or copy that the fault hits transfers half of
// what was asked first, as a transfer cut short does, and the call that goes on gets the
// error. An allocation that a fault hits has always grown the file half-way first, as
// one that runs out of space part of the way may. Faults apply to every thread.
struct InjectedFault {
    SystemCalls calls;
    std::int64_t nth = 1;
    int error = 0;
    bool lasting = false;
    bool partly = false;
};
// Adds a fault; several may be injected at once.
void InjectFault(const InjectedFault& fault);
// Removes every injected fault, those of SimulateFullDisk included, and starts the count
// of CallsCounted again.
void ClearInjectedFaults();
// The calls of the kinds `calls` since the faults were last cleared, failed ones included.
std::int64_t CallsCounted(SystemCalls calls);

// Every kind of system call of the file layer.
constexpr SystemCalls AllCalls = SystemCall::Open | SystemCall::Close | SystemCall::Read |
                                 SystemCall::Write | SystemCall::Sync | SystemCall::Truncate |
                                 SystemCall::Allocate | SystemCall::Copy | SystemCall::Clone |
                                 SystemCall::Link | SystemCall::Rename | SystemCall::Remove |
                                 SystemCall::Lock | SystemCall::Status | SystemCall::Mode |
                                 SystemCall::Flags | SystemCall::List | SystemCall::Writeback;

// Test seam: runs `hook` once, at the `nth` call of the kinds `calls` from now (1 is the
// next one), just before that call is carried out; the calls that `hook` makes go through
// the seam as usual. Cleared with the faults.
void RunAtCall(SystemCalls calls, std::int64_t nth, std::function<void()> hook);
// The exit status of a process that KillAtCall ended.
constexpr int KilledAtCall = 86;
// Test seam for a kill: the `nth` system call of the file layer from now, of any kind,
// ends the process at once (_exit with KilledAtCall) instead of being carried out. For a
// forked child that runs what a kill would cut short.
void KillAtCall(std::int64_t nth);

// The calls that fill a disk: writes, allocations, in-kernel copies and clones, links and
// renames.
constexpr SystemCalls WriteLikeCalls = SystemCall::Write | SystemCall::Allocate | SystemCall::Copy |
                                       SystemCall::Clone | SystemCall::Link | SystemCall::Rename;

// A preset of the seam for a full disk: from the `n`-th write-like call on (1 is the next
// one) the disk is full: that call fails with ENOSPC, and so does every later one when
// `lasting`; otherwise space is found again at once. 0 disarms it. Clears every other
// injected fault and the counts first.
void SimulateFullDisk(std::int64_t n, bool lasting);
// The write-like calls since SimulateFullDisk was last called, failed ones included.
std::int64_t WritesCounted();

// A preset of the seam for folders on file systems of their own: while it is on, the
// renames between two different folders fail with EXDEV, and the kernel refuses every
// in-kernel copy and clone, as an older kernel does between file systems.
void SimulateSeparateFileSystems(bool separate);

}  // namespace platform
