#pragma once

#include <cstdint>

#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace splitter {

// The splitter works along one axis: x for a vertical bar (it moves left and right), y
// for a horizontal one. These read and write a control's geometry on that axis, so the
// rest of the code is written once for both orientations. Pass !vertical for the axis
// along the bar.

// Left or Top: the near edge.
inline std::int32_t nearEdge(const platform::RectControl& c, bool vertical) {
    return vertical ? c.Left() : c.Top();
}

// Width or Height.
inline std::int32_t extent(const platform::RectControl& c, bool vertical) {
    return vertical ? c.Width() : c.Height();
}

// Left + Width or Top + Height: the far edge, in 64 bits, since a control at an
// extreme position may end beyond the 32-bit range.
inline std::int64_t farEdge(const platform::RectControl& c, bool vertical) {
    return std::int64_t{nearEdge(c, vertical)} + extent(c, vertical);
}

inline void setNearEdge(platform::RectControl& c, bool vertical, std::int32_t value) {
    vertical ? c.SetLeft(value) : c.SetTop(value);
}

inline void setExtent(platform::RectControl& c, bool vertical, std::int32_t value) {
    vertical ? c.SetWidth(value) : c.SetHeight(value);
}

// The Width or Height of the window that holds `c`; 0 for a control outside any window.
inline std::int32_t windowExtent(const platform::RectControl& c, bool vertical) {
    const platform::Window* w = c.Window();
    if (!w)
        return 0;
    return vertical ? w->Width() : w->Height();
}

}  // namespace splitter
