#pragma once

#include <cstdint>

namespace platform {

// Four bytes <-> a 32-bit integer in either byte order; shared by streams and blocks.
inline std::int32_t DecodeInt32(const std::uint8_t* bytes, bool littleEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t byte = bytes[littleEndian ? 3 - i : i];
        value = (value << 8) | byte;
    }
    return static_cast<std::int32_t>(value);
}

inline void EncodeInt32(std::int32_t value, std::uint8_t* bytes, bool littleEndian) {
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        auto byte = static_cast<std::uint8_t>(u >> (8 * (3 - i)));
        bytes[littleEndian ? 3 - i : i] = byte;
    }
}

}  // namespace platform
