#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/BinaryStream.h"
#include "platform/files/PosixIo.h"

namespace platform {

// Where a BinaryStream's bytes live. The stream keeps the position and the byte order;
// a backend reads and writes at given offsets.
class BinaryStream::Backend {
public:
    virtual ~Backend() = default;

    virtual std::int64_t Length() const = 0;
    // Copies up to `count` bytes at `position`; returns how many (0 at or past the end).
    virtual std::size_t ReadAt(std::int64_t position, void* destination, std::size_t count) = 0;
    // As ReadAt, but past any buffer and safe to call from several threads at once.
    virtual std::size_t ReadUnbuffered(std::int64_t position, void* destination,
                                       std::size_t count) = 0;
    // Writes at `position`; a gap between the end and `position` becomes zero bytes.
    virtual void WriteAt(std::int64_t position, const void* source, std::size_t count) = 0;
    // The first read that failed or found fewer bytes than the length promised, or done.
    virtual IoResult ReadResult() const = 0;
    // Flushes and releases what the backend holds; fails when anything written was lost.
    virtual IoResult Close() = 0;
};

}  // namespace platform
