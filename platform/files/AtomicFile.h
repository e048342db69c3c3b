#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/files/InPlaceFile.h"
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
    // Like Create, with the temporary file made as a clone of the file open as `source`:
    // it holds that file's bytes and shares its blocks (CloneFile). nullptr where it
    // cannot be made so, with `why` saying why: an error that CannotClone tells apart
    // where the file system cannot share blocks, and the caller copies instead.
    [[nodiscard]] static std::unique_ptr<AtomicFile> CreateClone(
        const std::filesystem::path& target, int source, IoResult* why);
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
    // A second way into the temporary file, for changing what was written in place (all
    // appending is done by then); nullptr when it cannot be had.
    [[nodiscard]] std::unique_ptr<InPlaceFile> OpenInPlace(IoResult* why = nullptr);
    // The permissions the file gets at PutOnDisk, in place of the target's.
    void GivePermissions(mode_t mode) { mode_ = mode; }
    // Gives the temporary file the target's permissions (those of a new file for a new
    // target: until then only its owner may read it) and puts its bytes on disk, once.
    // Fails when that failed or an earlier write did.
    IoResult PutOnDisk();
    enum class Replacing { Allowed, Refused };
    // Puts the temporary file on disk (PutOnDisk), renames it over the target and puts the
    // folder's new name on disk too. With Replacing::Refused it takes the target's name
    // only while nothing stands there (EEXIST otherwise). When it failed, or an earlier
    // write did, the target keeps what it held and the result says why.
    IoResult Commit(Replacing replacing = Replacing::Allowed);

private:
    // Fewer bytes are cheap to put on disk at Commit; each start of writeback costs a
    // system call and slows the writes around it.
    static constexpr std::int64_t kWritebackBytes = 16 << 20;

    AtomicFile(int fd, std::filesystem::path temporary, std::filesystem::path target);
    // Makes the temporary file of `target` with `make`, which makes a new file at the path
    // it is given or fails with EEXIST when a name stands there.
    static std::unique_ptr<AtomicFile> CreateWith(
        const std::filesystem::path& target, IoResult* why,
        const std::function<int(const std::filesystem::path&, IoResult&)>& make);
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
    std::optional<mode_t> mode_;
    bool on_disk_ = false;
    bool committed_ = false;
};

}  // namespace platform
