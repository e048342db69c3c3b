#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files/FolderItem.h"

namespace platform {

// A file changed in place with positional reads and writes. Storing into a writable
// mapping instead would kill the program with SIGBUS on a full disk; a write comes back
// as a failure.
class InPlaceFile {
public:
    // nullptr when the file cannot be opened for reading and writing.
    static std::unique_ptr<InPlaceFile> Open(const FolderItem& file);
    ~InPlaceFile();
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    std::int64_t Length() const { return length_; }
    // Grows the file to `length` bytes with the blocks allocated; the new bytes read as 0.
    // False when it failed (the disk is full, for one); the file then keeps its length.
    bool Extend(std::int64_t length);
    // Cuts the file back to `length` bytes; false when it failed.
    bool Shrink(std::int64_t length);

    // Copies the bytes [offset, offset + count), which must lie inside the file, into
    // `destination`; false when they could not all be read.
    bool Read(std::int64_t offset, void* destination, std::size_t count);
    // Writes `count` bytes at `offset` inside the file; false when the write failed.
    bool Write(std::int64_t offset, const void* bytes, std::size_t count);

    // Puts what was written on disk; false when it could not all be put there.
    bool Sync();
    // Closes the file; false when it could not be closed cleanly. Idempotent.
    bool Close();

private:
    explicit InPlaceFile(int descriptor, std::int64_t length);

    int descriptor_;
    std::int64_t length_;
};

}  // namespace platform
