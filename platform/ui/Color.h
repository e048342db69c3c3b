#pragma once

#include <cstdint>

namespace platform {

struct Color {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;

    bool operator==(const Color&) const = default;
};

Color RGB(int red, int green, int blue);
// Hue, saturation and value from 0.0 to 1.0; values outside are clamped.
Color HSV(double hue, double saturation, double value);

}  // namespace platform
