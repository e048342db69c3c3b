#include "engine/DifferenceBuilder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/ChangeRecord.h"
#include "platform/threads/RunOnThreads.h"

namespace {

// Small enough for both blocks to stay in a core's cache between reading and comparing.
constexpr std::size_t BlockBytes = 1 << 18;
constexpr std::size_t PageBytes = 4096;
constexpr std::size_t ChunkBytes = 64;
// Whole records, so that none straddles two blocks.
constexpr std::size_t FirstBlockBytes = 4096 / RecordSize * RecordSize;
constexpr std::size_t MaxBlockBytes = (1 << 20) / RecordSize * RecordSize;
// Beyond this the cores only wait for memory.
constexpr unsigned MaxThreads = 16;

// Appends records to blocks that double in size up to about 1 MiB: a range with few
// records takes little memory, and one with many is never copied as it grows, since a
// full block is kept and a new one begun. A block's unused end is reserved but never
// touched, so the system need not give it memory.
class RecordOutput {
public:
    void append(std::int64_t offset, const std::uint8_t* new_word, const std::uint8_t* old_word) {
        if (block_.size() == block_capacity_) {
            start_block();
        }
        std::size_t at = block_.size();
        block_.resize(at + RecordSize);
        EncodeRecord(block_.data() + at, static_cast<std::int32_t>(offset), new_word, old_word);
    }

    std::int64_t size() const { return records_.Size() + static_cast<std::int64_t>(block_.size()); }

    RecordSection finish() && {
        if (!block_.empty()) {
            records_.Append(std::move(block_));
        }
        return std::move(records_);
    }

private:
    void start_block() {
        if (!block_.empty()) {
            records_.Append(std::move(block_));
        }
        block_capacity_ =
            block_capacity_ == 0 ? FirstBlockBytes : std::min(2 * block_capacity_, MaxBlockBytes);
        block_ = {};
        block_.reserve(block_capacity_);
    }

    RecordSection records_;
    RecordSection::Block block_;
    std::size_t block_capacity_ = 0;
};

void compare_words(std::int64_t start, const std::uint8_t* modded, const std::uint8_t* unmodded,
                   std::size_t count, RecordOutput& output) {
    for (std::size_t word = 0; word < count; word += WordSize) {
        if (std::memcmp(modded + word, unmodded + word, WordSize) != 0) {
            output.append(start + static_cast<std::int64_t>(word), modded + word, unmodded + word);
        }
    }
}

// A whole chunk in eight 64-bit compares, which the compiler expands in the chunk loop:
// a call per chunk, as memcmp would be, costs more than the compare itself.
bool equal_chunks(const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t difference = 0;
    for (std::size_t i = 0; i < ChunkBytes; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        difference |= x ^ y;
    }
    return difference == 0;
}

void compare_chunks(std::int64_t start, const std::uint8_t* modded, const std::uint8_t* unmodded,
                    std::size_t count, RecordOutput& output) {
    for (std::size_t chunk = 0; chunk < count; chunk += ChunkBytes) {
        std::size_t length = std::min(ChunkBytes, count - chunk);
        bool equal = length == ChunkBytes
                         ? equal_chunks(modded + chunk, unmodded + chunk)
                         : std::memcmp(modded + chunk, unmodded + chunk, length) == 0;
        if (!equal) {
            compare_words(start + static_cast<std::int64_t>(chunk), modded + chunk,
                          unmodded + chunk, length, output);
        }
    }
}

// Narrows differences down from pages to 64-byte chunks to words, so that equal
// stretches cost one block compare each.
void compare_block(std::int64_t start, const std::uint8_t* modded, const std::uint8_t* unmodded,
                   std::size_t count, RecordOutput& output) {
    for (std::size_t page = 0; page < count; page += PageBytes) {
        std::size_t length = std::min(PageBytes, count - page);
        if (std::memcmp(modded + page, unmodded + page, length) != 0) {
            compare_chunks(start + static_cast<std::int64_t>(page), modded + page, unmodded + page,
                           length, output);
        }
    }
}

// Reads `count` bytes at `position`; what the file does not hold reads as 0 bytes. So the
// unmodded file reads as zero words beyond its end, against which the modded file's
// tail gives a record for each nonzero word.
void read_block(platform::BinaryStream& stream, std::int64_t position,
                std::vector<std::uint8_t>& buffer, std::size_t count) {
    std::size_t got = stream.ReadUnbuffered(position, buffer.data(), count);
    std::memset(buffer.data() + got, 0, count - got);
}

struct Walk {
    platform::BinaryStream& modded;
    platform::BinaryStream& unmodded;
    std::int64_t end;  // the modded file's length, rounded up to whole words
    std::int64_t range_bytes;
    std::int64_t max_bytes;
    std::vector<RecordOutput> range_records;  // one per range, in file order
    std::atomic<std::int64_t> recorded = 0;   // the bytes of records of all ranges so far
    std::atomic<bool> too_large = false;

    // Counts records one block gave; once all ranges together hold more than max_bytes
    // the walk stops.
    void count(std::int64_t bytes) {
        if (bytes > 0 && recorded.fetch_add(bytes) + bytes > max_bytes) {
            too_large = true;
        }
    }
};

// Takes the next range not yet taken until none is left, so that a range full of
// differences does not hold the others up. Ends after the block that made the records
// too many, here or in another thread.
void compare_ranges(Walk& walk, std::atomic<std::size_t>& next_range) {
    std::vector<std::uint8_t> modded_block(BlockBytes);
    std::vector<std::uint8_t> unmodded_block(BlockBytes);
    for (std::size_t range;
         !walk.too_large && (range = next_range++) < walk.range_records.size();) {
        RecordOutput& output = walk.range_records[range];
        std::int64_t begin = static_cast<std::int64_t>(range) * walk.range_bytes;
        std::int64_t end = std::min(begin + walk.range_bytes, walk.end);
        for (std::int64_t position = begin; position < end && !walk.too_large;
             position += BlockBytes) {
            auto count =
                static_cast<std::size_t>(std::min<std::int64_t>(BlockBytes, end - position));
            read_block(walk.modded, position, modded_block, count);
            read_block(walk.unmodded, position, unmodded_block, count);
            std::int64_t before = output.size();
            compare_block(position, modded_block.data(), unmodded_block.data(), count, output);
            walk.count(output.size() - before);
        }
    }
}

}  // namespace

std::optional<RecordSection> BuildDifferences(platform::BinaryStream& modded,
                                              platform::BinaryStream& unmodded,
                                              std::int64_t max_bytes, std::size_t range_bytes) {
    if (range_bytes == 0 || range_bytes % WordSize != 0) {
        throw std::invalid_argument(
            "BuildDifferences: ranges must be a positive multiple of 4 bytes");
    }
    std::int64_t end = WholeWords(modded.Length());
    auto range_length = static_cast<std::int64_t>(range_bytes);
    auto range_count = static_cast<std::size_t>((end + range_length - 1) / range_length);
    Walk walk{modded, unmodded, end, range_length, max_bytes, {}};
    walk.range_records.resize(range_count);
    std::atomic<std::size_t> next_range = 0;
    platform::RunOnThreads(
        platform::ThreadsFor(range_count, MaxThreads), [&] { compare_ranges(walk, next_range); },
        [&] { next_range = range_count; });
    if (walk.too_large) {
        return std::nullopt;
    }
    // The ranges' blocks are moved, not copied, into the section.
    RecordSection records;
    for (RecordOutput& range : walk.range_records) {
        records.Append(std::move(range).finish());
    }
    return records;
}
