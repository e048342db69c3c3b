/*
 * Checks how a splitter chooses its grip and what it paints. The first two tests read the outcome
 * of setHandleType(), namely handleDimple, handleLarge and handleCount, without showing the
 * window. The others show it, grab the bar as an image and compare single pixels with greys given
 * as HSV values. Since those greys depend on whether the window is active and the bar enabled, the
 * order of activating, disabling and grabbing matters.
 */
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include "platform/ui/Color.h"
#include "platform/ui/Panels.h"
#include "platform/ui/Window.h"
#include "splitter/Int32Conversion.h"
#include "splitter/SmartSplitter.h"
#include "tests/splitter/MouseEvents.h"
#include "tests/splitter/SplitterWindow.h"

using platform::HSV;
using splitter::SmartSplitter;

namespace {

// Carries the three channels over into an opaque QColor, the type that pixelColor() returns, so
// both sides compare directly.
QColor qt(platform::Color c) {
    return QColor(c.Red, c.Green, c.Blue);
}

// A window holding one splitter, directly or on the second page of a tab panel.
struct GripWindow : SplitterWindow {
    SmartSplitter* bar = nullptr;

    GripWindow(int frame, bool inTabPanel, int left, int top, int width, int height) {
        window.SetFrame(frame);
        platform::TabPanel* tabs = nullptr;
        if (inTabPanel) {
            tabs = &add<platform::TabPanel>("tabs", 0, 0, 400, 300);
            tabs->AppendTab("Info");
            tabs->AppendTab("Patches");
            // Brings the second page to the front; the bar is placed on it below and has to be
            // visible for its pixels to be checked.
            tabs->SetValue(1);
        }
        bar = &add<SmartSplitter>("bar", left, top, width, height, tabs, 1);
    }

    void show() {
        window.Show();
        // Waits for activation and not just exposure, because an inactive window gets a lighter
        // grip.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.widget()));
    }

