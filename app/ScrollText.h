#pragma once

#include <cstdint>

#include "platform/ui/ContainerControl.h"

namespace platform {
class Canvas;
class ScrollBar;
class StaticText;
}  // namespace platform

namespace quarvelt {

// The Info panel: the backdrop picture with a column of text about the program over
// its left part, and a scroll bar that moves the text.
class scroll_text : public platform::ContainerControl {
public:
    scroll_text();

    std::int32_t previous_scroll = 0;  // the scroll bar value the text stands at

    platform::ScrollBar* ScrollBar1 = nullptr;
    platform::Canvas* Background_canvas = nullptr;
    platform::Canvas* scroll_canvas = nullptr;
    platform::StaticText* scroll_statictext = nullptr;

    // Moves the text by the change of the scroll bar's value, so that its top edge
    // stands at minus the value.
    void ScrollBar1_ValueChanged();

private:
    void Layout();
    void CreateControls();
};

}  // namespace quarvelt
