#include "engine/ChangeRecords.h"

#include <algorithm>
#include <cstring>

#include "engine/SectionReader.h"
#include "platform/files/ByteOrder.h"

namespace {

struct Placement {
    std::int32_t offset;
    const std::uint8_t* value;  // 4 bytes inside the chunk, already little-endian
};

std::vector<Placement> placements(std::span<const std::uint8_t> chunk, RecordValue which) {
    std::size_t value_at = which == RecordValue::New ? 4 : 8;
    std::vector<Placement> result;
    result.reserve(chunk.size() / SectionReader::RecordSize);
    for (std::size_t at = 0; at < chunk.size(); at += SectionReader::RecordSize) {
        std::int32_t offset = platform::DecodeInt32(chunk.data() + at, true);
        if (offset >= 0) {
            result.push_back({offset, chunk.data() + at + value_at});
        }
    }
    // Visiting the file front to back keeps the mapped window moving forward.
    auto by_offset = [](const Placement& a, const Placement& b) { return a.offset < b.offset; };
    if (!std::is_sorted(result.begin(), result.end(), by_offset)) {
        std::stable_sort(result.begin(), result.end(), by_offset);
    }
    return result;
}

// The end of the last word that the section's records touch.
std::int64_t records_end(platform::BinaryStream& package, PackageSection section) {
    SectionReader reader(package, section, SectionReader::RecordSize);
    std::int64_t end = 0;
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        for (std::size_t at = 0; at < chunk.size(); at += SectionReader::RecordSize) {
            std::int32_t offset = platform::DecodeInt32(chunk.data() + at, true);
            if (offset >= 0) {
                end = std::max(end, std::int64_t{offset} + 4);
            }
        }
    }
    return end;
}

bool write_chunk(const std::vector<Placement>& chunk, platform::MappedFile& target) {
    for (const Placement& placement : chunk) {
        std::uint8_t* word = target.Bytes(placement.offset, 4);
        if (word == nullptr) {
            return false;
        }
        std::memcpy(word, placement.value, 4);
    }
    return true;
}

}  // namespace

bool WriteRecordValues(platform::BinaryStream& package, PackageSection section,
                       platform::MappedFile& target, RecordValue which) {
    // The file grows once, before any word is written, so that a full disk stops the
    // install with the file unchanged.
    if (!target.Extend(records_end(package, section))) {
        return false;
    }
    SectionReader reader(package, section, SectionReader::RecordSize);
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        if (!write_chunk(placements(chunk, which), target)) {
            return false;
        }
    }
    return true;
}

std::vector<std::int32_t> RecordOffsets(platform::BinaryStream& package, PackageSection section) {
    SectionReader reader(package, section, SectionReader::RecordSize);
    std::vector<std::int32_t> offsets;
    offsets.reserve(static_cast<std::size_t>(reader.units()));
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        for (std::size_t at = 0; at < chunk.size(); at += SectionReader::RecordSize) {
            std::int32_t offset = platform::DecodeInt32(chunk.data() + at, true);
            if (offset >= 0) {
                offsets.push_back(offset);
            }
        }
    }
    return offsets;
}
