#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Buttons.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Panels.h"
#include "splitter/SmartSplitter.h"
#include "tests/splitter/SplitterWindow.h"

namespace {

using platform::RectControl;
using splitter::SmartSplitter;

// A horizontal bar at 218 (9 thick) with the limits 58 and 282 fixed, and `c` attached
// by the owner.
SmartSplitter& barWithLimits(SplitterWindow& w, RectControl& c) {
    SmartSplitter& bar = w.horizontalBar();
    bar.MinLimit = 58;
    bar.MaxLimit = 282;
    bar.Open = [&] { bar.attach(&c); };
    bar.position();
    return bar;
}

// A centred control sits midway between the bar and the limit on its side; half
// pixels drop toward zero.
TEST(SmartSplitterRelayout, CentredControlsSitMidwayOnTheirSide) {
    struct Case {
        int top;
        int height;
        int centredTop;
    };
    const std::vector<Case> cases = {
        {150, 21, 132},  // 58 + 4.5 + 80 - 10.5
        {150, 20, 132},  // 132.5
        {240, 21, 244},  // 227 + 27.5 - 10.5
        {240, 20, 244},  // 244.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + ", height " + std::to_string(c.height));
        SplitterWindow w;
        auto& button = w.add<platform::PushButton>("button", 20, c.top, 60, c.height);
        SmartSplitter& bar = barWithLimits(w, button);
        bar.setAttachedControlShouldCenter(&button, true);
        EXPECT_EQ(button.Top(), c.centredTop);
        EXPECT_EQ(button.Height(), c.height);
    }
}

// A control that neither moves nor resizes stays put while the bar moves over it, and
// hides once the bar covers more than two pixels of it (one beside a vertical bar).
TEST(SmartSplitterRelayout, ABarCoveringAStillControlHidesIt) {
    struct Case {
        bool vertical;
        int barAt;
        bool visible;
    };
    const std::vector<Case> cases = {
        {false, 198, true},   // covers 200 - 198 = 2 pixels
        {false, 197, false},  // 3
        {true, 179, true},    // 1
        {true, 178, false},   // 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vertical" : "horizontal") + " bar at " +
                     std::to_string(c.barAt));
        SplitterWindow w;
        SmartSplitter& bar = c.vertical ? w.verticalBar() : w.horizontalBar();
        // Behind the bar, its far edge at 200 (horizontal) or 180 (vertical).
        auto& still = c.vertical ? w.add<platform::PushButton>("still", 100, 60, 80, 20)
                                 : w.add<platform::PushButton>("still", 20, 180, 60, 20);
        bar.MinLimit = 10;
        bar.MaxLimit = 290;
        bar.Open = [&] { bar.attach(&still); };
        bar.setPosition(c.barAt);
        ASSERT_EQ(c.vertical ? bar.Left() : bar.Top(), c.barAt);
        EXPECT_EQ(still.Visible(), c.visible);
        EXPECT_EQ(still.Top(), c.vertical ? 60 : 180) << "it stays put";
    }
}

TEST(SmartSplitterRelayout, VisibilityFollowsSizeContainerAndTheOwnersWish) {
    SplitterWindow w;
    auto& list = w.add<platform::Listbox>("list", 20, 67, 288, 150);
    SmartSplitter& bar = w.horizontalBar();
    auto& field = w.add<platform::EditField>("field", 20, 229, 288, 53);
    field.SetMultiLine(true);
    auto& group = w.add<platform::GroupBox>("group", 320, 229, 70, 60);
    auto& inGroup = w.add<platform::PushButton>("inGroup", 330, 240, 50, 20, &group);
    bar.position();
    bar.attach(&inGroup);
    bar.setAttachedControlMinSizeVisible(&field, 0);
    bar.setMaxLimitOffset(0);

    bar.setPosition(218 + 53);  // the field shrinks to 0
    EXPECT_EQ(field.Height(), 0);
    EXPECT_FALSE(field.Visible()) << "a size of 0 hides even with a minimum of 0";
    EXPECT_EQ(inGroup.Top(), 293);
    EXPECT_FALSE(inGroup.Visible()) << "moved out of its group";

    bar.setPosition(218);
    EXPECT_TRUE(field.Visible());
    EXPECT_TRUE(inGroup.Visible()) << "back inside and large enough";

    bar.setAttachedControlNormallyVisible(&list, false);
    bar.setPosition(58);
    bar.setPosition(218);
    EXPECT_EQ(list.Height(), 150);
    EXPECT_FALSE(list.Visible()) << "the owner keeps it hidden";
}

// Attached splitters are never hidden by their container, and those parallel to the
// bar re-apply their own position after each move of it, unless the move was itself a
// re-application.
TEST(SmartSplitterRelayout, ParallelSplittersFollowOnlyARealMove) {
    SplitterWindow w;
    SmartSplitter& bar = w.horizontalBar();
    auto& group = w.add<platform::GroupBox>("group", 0, 229, 400, 40);
    auto& parallel = w.add<SmartSplitter>("parallel", 20, 250, 288, 9, &group);
    auto& across = w.add<SmartSplitter>("across", 150, 240, 9, 50, &group);
    int parallelMoves = 0;
    int acrossMoves = 0;
    parallel.Moved = [&](std::int32_t) { ++parallelMoves; };
    across.Moved = [&](std::int32_t) { ++acrossMoves; };
    bar.Open = [&] {
        bar.attach(&parallel);
        bar.attach(&across);
    };
    for (SmartSplitter* s : {&bar, &parallel, &across})
        s->position();  // as the window's Open would
    ASSERT_EQ(bar.attachedControlShouldResize, (std::vector<bool>{false, true}));

    bar.setPosition(218 + 30);
    EXPECT_EQ(parallel.Top(), 280);
    EXPECT_TRUE(parallel.Visible()) << "below its group's bottom, still shown";
    EXPECT_EQ(parallelMoves, 1);
    EXPECT_EQ(acrossMoves, 0);

    bar.behave();
    EXPECT_EQ(parallelMoves, 1);
}

}  // namespace