    // Pixels of the grab are relative to the bar, so 0, 0 is its own corner, whereas mouse() takes
    // positions in the window.
    QImage grab() const { return bar->widget()->grab().toImage(); }
    void mouse(QEvent::Type type, QPoint inWindow, Qt::MouseButtons held) {
        sendMouse(window, *bar, type, inWindow, held);
    }
};

TEST(SmartSplitterGrip, AutomaticChoiceFollowsTheBackgroundAndTheBarsSize) {
    struct Case {
        int frame;
        bool inTabPanel;
        int width;
        int height;
        bool dimple;
        bool large;
        int count;
    };
    // Neighbouring rows sit on either side of a limit. With bars, 121 x 13 is large but 120 x 13
    // is not, and a small grip has 3 bars at a thickness of 10 but 2 at 9. With dimples, 21 x 6 is
    // large, while 21 x 5 and 20 x 6 are small. For a vertical bar the two sizes swap roles.
    const Case cases[] = {
        // Bars everywhere but on a metal window's own background.
        {0, true, 120, 10, false, false, 3},
        {0, true, 121, 13, false, true, 2},
        {0, true, 120, 13, false, false, 3},
        {0, true, 380, 9, false, false, 2},
        {0, false, 30, 9, false, false, 2},
        {9, true, 121, 13, false, true, 2},
        {0, false, 13, 121, false, true, 2},  // vertical: the thickness is the width
        // Dimples on a metal window, outside tab panels.
        {9, false, 21, 6, true, true, 1},
        {9, false, 21, 5, true, false, 3},
        {9, false, 20, 6, true, false, 3},
        {9, false, 6, 21, true, true, 1},
    };
    for (const Case& c : cases) {
        GripWindow w(c.frame, c.inTabPanel, 20, 60, c.width, c.height);
        // Type 0 asks for the automatic choice, which takes frame, container and size into
        // account, so it is called once the bar stands in its window.
        w.bar->setHandleType(0);
        const std::string label = "frame " + std::to_string(c.frame) +
                                  (c.inTabPanel ? " in tab panel " : " ") +
                                  std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(w.bar->handleDimple, c.dimple) << label;
        EXPECT_EQ(w.bar->handleLarge, c.large) << label;
        EXPECT_EQ(w.bar->handleCount, c.count) << label;
    }
}

TEST(SmartSplitterGrip, FixedStylesAndUnknownOnes) {
    GripWindow w(0, false, 20, 60, 200, 9);
    const struct {
        int type;
        bool dimple;
        bool large;
        int count;
    } styles[] = {
        {1, false, false, 3}, {2, false, true, 2}, {3, true, false, 3}, {4, true, true, 1}};
    for (const auto& s : styles) {
        w.bar->setHandleType(s.type);
        EXPECT_EQ(w.bar->handleDimple, s.dimple) << s.type;
        EXPECT_EQ(w.bar->handleLarge, s.large) << s.type;
        EXPECT_EQ(w.bar->handleCount, s.count) << s.type;
    }
    // Runs after style 4, whose two flags are therefore the ones still set. An unknown number
    // changes just the count, to 0.
    for (int unknown : {7, -1}) {
        w.bar->setHandleType(unknown);
        EXPECT_TRUE(w.bar->handleDimple && w.bar->handleLarge) << unknown << " keeps the style";
        EXPECT_EQ(w.bar->handleCount, 0) << unknown << " draws no grip";
    }
}

// The program's bar: 288 x 9 on a tab page, so two small bars 2 pixels apart, dark grey
// in the normal look and lighter when the window is inactive or the bar disabled.
TEST(SmartSplitterGrip, TheProgramsGripIsTwoShortLinesThatTurnLighterWhenInactive) {
    GripWindow w(0, true, 20, 218, 288, 9);
    w.show();
    // The same conversion as for the large grips below settles which row 4.5 belongs to, so no
    // rounding is assumed here.
    const int cy = splitter::toInt32(9 / 2.0);
    const auto expectGrip = [&](double grey, const char* when) {
        const QImage shot = w.grab();
        // The lines lie one row above and one below cy, with cy itself left free. They are 11
        // pixels long, 139 to 149, centred on 288 / 2 = 144; the columns just outside must differ.
        for (int y : {cy - 1, cy + 1}) {
            for (int x = 139; x <= 149; ++x)
                EXPECT_EQ(shot.pixelColor(x, y), qt(HSV(0, 0, grey)))
                    << when << " " << x << "," << y;
            EXPECT_NE(shot.pixelColor(138, y), qt(HSV(0, 0, grey))) << when;
            EXPECT_NE(shot.pixelColor(150, y), qt(HSV(0, 0, grey))) << when;
        }
        EXPECT_NE(shot.pixelColor(144, cy), qt(HSV(0, 0, grey))) << when;
    };
    expectGrip(0.55, "active");

    // A second window takes the activation away. Its grey is checked only after the wait, since
    // activation arrives as an event.
    platform::Window other;
    other.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.widget()));
    expectGrip(0.70, "inactive window");

    // The first window is made active again before the bar is disabled, so that the lighter grey
    // can come from the disabling alone.
    w.window.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.widget()));
    w.bar->SetEnabled(false);
    expectGrip(0.70, "disabled");
}

// An outline drag shows the bar's outline from its first step until the release.
TEST(SmartSplitterGrip, OutlineWhileAnOutlineDragIsInProgressAndNothingWhenConcealed) {
    GripWindow w(0, true, 20, 218, 288, 9);
    w.bar->DisableLiveDrag = true;
    w.show();
    const QColor medium = qt(HSV(0, 0, 0.62));
    const QColor dark = qt(HSV(0, 0, 0.55));
    w.mouse(QEvent::MouseButtonPress, {164, 222}, Qt::LeftButton);
    // The press was 4 pixels below the bar's top, so moving to 202 puts the top at 198. The bar
    // itself moves during an outline drag too.
    w.mouse(QEvent::MouseMove, {164, 202}, Qt::LeftButton);
    ASSERT_EQ(w.bar->Top(), 198);
    QImage shot = w.grab();
    EXPECT_EQ(shot.pixelColor(0, 0), medium);
    // The last column and row of a 288 x 9 bar, the corner opposite 0, 0.
    EXPECT_EQ(shot.pixelColor(287, 8), medium);
    EXPECT_EQ(shot.pixelColor(144, 3), dark) << "the grip is drawn over it";

    w.mouse(QEvent::MouseButtonRelease, {164, 202}, Qt::NoButton);
    shot = w.grab();
    EXPECT_NE(shot.pixelColor(0, 0), medium) << "gone after the release";
    EXPECT_EQ(shot.pixelColor(144, 3), dark);

    // Set by hand to make the bar look as if a drag were in progress; otherwise the missing
    // outline would say nothing about concealment.
    w.bar->mouseDownTriggered = true;
    w.bar->setConceal(true);
    shot = w.grab();
    EXPECT_NE(shot.pixelColor(0, 0), medium) << "a concealed bar draws not even the outline";
    EXPECT_NE(shot.pixelColor(144, 3), dark);
}

