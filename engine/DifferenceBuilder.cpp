#include "engine/DifferenceBuilder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files/ByteOrder.h"

namespace {

// Small enough for both blocks to stay in a core's cache between reading and comparing.
constexpr std::size_t BlockBytes = 1 << 18;
constexpr std::size_t PageBytes = 4096;
constexpr std::size_t ChunkBytes = 64;
constexpr std::size_t WordBytes = 4;
constexpr std::size_t RecordBytes = 12;

std::int64_t round_up_to_word(std::int64_t length) {
    return (length + 3) / 4 * 4;
}

// Appends records to a growing block; grows by half so that a reallocation never holds
// much more than twice the records.
class RecordOutput {
public:
    void append(std::int64_t offset, const std::uint8_t* new_word, const std::uint8_t* old_word) {
        if (used_ + RecordBytes > block_.Size()) {
            block_.SetSize(std::max<std::size_t>(block_.Size() * 3 / 2, 1 << 16));
        }
        std::uint8_t* record = block_.Data() + used_;
        platform::EncodeInt32(static_cast<std::int32_t>(offset), record, true);
        std::memcpy(record + 4, new_word, WordBytes);
        std::memcpy(record + 8, old_word, WordBytes);
        used_ += RecordBytes;
    }

    platform::MemoryBlock finish() {
        block_.SetSize(used_);
        block_.LittleEndian = true;
        return std::move(block_);
    }

private:
    platform::MemoryBlock block_;
    std::size_t used_ = 0;
};

// Reads the next `count` bytes; what the file does not hold reads as 0 bytes.
void read_block(platform::BinaryStream& stream, std::vector<std::uint8_t>& buffer,
                std::size_t count) {
    std::size_t got = stream.ReadInto(buffer.data(), count);
    std::memset(buffer.data() + got, 0, count - got);
}

void compare_words(std::int64_t start, const std::uint8_t* modded, const std::uint8_t* unmodded,
                   std::size_t count, RecordOutput& output) {
    for (std::size_t word = 0; word < count; word += WordBytes) {
        if (std::memcmp(modded + word, unmodded + word, WordBytes) != 0) {
            output.append(start + static_cast<std::int64_t>(word), modded + word, unmodded + word);
        }
    }
}

// Inline, as a call per chunk costs more than the compare itself.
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

}  // namespace

platform::MemoryBlock BuildDifferences(platform::BinaryStream& modded,
                                       platform::BinaryStream& unmodded) {
    std::int64_t modded_length = modded.Length();
    std::int64_t unmodded_length = unmodded.Length();
    std::int64_t common_end = round_up_to_word(std::min(modded_length, unmodded_length));
    std::int64_t modded_end = round_up_to_word(modded_length);

    RecordOutput output;
    std::vector<std::uint8_t> modded_block(BlockBytes);
    std::vector<std::uint8_t> unmodded_block(BlockBytes);
    for (std::int64_t position = 0; position < common_end; position += BlockBytes) {
        auto count =
            static_cast<std::size_t>(std::min<std::int64_t>(BlockBytes, common_end - position));
        read_block(modded, modded_block, count);
        read_block(unmodded, unmodded_block, count);
        compare_block(position, modded_block.data(), unmodded_block.data(), count, output);
    }
    // The modded file's tail is compared with zero words: only nonzero ones are recorded.
    std::fill(unmodded_block.begin(), unmodded_block.end(), 0);
    for (std::int64_t position = common_end; position < modded_end; position += BlockBytes) {
        auto count =
            static_cast<std::size_t>(std::min<std::int64_t>(BlockBytes, modded_end - position));
        read_block(modded, modded_block, count);
        compare_block(position, modded_block.data(), unmodded_block.data(), count, output);
    }
    return output.finish();
}
