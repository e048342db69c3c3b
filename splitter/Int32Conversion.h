#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace splitter {

// The one rule by which the splitter turns a Double into a position, size or distance:
// toward zero, so whole numbers convert exactly and halves drop their fraction. Values
// beyond the 32-bit range saturate and NaN gives 0, so a degenerate layout (a zero
// proportion span, say) can never produce an undefined conversion.
inline std::int32_t toInt32(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (value <= lowest)
        return std::numeric_limits<std::int32_t>::min();
    if (value >= highest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace splitter
