#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/FolderItem.h"
#include "platform/files/MemoryBlock.h"
#include "platform/files/PosixIo.h"

namespace platform {

// A buffered byte stream on a file or over a MemoryBlock.
//
// - Integers are big-endian until LittleEndian is set.
// - The 64-bit position may be set past the end (a negative one is taken as 0). Reads
//   past the end yield 0 (or fewer bytes for raw reads) and do not fail. A write past the
//   end extends the file or block; the gap reads as zero bytes.
// - An integer read always advances the position by its width, also at or past the end;
//   a word cut short by the end is read from the bytes present, the missing ones as 0.
//   Raw reads advance by the bytes actually read.
// - Bulk reads and writes cost one system call per buffer, never one per word.
class BinaryStream {
public:
    // Opens an existing file; nullptr when it cannot be opened (missing, no permission),
    // and `why`, when given, then says the system's reason.
    [[nodiscard]] static std::unique_ptr<BinaryStream> Open(const FolderItem& file, bool writeable,
                                                            IoResult* why = nullptr);
    // Creates the file, replacing any content; nullptr when it cannot be created.
    [[nodiscard]] static std::unique_ptr<BinaryStream> Create(const FolderItem& file,
                                                              IoResult* why = nullptr);
    // A stream over `block`, which it grows as it writes. The block must outlive it.
    explicit BinaryStream(MemoryBlock& block);

    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    bool LittleEndian = false;

    std::int64_t Position() const;
    void SetPosition(std::int64_t position);
    std::int64_t Length() const;
    // The framework's EOF; that name is taken by the C library's macro.
    bool Eof() const;

    std::int8_t ReadInt8();
    std::int32_t ReadInt32();
    // Reads up to `count` bytes; fewer at the end of the stream.
    std::string Read(std::size_t count);
    // Reads up to `count` bytes into `destination`; returns how many were read.
    std::size_t ReadInto(void* destination, std::size_t count);
    // Reads up to `count` bytes at `position` straight from the file, past the buffer and
    // leaving the position alone; returns how many were read and counts a short read as
    // ReadError does. Several threads may read one stream this way at once, as long as
    // nothing else uses the stream meanwhile; bytes written but not yet flushed are not
    // seen.
    std::size_t ReadUnbuffered(std::int64_t position, void* destination, std::size_t count);

    void WriteInt8(std::int8_t value);
    void WriteInt32(std::int32_t value);
    void Write(std::string_view bytes);

    // True once a read inside the stream's length failed: an I/O error, or a file that
    // shrank while it was open. Reads past the end are no error.
    bool ReadError() const;
    // The first of those failures, with the system's error number (0 for a file that
    // shrank), or done.
    IoResult ReadResult() const;
    // Flushes and closes; fails when any write or flush failed, so that something written
    // was lost. Idempotent.
    IoResult Close();

    class Backend;

private:
    explicit BinaryStream(std::unique_ptr<Backend> backend);
    std::unique_ptr<Backend> backend_;
    std::int64_t position_ = 0;
};

}  // namespace platform
