#pragma once

namespace platform {

// The system cursors the program uses; Default is the platform's normal arrow (what a
// control shows when its cursor is "none").
enum class MouseCursor { Default, SplitterEastWest, SplitterNorthSouth };

}  // namespace platform
