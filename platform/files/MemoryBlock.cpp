/*
 * Reads and writes integers and strings at byte offsets in a vector, with integers passing through
 * a four-byte buffer in the order LittleEndian selects at that call.
 */
#include "platform/files/MemoryBlock.h"

#include <algorithm>
#include <cstring>

#include "platform/files/ByteOrder.h"

namespace platform {

std::int32_t MemoryBlock::Int32Value(std::size_t offset) const {
    std::uint8_t word[4] = {0, 0, 0, 0};
    if (offset < bytes_.size()) {
        // Bytes past the end stay 0: at offset 4 of a 6-byte block, two are copied.
        std::memcpy(word, bytes_.data() + offset, std::min<std::size_t>(4, bytes_.size() - offset));
    }
    return DecodeInt32(word, LittleEndian);
}

void MemoryBlock::SetInt32Value(std::size_t offset, std::int32_t value) {
    std::uint8_t word[4];
    EncodeInt32(value, word, LittleEndian);
    SetStringValue(offset, {reinterpret_cast<const char*>(word), sizeof word});
}

std::string MemoryBlock::StringValue(std::size_t offset, std::size_t length) const {
    // substr would throw for an offset past the end; it shortens an overlong length itself.
    if (offset >= bytes_.size()) {
        return {};
    }
    return std::string(View().substr(offset, length));
}

void MemoryBlock::SetStringValue(std::size_t offset, std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (offset + bytes.size() > bytes_.size()) {
        // Any gap before offset is filled with zeros.
        bytes_.resize(offset + bytes.size());
    }
    std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
}

}  // namespace platform