// Large bars lie side by side across the bar: a light line with a medium one behind it
// and medium end caps.
TEST(SmartSplitterGrip, LargeBarsOnAVerticalBar) {
    GripWindow w(0, false, 100, 20, 13, 121);
    w.show();
    ASSERT_TRUE(w.bar->handleLarge);
    const QImage shot = w.grab();
    const int cx = splitter::toInt32(13 / 2.0);
    const int cy = splitter::toInt32(121 / 2.0);
    // The column of the first light line. With the medium lines to their left, the two bars fill
    // first - 1 to first and first + 2 to first + 3, which leaves one free column between them.
    const int first = cx + splitter::toInt32(-1.5);
    const QColor light = qt(HSV(0, 0, 0.75));
    const QColor medium = qt(HSV(0, 0, 0.62));
    for (int x : {first, first + 3}) {
        // A bar is 19 pixels long, from cy - 9 to cy + 9. The end caps replace the light line in
        // its first and last row, while the medium line runs the full length.
        for (int y = cy - 9; y <= cy + 9; ++y) {
            const bool cap = y == cy - 9 || y == cy + 9;
            EXPECT_EQ(shot.pixelColor(x, y), cap ? medium : light) << x << "," << y;
            EXPECT_EQ(shot.pixelColor(x - 1, y), medium) << x - 1 << "," << y;
        }
        EXPECT_NE(shot.pixelColor(x, cy - 10), light);
        EXPECT_NE(shot.pixelColor(x, cy + 10), light);
    }
}

// The large dimple on a metal window: its grey table read (column, row), corners left
// alone.
TEST(SmartSplitterGrip, LargeDimpleDrawsItsGreyTable) {
    // clang-format off
    const int levels[5][5] = {
        {-1, 49,   9,  48, -1},
        {48,  2,  22,  29, 56},
        {11, 37,  64,  75, 65},
        {57, 64, 100, 100, 83},
        {-1, 75,  96,  84, -1},
    };
    // clang-format on
    GripWindow w(9, false, 20, 60, 100, 9);
    w.show();
    ASSERT_TRUE(w.bar->handleDimple && w.bar->handleLarge);
    const QImage shot = w.grab();
    const int cx = splitter::toInt32(100 / 2.0);
    const int cy = splitter::toInt32(9 / 2.0);
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            const int level = levels[row - 1][column - 1];
            // Row and column count from 1, so subtracting 3 places the grid from -2 to +2 around
            // the centre.
            const QColor shown = shot.pixelColor(cx - 3 + column, cy - 3 + row);
            // A level of -1 marks a corner that is not painted, so it has to match the bare
            // background at the bar's own corner. The other levels are hundredths of full
            // brightness.
            if (level < 0)
                EXPECT_EQ(shown, shot.pixelColor(0, 0)) << "corner " << column << "," << row;
            else
                EXPECT_EQ(shown, qt(HSV(0, 0, level / 100.0))) << column << "," << row;
        }
    }

    GripWindow normal(0, false, 20, 60, 100, 9);
    // The automatic choice gives bars on this window, so the large dimple is asked for by number.
    // The tables are filled by this call, without the window being shown.
    normal.bar->setHandleType(4);
    // The first index is the column and the second the row: column 3 of row 4 holds 100 above, and
    // 1.00 times 1.1 gives 1.1 on this background.
    EXPECT_DOUBLE_EQ(normal.bar->dimplePixelValue[3][4], 1.1) << "100 on a normal background";
    // The disabled bar has greys of its own, 0.62 where the enabled table has 0.49, and they are
    // raised by the same factor.
    EXPECT_DOUBLE_EQ(normal.bar->dimplePixelValueDisabled[2][1], 0.62 * 1.1);
}

}  // namespace
