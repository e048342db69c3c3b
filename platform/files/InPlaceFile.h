#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files/FolderItem.h"
#include "platform/files/PosixIo.h"

namespace platform {

// A file changed in place with positional reads and writes. Storing into a writable
// mapping instead would kill the program with SIGBUS on a full disk; a write comes back
// as a failure.
class InPlaceFile {
public:
    // nullptr when the file cannot be opened for reading and writing; `why`, when given,
    // then says the system's reason.
    [[nodiscard]] static std::unique_ptr<InPlaceFile> Open(const FolderItem& file,
                                                           IoResult* why = nullptr);
    // Takes over `descriptor`, open for reading and writing on a file of `length` bytes.
    [[nodiscard]] static std::unique_ptr<InPlaceFile> Adopt(int descriptor, std::int64_t length);
    ~InPlaceFile();
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    // The file's length as far as this object knows: its length when opened, as changed by
    // Extend and Shrink since.
    std::int64_t Length() const { return length_; }
    // Grows the file to `length` bytes with the blocks allocated; the new bytes read as 0.
    // When it fails (the disk is full, for one) the file is cut back to its length, and
    // Length() says what it has where even that failed.
    IoResult Extend(std::int64_t length);
    // Cuts the file back to `length` bytes; asks nothing of the system when it has that
    // length already.
    IoResult Shrink(std::int64_t length);

    // Copies the bytes [offset, offset + count), which must lie inside the file, into
    // `destination`; fails when they could not all be read (with no error number of the
    // system when the file ended before them).
    IoResult Read(std::int64_t offset, void* destination, std::size_t count);
    // Writes `count` bytes at `offset` inside the file. A failed write may have written
    // part of them: the count says how many, from `offset` on.
    Transferred<std::size_t> Write(std::int64_t offset, const void* bytes, std::size_t count);

    // What the system says of the open file: which file it is, whatever its name now.
    FileStatus Status() const { return StatusOf(descriptor_); }

    // Puts what was written on disk.
    IoResult Sync();
    // Closes the file; fails when it could not be closed cleanly. Idempotent.
    IoResult Close();

private:
    explicit InPlaceFile(int descriptor, std::int64_t length);

    int descriptor_;
    std::int64_t length_;
};

}  // namespace platform
