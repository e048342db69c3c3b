#pragma once

namespace platform {

struct ScreenInfo {
    int Width = 0;
    int Height = 0;
    int Depth = 0;  // bits per pixel
};

// Screen 0 is the main screen; an index beyond the last screen gives the main screen.
ScreenInfo Screen(int index);

}  // namespace platform
