#pragma once

#include <string>

#include "platform/ui/Window.h"
#include "splitter/SmartSplitter.h"

// A 400 x 300 window in which a test places a splitter and the controls around it. The
// splitter initialises at its first public call (or when the window is shown).
struct SplitterWindow {
    platform::Window window;

    SplitterWindow() { window.SetSize(400, 300); }

    // A control of `Kind` at window coordinates, inside `parent` on `page` if given.
    template <class Kind>
    Kind& add(const std::string& name, int left, int top, int width, int height,
              platform::RectControl* parent = nullptr, int page = 0) {
        auto* control = new Kind(window, name);
        if (parent)
            control->SetParent(parent, page);
        control->SetBounds(left, top, width, height);
        return *control;
    }

    // The horizontal bar of the program's window: 288 x 9 at 20, 218.
    splitter::SmartSplitter& horizontalBar(platform::RectControl* parent = nullptr, int page = 0) {
        return add<splitter::SmartSplitter>("bar", 20, 218, 288, 9, parent, page);
    }
    // A vertical bar 9 x 200 at 200, 50.
    splitter::SmartSplitter& verticalBar() {
        return add<splitter::SmartSplitter>("bar", 200, 50, 9, 200);
    }
};
