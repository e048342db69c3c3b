#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/ChangeRecord.h"
#include "engine/PackageHeader.h"
#include "platform/files/BinaryStream.h"

// Reads one section of a package in large chunks of whole units (change records or words,
// RecordSize or WordSize bytes). A section that claims more than the file holds (a damaged or cut
// package) ends with the last whole unit inside the file. A read that fails, or finds
// fewer bytes than the file held when it was opened, ends the section too, and result()
// says so.
class SectionReader {
public:
    // The largest chunk, a multiple of both unit sizes.
    static constexpr std::size_t ChunkBytes = 3 << 20;

    SectionReader(platform::BinaryStream& package, PackageSection section, std::size_t unit);
    // Reads only the units [first, first + count) of the section, as far as they lie in the
    // file.
    SectionReader(platform::BinaryStream& package, PackageSection section, std::size_t unit,
                  std::int64_t first, std::int64_t count);

    // The units that the reader reads.
    std::int64_t units() const { return units_; }
    // The next chunk of whole units; empty once the section is read or a read failed.
    std::span<const std::uint8_t> next();
    // Whether every chunk so far was read whole; the failure of the first that was not.
    platform::IoResult result() const { return result_; }

private:
    platform::BinaryStream& package_;
    std::size_t unit_;
    std::int64_t units_;
    std::int64_t units_left_;
    std::vector<std::uint8_t> chunk_;
    platform::IoResult result_ = platform::IoResult::Done();
};
