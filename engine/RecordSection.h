#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A section of change records in file order, kept in the blocks the difference builder
// filled them into. The package writer writes the blocks one after the other, so the
// records are never copied into one piece: a section takes about as much memory as its
// records.
class RecordSection {
public:
    using Block = std::vector<std::uint8_t>;  // whole records only

    void Append(Block block) {
        size_ += static_cast<std::int64_t>(block.size());
        blocks_.push_back(std::move(block));
    }
    void Append(RecordSection&& later) {
        for (Block& block : later.blocks_) {
            Append(std::move(block));
        }
        later = {};
    }

    // The bytes of all records.
    std::int64_t Size() const { return size_; }
    const std::vector<Block>& Blocks() const { return blocks_; }

private:
    std::vector<Block> blocks_;
    std::int64_t size_ = 0;
};
