// The grip: a few short lines or embossed points in the middle of the bar, in greys, a
// lighter look when the window is inactive or the bar disabled, and the bar's outline
// while an outline drag is in progress.

#include "platform/ui/Color.h"
#include "platform/ui/Panels.h"
#include "platform/ui/Window.h"
#include "splitter/Axis.h"
#include "splitter/Int32Conversion.h"
#include "splitter/SmartSplitter.h"

namespace splitter {

using platform::HSV;

namespace {

// Window frame kind 9 (metal) has the darker background the dark palette is meant for.
constexpr int kMetalFrame = 9;

// The fixed grip styles, types 1 to 4.
struct HandleStyle {
    bool dimple;
    bool large;
    std::int32_t count;
};
constexpr HandleStyle kHandleStyles[] = {
    {false, false, 3},  // 1: three small bars
    {false, true, 2},   // 2: two large bars
    {true, false, 3},   // 3: three small dimples
    {true, true, 1},    // 4: one large dimple
};

// Grey levels of the large dimple, row by row from the top, columns from the left, in
// hundredths; -1 marks a pixel that is not drawn.
using DimpleLevels = int[5][5];
// clang-format off
constexpr DimpleLevels kDimpleNormal = {
    {-1, 49,   9,  48, -1},
    {48,  2,  22,  29, 56},
    {11, 37,  64,  75, 65},
    {57, 64, 100, 100, 83},
    {-1, 75,  96,  84, -1},
};
constexpr DimpleLevels kDimpleInactive = {
    {-1, 62, 42, 62, -1},
    {61, 38, 48, 51, 65},
    {44, 57, 71, 76, 72},
    {67, 70, 88, 89, 80},
    {-1, 77, 87, 81, -1},
};
// clang-format on

}  // namespace

bool SmartSplitter::sitsOnDarkBackground() const {
    const platform::Window* window = Window();
    return window && window->Frame() == kMetalFrame &&
           !dynamic_cast<const platform::TabPanel*>(Parent());
}

void SmartSplitter::assignGripPalette() {
    struct Shade {
        platform::Color SmartSplitter::*colour;
        double normalBackground;
        double darkBackground;
    };
    static constexpr Shade kPalette[] = {
        {&SmartSplitter::colorLight, 0.75, 0.58},
        {&SmartSplitter::colorLightDisabled, 0.87, 0.63},
        {&SmartSplitter::colorMedium, 0.62, 0.50},
        {&SmartSplitter::colorMediumDisabled, 0.82, 0.55},
        {&SmartSplitter::colorDark, 0.55, 0.42},
        {&SmartSplitter::colorDarkDisabled, 0.70, 0.50},
    };
    for (const Shade& shade : kPalette)
        this->*shade.colour =
            HSV(0, 0, backgroundDark ? shade.darkBackground : shade.normalBackground);
}

// Values above 1.0 occur on a normal background (100 becomes 1.1); HSV takes them as
// they are.
void SmartSplitter::fillDimpleTables() {
    const double factor = backgroundDark ? 1.0 : 1.1;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            dimplePixelValue[column][row] = kDimpleNormal[row - 1][column - 1] / 100.0 * factor;
            dimplePixelValueDisabled[column][row] =
                kDimpleInactive[row - 1][column - 1] / 100.0 * factor;
        }
    }
}

// Type 0 chooses by itself; a type other than 0 to 4 draws no grip and leaves the rest
// of the style as it was.
void SmartSplitter::setHandleType(std::int32_t type) {
    initializeSmartSplitter();
    if (type == 0) {
        chooseHandleType();
    } else if (type >= 1 && type <= 4) {
        const HandleStyle& style = kHandleStyles[type - 1];
        handleDimple = style.dimple;
        handleLarge = style.large;
        handleCount = style.count;
    } else {
        handleCount = 0;
    }
    Refresh(true);
}

