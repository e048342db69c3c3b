#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files/FolderItem.h"

namespace platform {

// A file changed in place. Its bytes are read through a read-only shared mapping of one
// window at a time, so that resident memory stays bounded however large the file is, and
// written with positional writes: a full disk then comes back as a failed write instead of
// a fault while storing into the mapping. The mapping sees the written bytes at once.
class MappedFile {
public:
    static constexpr std::int64_t WindowSize = 8 << 20;

    // nullptr when the file cannot be opened for reading and writing.
    static std::unique_ptr<MappedFile> Open(const FolderItem& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::int64_t Length() const { return length_; }
    // Grows the file to `length` bytes with the blocks allocated; the new bytes read as 0.
    // False when it failed (the disk is full, for one); the file then keeps its length.
    bool Extend(std::int64_t length);
    // Cuts the file back to `length` bytes; false when it failed.
    bool Shrink(std::int64_t length);

    // The bytes [offset, offset + count) of the file, which must lie inside it, with
    // `count` at most half a window. Valid until the next call; nullptr when mapping
    // failed.
    const std::uint8_t* Bytes(std::int64_t offset, std::size_t count) {
        if (offset >= window_start_ && offset + static_cast<std::int64_t>(count) <= window_end_) {
            return window_ + (offset - window_start_);
        }
        return MapWindow(offset, count);
    }
    // Writes `count` bytes at `offset` inside the file; false when the write failed.
    bool Write(std::int64_t offset, const void* bytes, std::size_t count);

    // Unmaps and closes; false when the file could not be closed cleanly. Idempotent.
    bool Close();

private:
    explicit MappedFile(int descriptor, std::int64_t length);
    const std::uint8_t* MapWindow(std::int64_t offset, std::size_t count);
    void Unmap();

    int descriptor_;
    std::int64_t length_;
    std::uint8_t* window_ = nullptr;
    std::int64_t window_start_ = 0;
    std::int64_t window_end_ = 0;
};

}  // namespace platform
