/*
 * Checks when the splitter sets itself up and how it passes events on. Initialising runs the Open
 * handler first; the bar then attaches its neighbours if the handler attached none, and derives
 * its limits. Later calls leave that state alone, so the tests set fields and handlers before the
 * first call and compare the state after it. Other tests drive the Event_ methods directly to
 * follow the order of the handlers, the cursor and the refusal of drags.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Buttons.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "splitter/SmartSplitter.h"
#include "tests/splitter/SplitterWindow.h"

namespace {

using platform::MouseCursor;
using splitter::SmartSplitter;

TEST(SmartSplitterLifecycle, TheShapeGivesTheOrientationUnlessSwapped) {
    struct Case {
        int width, height;
        bool swap;
        bool vertical;
    };
    // A bar counts as vertical only if it is taller than wide, so 20 x 20 is horizontal; the swap
    // then turns the result round, which makes the same square vertical.
    const std::vector<Case> cases = {
        {288, 9, false, false}, {9, 288, false, true}, {20, 20, false, false},
        {288, 9, true, true},   {20, 20, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                     (c.swap ? ", swapped" : ""));
        SplitterWindow w;
        auto& bar = w.add<SmartSplitter>("bar", 100, 100, c.width, c.height);
        bar.SwapOrientation = c.swap;
        bar.position();
        EXPECT_EQ(bar.isVertical, c.vertical);
        EXPECT_EQ(bar.MouseCursor(),
                  c.vertical ? MouseCursor::SplitterEastWest : MouseCursor::SplitterNorthSouth);
    }
}

// The window of the program in small: a list above the bar, a text field below.
struct Neighbours : SplitterWindow {
    // Members are built in this order, from top to bottom: the list ends at 217, the bar covers
    // 218 to 227 and the field runs from 229 to 282. The gaps of 1 and 2 pixels are small enough
    // for the bar to attach both by itself.
    platform::Listbox& list = add<platform::Listbox>("list", 20, 67, 288, 150);
    SmartSplitter& bar = horizontalBar();
    platform::EditField& field = add<platform::EditField>("field", 20, 229, 288, 53);
};

TEST(SmartSplitterLifecycle, OpenLetsTheOwnerAttachBeforeTheBarLooksAround) {
    Neighbours w;
    // Starts at a value other than 9999, so the check below also proves that the handler ran.
    std::int32_t minLimitDuringOpen = 0;
    w.bar.Open = [&] {
        minLimitDuringOpen = w.bar.MinLimit;
        w.bar.attach(&w.field);
    };
    w.bar.Event_Open();
    EXPECT_EQ(minLimitDuringOpen, 9999) << "not derived yet";
    EXPECT_EQ(w.bar.attachedControl, std::vector<platform::RectControl*>{&w.field});

    Neighbours quiet;
    quiet.bar.Open = [] {};
    quiet.bar.Event_Open();
    EXPECT_EQ(quiet.bar.attachedControl,
              (std::vector<platform::RectControl*>{&quiet.list, &quiet.field}));
    // The list's top at 67 less the bar's thickness of 9.
    EXPECT_EQ(quiet.bar.MinLimit, 58);
}

TEST(SmartSplitterLifecycle, InitialisesOnceWithTheDesignValuesOfThatMoment) {
    Neighbours w;
    w.bar.MinLimitOffset = -4;  // set, and raised to 0
    w.bar.showWarningsDialogs = true;
    w.bar.doNotAttachEmbeddedControls = true;
    w.bar.position();
    EXPECT_TRUE(w.bar.minLimitOffsetPropSet);
    EXPECT_EQ(w.bar.MinLimitOffset, 0) << "attaching does not widen a set offset";
    EXPECT_EQ(w.bar.MaxLimitOffset, 30);
    // Initialising switches both flags off, so a value set before it does not last.
    EXPECT_FALSE(w.bar.showWarningsDialogs);
    EXPECT_FALSE(w.bar.doNotAttachEmbeddedControls);

    // Puts state in place that a second initialisation could undo, by deriving 58 or attaching the
    // field again.
    w.bar.setMinLimit(70);
    w.bar.unAttach(&w.field, true);
    w.bar.Event_Open();
    w.bar.behave();
    EXPECT_EQ(w.bar.MinLimit, 70);
    EXPECT_EQ(w.bar.attachedControl, std::vector<platform::RectControl*>{&w.list});
}

// Every event reaches the owner after the splitter's own work, with its arguments.
TEST(SmartSplitterLifecycle, RaisesItsEventsAfterItsOwnWork) {
    Neighbours w;
    std::vector<std::string> events;
    const auto note = [&](std::string what) { events.push_back(std::move(what)); };
    SmartSplitter& bar = w.bar;
    bar.Open = [&] { note("Open"); };
    bar.MouseEnter = [&] {
        note(bar.MouseCursor() == MouseCursor::SplitterNorthSouth ? "MouseEnter, cursor set"
                                                                  : "MouseEnter");
    };
    bar.MouseDown = [&](int x, int y) {
        note("MouseDown " + std::to_string(x) + ", " + std::to_string(y));
        return false;  // not used
    };
    bar.Moved = [&](std::int32_t d) { note("Moved " + std::to_string(d)); };
    bar.MouseDrag = [&](int x, int y) {
        note("MouseDrag " + std::to_string(x) + ", " + std::to_string(y) + ", bar at " +
             std::to_string(bar.Top()));
    };
    bar.MouseUp = [&](int x, int y) {
        note("MouseUp " + std::to_string(x) + ", " + std::to_string(y) +
             (bar.mouseDownTriggered ? "" : ", drag over"));
    };
    bar.Paint = [&](platform::Graphics& g) {
        note(&g == &bar.Graphics() ? "Paint, own graphics" : "Paint");
    };
    bar.Close = [&] {
        note(bar.attachedControl.empty() && !bar.debugCanvas ? "Close, all let go" : "Close");
    };

    bar.Event_Open();
    bar.Event_MouseEnter();
    // True although the handler returns false: the bar's own answer counts.
    EXPECT_TRUE(bar.Event_MouseDown(100, 4));
    bar.Event_MouseDrag(100, 14);
    // Coordinates are relative to the bar, which has followed the pointer by 10, so the release is
    // at 4 again and adds no second Moved.
    bar.Event_MouseUp(100, 4);
    bar.Event_Paint(bar.Graphics());
    bar.Event_Close();
    EXPECT_EQ(events, (std::vector<std::string>{
                          "Open", "MouseEnter, cursor set", "MouseDown 100, 4", "Moved 10",
                          "MouseDrag 100, 14, bar at 228", "MouseUp 100, 4, drag over",
                          "Paint, own graphics", "Close, all let go"}));
}

TEST(SmartSplitterLifecycle, AConcealedBarRefusesDragsAndShowsTheDefaultCursorNextTime) {
    Neighbours w;
    int downs = 0;
    // Would return true if called, so the false result and the zero count below show that the
    // press stops before the handler.
    w.bar.MouseDown = [&](int, int) { return ++downs > 0; };
    w.bar.setConceal(true);
    EXPECT_EQ(w.bar.MouseCursor(), MouseCursor::SplitterNorthSouth) << "until the mouse enters";
    w.bar.Event_MouseEnter();
    EXPECT_EQ(w.bar.MouseCursor(), MouseCursor::Default);
    EXPECT_FALSE(w.bar.Event_MouseDown(100, 4));
    EXPECT_EQ(downs, 0);
    EXPECT_FALSE(w.bar.mouseDownTriggered);

    // Lifts the concealment first, so that only the disabled state can explain the default cursor.
    w.bar.setConceal(false);
    w.bar.SetEnabled(false);
    w.bar.Event_MouseEnter();
    EXPECT_EQ(w.bar.MouseCursor(), MouseCursor::Default) << "disabled";
    w.bar.SetEnabled(true);
    w.bar.Event_MouseEnter();
    EXPECT_EQ(w.bar.MouseCursor(), MouseCursor::SplitterNorthSouth);
}

// The owner may name bounding controls that leave no span for a proportion; the
// proportion then stays what it was instead of becoming no number.
TEST(SmartSplitterLifecycle, AZeroProportionSpanKeepsTheProportionFinite) {
    Neighbours w;
    auto& ceiling = w.add<platform::PushButton>("ceiling", 20, 0, 60, 58);
    // Done in Open, before the limits are derived. The list gives 67 - 9 = 58 as the lower end and
    // the ceiling gives 58 as the upper one.
    w.bar.Open = [&] {
        w.bar.attach(&w.list);
        w.bar.setMaxAttachedControl(&ceiling, false);  // far edge 58 = 67 - 9
    };
    w.bar.position();
    ASSERT_EQ(w.bar.proportionMin, w.bar.proportionMax);
    EXPECT_EQ(w.bar.proportion(), 0.0);
    w.bar.setProportion(0.5);
    // Dividing by the span of 0 would give infinity or no number; isfinite rejects both.
    EXPECT_TRUE(std::isfinite(w.bar.proportion()));
    EXPECT_EQ(w.bar.Top(), 58);
}

}  // namespace
