#include "engine/DifferenceBuilder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files/ByteOrder.h"

namespace {

// Small enough for both blocks to stay in a core's cache between reading and comparing.
constexpr std::size_t BlockBytes = 1 << 18;
constexpr std::size_t PageBytes = 4096;
constexpr std::size_t ChunkBytes = 64;
constexpr std::size_t WordBytes = 4;
constexpr std::size_t RecordBytes = 12;
// Beyond this the cores only wait for memory.
constexpr unsigned MaxThreads = 16;

std::int64_t round_up_to_word(std::int64_t length) {
    return (length + 3) / 4 * 4;
}

// Appends records to a growing block; grows by half so that a reallocation never holds
// much more than twice the records. Starts small, as most ranges hold few records.
class RecordOutput {
public:
    void append(std::int64_t offset, const std::uint8_t* new_word, const std::uint8_t* old_word) {
        if (used_ + RecordBytes > block_.Size()) {
            block_.SetSize(std::max<std::size_t>(block_.Size() * 3 / 2, 1 << 12));
        }
        std::uint8_t* record = block_.Data() + used_;
        platform::EncodeInt32(static_cast<std::int32_t>(offset), record, true);
        std::memcpy(record + 4, new_word, WordBytes);
        std::memcpy(record + 8, old_word, WordBytes);
        used_ += RecordBytes;
    }

    std::size_t size() const { return used_; }
    const std::uint8_t* data() const { return block_.Data(); }

private:
    platform::MemoryBlock block_;
    std::size_t used_ = 0;
};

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
    std::vector<RecordOutput> range_records;  // one per range, in file order
};

// Takes the next range not yet taken until none is left, so that a range full of
// differences does not hold the others up.
void compare_ranges(Walk& walk, std::atomic<std::size_t>& next_range) {
    std::vector<std::uint8_t> modded_block(BlockBytes);
    std::vector<std::uint8_t> unmodded_block(BlockBytes);
    for (std::size_t range; (range = next_range++) < walk.range_records.size();) {
        std::int64_t begin = static_cast<std::int64_t>(range) * walk.range_bytes;
        std::int64_t end = std::min(begin + walk.range_bytes, walk.end);
        for (std::int64_t position = begin; position < end; position += BlockBytes) {
            auto count =
                static_cast<std::size_t>(std::min<std::int64_t>(BlockBytes, end - position));
            read_block(walk.modded, position, modded_block, count);
            read_block(walk.unmodded, position, unmodded_block, count);
            compare_block(position, modded_block.data(), unmodded_block.data(), count,
                          walk.range_records[range]);
        }
    }
}

// No more threads than ranges, as one without a range would only cost its start; at
// least the calling one.
unsigned thread_count(std::size_t ranges) {
    unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    return static_cast<unsigned>(
        std::min<std::size_t>({cores, MaxThreads, std::max<std::size_t>(ranges, 1)}));
}

// Runs `work` on up to `count` threads, this one included, and once all have ended
// rethrows the first error any of them raised. Fewer threads run when the system
// grants no more; `stop` makes the others end early after an error.
void run_on_threads(unsigned count, const std::function<void()>& work,
                    const std::function<void()>& stop) {
    std::vector<std::exception_ptr> errors(count);
    auto guarded = [&](unsigned index) {
        try {
            work();
        } catch (...) {
            errors[index] = std::current_exception();
            stop();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(count);
        for (unsigned index = 1; index < count; ++index) {
            try {
                helpers.emplace_back(guarded, index);
            } catch (const std::system_error&) {
                break;
            }
        }
        guarded(0);
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

platform::MemoryBlock join(const std::vector<RecordOutput>& ranges) {
    std::size_t total = 0;
    for (const RecordOutput& range : ranges) {
        total += range.size();
    }
    platform::MemoryBlock records(total);
    records.LittleEndian = true;
    std::size_t at = 0;
    for (const RecordOutput& range : ranges) {
        std::copy_n(range.data(), range.size(), records.Data() + at);
        at += range.size();
    }
    return records;
}

}  // namespace

platform::MemoryBlock BuildDifferences(platform::BinaryStream& modded,
                                       platform::BinaryStream& unmodded, std::size_t range_bytes) {
    std::int64_t end = round_up_to_word(modded.Length());
    auto range_length = static_cast<std::int64_t>(range_bytes);
    auto range_count = static_cast<std::size_t>((end + range_length - 1) / range_length);
    Walk walk{modded, unmodded, end, range_length, std::vector<RecordOutput>(range_count)};
    std::atomic<std::size_t> next_range = 0;
    run_on_threads(
        thread_count(range_count), [&] { compare_ranges(walk, next_range); },
        [&] { next_range = range_count; });
    return join(walk.range_records);
}
