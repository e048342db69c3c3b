/*
 * Builds colors from RGB or HSV parts, pulling values out of range to the nearest limit.
 */
#include "platform/ui/Color.h"

#include <algorithm>

#include <QColor>

namespace platform {

namespace {
std::uint8_t channel(int value) {
    // Clamped before narrowing: 300 becomes 255, where the cast alone would give 44.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}
double unit(double value) {
    return std::clamp(value, 0.0, 1.0);
}
}  // namespace

Color RGB(int red, int green, int blue) {
    return {channel(red), channel(green), channel(blue)};
}

Color HSV(double hue, double saturation, double value) {
    const QColor c = QColor::fromHsvF(unit(hue), unit(saturation), unit(value));
    return RGB(c.red(), c.green(), c.blue());
}

}  // namespace platform
