#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/files/PosixIo.h"

namespace platform {

// New content for a file, written to a temporary file beside it and renamed over it by
// Commit(), so that the file never holds half-written content: until the rename, and
// whenever anything fails, it keeps what it held (or stays absent).
//
// Each target has one temporary file, "." + the start of its name + "-" + a hash of its
// whole name + ".partial", never longer than a file name may be; it is removed on every
// failure. A process killed while writing leaves it behind; the next write of that target
// removes it, so at most one such file stands per target. Whatever stands under that name
// (a leftover, a link) goes as a name only: the temporary file is always made anew, so no
// write reaches a file that a link leads to. Writers of one target take turns through a
// lock on the temporary file: while one writes, another (in this process or another)
// fails to create its own instead of removing or writing into the first one's file.
class AtomicFile {
public:
    // nullptr when no temporary file can be made beside `target`, or another writer of
    // `target` is at work (EWOULDBLOCK); `why`, when given, then says the system's reason.
    [[nodiscard]] static std::unique_ptr<AtomicFile> Create(const std::filesystem::path& target,
                                                            IoResult* why = nullptr);
    // The temporary file that Create uses for `target`.
    static std::filesystem::path TemporaryFor(const std::filesystem::path& target);
    // Removes what a killed writer of `target` left under its temporary name, as Create
    // does, unless another writer is at work on it: for code that gives `target` new
    // content by a link or a rename of its own.
    static void RemoveLeftover(const std::filesystem::path& target);
    ~AtomicFile();  // removes the temporary file unless Commit() succeeded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Allocates the file's blocks for `length` bytes before they are written, so that a
    // full disk fails here and writing back the bytes has no blocks left to place. The
    // writes that follow must fill the length; Commit() fails otherwise. A failure is
    // kept; where the file system cannot allocate ahead it is done without allocating.
    IoResult Allocate(std::int64_t length);
    // Appends bytes; a failure is kept and makes Commit() fail.
    void Write(const void* bytes, std::size_t count);
    // Appends `count` bytes of the file open as `source`, from `offset`, copied inside the
    // kernel where it can. A failure, or a source that holds fewer bytes, is kept and
    // makes Commit() fail.
    void CopyFrom(int source, std::int64_t offset, std::int64_t count);
    // Puts the temporary file's bytes on disk, gives it the target's permissions (those of
    // a new file for a new target: until then only its owner may read it), renames it
    // over the target and puts the folder's new name on disk too. When it failed, or an
    // earlier write did, the target keeps what it held and the result says why.
    IoResult Commit();

private:
    // Fewer bytes are cheap to put on disk at Commit; each start of writeback costs a
    // system call and slows the writes around it.
    static constexpr std::int64_t kWritebackBytes = 16 << 20;

    AtomicFile(int fd, std::filesystem::path temporary, std::filesystem::path target);
    void keepTargetPermissions();
    // Keeps the first failure, which Commit() then reports.
    void fail(IoResult failure);

    int fd_;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
    std::int64_t written_ = 0;
    std::int64_t allocated_ = 0;
    std::int64_t writebackFrom_ = 0;  // where the bytes not yet sent to disk begin
    IoResult failure_ = IoResult::Done();
    bool committed_ = false;
};

}  // namespace platform
