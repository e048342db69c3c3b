#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A growable block of bytes with typed access at byte offsets.
class MemoryBlock {
public:
    explicit MemoryBlock(std::size_t size = 0) : bytes_(size) {}

    bool LittleEndian = false;

    std::size_t Size() const { return bytes_.size(); }

    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }
    std::string_view View() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

    // Typed access; reads past the end yield 0, writes past the end grow the block.
    std::int32_t Int32Value(std::size_t offset) const;
    void SetInt32Value(std::size_t offset, std::int32_t value);
    std::string StringValue(std::size_t offset, std::size_t length) const;
    void SetStringValue(std::size_t offset, std::string_view bytes);

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
