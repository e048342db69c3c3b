#pragma once

#include <algorithm>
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

// The one rule by which a sum of positions, sizes, limits and distances comes back to
// Int32. Such sums are taken in 64 bits, where they cannot overflow even at the limits'
// extremes (a MaxLimit of INT32_MAX, a MinLimit of INT32_MIN), and saturate at the ends
// of the 32-bit range.
inline std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace splitter
