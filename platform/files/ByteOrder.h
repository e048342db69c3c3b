#pragma once

#include <cstdint>

namespace platform {

// Four bytes <-> a 32-bit integer in either byte order; shared by streams and blocks.
// Written out byte by byte, which compilers turn into one load (and a byte swap where the
// orders differ): the record walks decode tens of millions of offsets.
inline std::int32_t DecodeInt32(const std::uint8_t* bytes, bool littleEndian) {
    std::uint32_t b0 = bytes[0], b1 = bytes[1], b2 = bytes[2], b3 = bytes[3];
    std::uint32_t value =
        littleEndian ? b0 | b1 << 8 | b2 << 16 | b3 << 24 : b3 | b2 << 8 | b1 << 16 | b0 << 24;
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