// Dimples on a dark background, bars elsewhere; large ones when the bar is thick and
// long enough for them.
void SmartSplitter::chooseHandleType() {
    const int thickness = extent(*this, isVertical);
    const int length = extent(*this, !isVertical);
    handleDimple = sitsOnDarkBackground();
    handleLarge = false;
    handleCount = 3;
    if (handleDimple) {
        if (thickness > 5 && length > 20) {
            handleLarge = true;
            handleCount = 1;
        }
    } else if (thickness > 12 && length > 120) {
        handleLarge = true;
        handleCount = 2;
    } else if (thickness < 10) {
        handleCount = 2;
    }
}

bool SmartSplitter::gripLooksNormal() const {
    return (Active() && Enabled()) || !initializedSmartSplitter;
}

void SmartSplitter::drawHandle() {
    if (conceal)
        return;
    platform::Graphics& g = Graphics();
    const int cx = toInt32(Width() / 2.0);
    const int cy = toInt32(Height() / 2.0);
    if (DisableLiveDrag && mouseDownTriggered) {
        g.ForeColor = colorMedium;
        g.ClearRect(1, 1, Width() - 2, Height() - 2);
        g.DrawRect(0, 0, Width(), Height());
    }
    const double step = handleDimple ? (handleLarge ? 5.0 : 3.0) : (handleLarge ? 1.5 : 1.0);
    for (std::int32_t i = toInt32(step - handleCount * step); i <= handleCount * step;
         i = toInt32(i + 2 * step)) {
        if (handleDimple && isVertical)
            drawDimple(cx, cy - i);
        else if (handleDimple)
            drawDimple(cx - i, cy);
        else if (isVertical)
            drawBar(cx + i, cy);
        else
            drawBar(cx, cy + i);
    }
}

// Written once in coordinates across and along the bar: a vertical bar's grip lines run
// along y, a horizontal one's along x.
void SmartSplitter::drawBar(std::int32_t x, std::int32_t y) {
    platform::Graphics& g = Graphics();
    const auto line = [&](int across1, int along1, int across2, int along2) {
        if (isVertical)
            g.DrawLine(across1, along1, across2, along2);
        else
            g.DrawLine(along1, across1, along2, across2);
    };
    const int h = handleLarge ? 9 : 5;
    const int across = isVertical ? x : y;
    const int from = (isVertical ? y : x) - h;
    const int to = (isVertical ? y : x) + h;
    const bool normal = gripLooksNormal();
    if (!handleLarge) {
        g.ForeColor = normal ? colorDark : colorDarkDisabled;
        line(across, from, across, to);
        return;
    }
    g.ForeColor = normal ? colorLight : colorLightDisabled;
    line(across, from, across, to);
    g.ForeColor = normal ? colorMedium : colorMediumDisabled;
    line(across - 1, from, across - 1, to);
    line(across - 1, from, across, from);
    line(across - 1, to, across, to);
}

void SmartSplitter::drawDimple(std::int32_t x, std::int32_t y) {
    platform::Graphics& g = Graphics();
    g.UseOldRenderer = true;
    if (handleLarge) {
        const auto& levels = gripLooksNormal() ? dimplePixelValue : dimplePixelValueDisabled;
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                const double v = levels[column][row];
                if (v < 0.0)
                    continue;
                g.ForeColor = HSV(0, 0, v);
                g.DrawLine(x - 3 + column, y - 3 + row, x - 3 + column, y - 3 + row);
            }
        }
        return;
    }
    // Small dimples have a rule of their own: lighter only in an inactive window while
    // enabled, or before initialisation has completed.
    const double o = ((!Active() && Enabled()) || !initializedSmartSplitter) ? 0.2 : 0.0;
    g.ForeColor = HSV(0, 0, (backgroundDark ? 0.68 : 0.80) + o);
    g.FillRect(x - 1, y - 1, 3, 3);
    g.ForeColor = HSV(0, 0, 0.44 + o);
    g.DrawLine(x - 1, y, x, y - 1);
    g.ForeColor = HSV(0, 0, 0.60 + o);
    g.DrawLine(x, y + 1, x + 1, y);
    g.ForeColor = HSV(0, 0, 0.30 + o);
    g.DrawLine(x, y, x, y);
}

}  // namespace splitter
