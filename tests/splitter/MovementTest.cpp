/*
 * Checks where the bar ends up after a request, and which proportion, limit flags and Moved
 * reports follow from it. A requested move meets the min side first and then the max side; either
 * may snap the bar to its limit or stop it at its offset. The first test fixes the limits as
 * numbers, while TwoControls takes them from the list and the field: 58 and 282, a span of 224.
 * TwoControls initialises the bar in its constructor, so its tests start with the bar at 218 and
 * no Moved recorded.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "splitter/SmartSplitter.h"
#include "tests/splitter/SplitterWindow.h"

namespace {

using splitter::SmartSplitter;

// A horizontal bar at 218 with fixed limits and zones and nothing attached, asked to
// go to one position: where it ends and whether it snapped.
TEST(SmartSplitterMovement, ZonesStopOrSnapAndTheLimitsHold) {
    struct Case {
        const char* what;
        int minLimit, maxLimit, minOffset, maxOffset;
        bool stopAtMin, stopAtMax;
        int request;
        int top;
        bool atMin, atMax;
    };
    // Offsets of 30 put the half-way points at 58 + 15 = 73 and 282 - 15 = 267. Half of 31 is not
    // cut to 15: 73 still snaps, and 74 goes to 58 + 31 = 89. Between 58 and 100, a request for 80
    // is first stopped at 88, which is past 100 - 15 = 85, so the max side snaps it to 100. With
    // the limits 100 and 80, a request for 90 is raised to 100 and then lowered to 80, which sets
    // both flags.
    const std::vector<Case> cases = {
        {"below the min half-way point snaps", 58, 282, 30, 30, false, false, 72, 58, true, false},
        {"at the min half-way point stops", 58, 282, 30, 30, false, false, 73, 88, false, false},
        {"in the free range goes where asked", 58, 282, 30, 30, false, false, 150, 150, false,
         false},
        {"at the max half-way point stops", 58, 282, 30, 30, false, false, 267, 252, false, false},
        {"above the max half-way point snaps", 58, 282, 30, 30, false, false, 268, 282, false,
         true},
        {"odd offset: 15 above snaps", 58, 282, 31, 30, false, false, 73, 58, true, false},
        {"odd offset: 16 above stops 31 above", 58, 282, 31, 30, false, false, 74, 89, false,
         false},
        {"stop at the min offset", 58, 282, 30, 30, true, false, 58, 88, false, false},
        {"stop at the max offset", 58, 282, 30, 30, false, true, 280, 252, false, false},
        {"far below the min limit", 58, 282, 30, 30, false, false, -2000000000, 58, true, false},
        {"far above the max limit", 58, 282, 30, 30, false, false, 2000000000, 282, false, true},
        {"overlapping zones: the max side sees the min side's stop", 58, 100, 30, 30, false, false,
         80, 100, false, true},
        {"overlapping zones: both sides snap", 58, 70, 30, 30, false, false, 60, 70, true, true},
        {"min limit above the max limit: the max limit wins", 100, 80, 0, 0, false, false, 90, 80,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitterWindow w;
        SmartSplitter& bar = w.horizontalBar();
        // Set before moveDistance(), the first public call, so that initialising finds limits
        // other than 9999 and keeps them.
        bar.MinLimit = c.minLimit;
        bar.MaxLimit = c.maxLimit;
        bar.MinLimitOffset = c.minOffset;
        bar.MaxLimitOffset = c.maxOffset;
        bar.StopAtMinOffset = c.stopAtMin;
        bar.StopAtMaxOffset = c.stopAtMax;
        // moveDistance() takes a distance, so the bar's start at 218 is subtracted, in 64 bits;
        // the extreme requests still fit the narrower type, the lowest as -2000000218.
        bar.moveDistance(static_cast<std::int32_t>(c.request - 218LL), false);
        EXPECT_EQ(bar.Top(), c.top);
        EXPECT_EQ(bar.atMinLimit, c.atMin);
        EXPECT_EQ(bar.atMaxLimit, c.atMax);
    }
}

// The layout of the program's window, where the limits come from the two controls.
struct TwoControls : SplitterWindow {
    platform::Listbox& list = add<platform::Listbox>("list", 20, 67, 288, 150);
    SmartSplitter& bar = horizontalBar();
    // Multi-line is set here, before the constructor body initialises the bar, because a
    // horizontal bar does not resize a plain single-line field.
    platform::EditField& field = [this]() -> platform::EditField& {
        auto& f = add<platform::EditField>("field", 20, 229, 288, 53);
        f.SetMultiLine(true);
        return f;
    }();
    std::vector<std::int32_t> moved;

    TwoControls() {
        bar.Moved = [this](std::int32_t d) { moved.push_back(d); };
        bar.position();
    }
};

TEST(SmartSplitterMovement, MovingByNothingOnlyRecomputesTheProportion) {
    TwoControls w;
    // A stale value, to show that a move by 0 replaces it with (218 - 58) / (282 - 58).
    w.bar.proportionValue = 0.25;
    w.bar.moveDistance(0, false);
    EXPECT_DOUBLE_EQ(w.bar.proportion(), 160.0 / 224);
    EXPECT_TRUE(w.moved.empty());

    w.bar.behave();
    EXPECT_EQ(w.moved, std::vector<std::int32_t>{0}) << "re-applying a position always reports";
}

TEST(SmartSplitterMovement, ASnappedBarFollowsItsLimitUntilAProportionIsSet) {
    TwoControls w;
    // 270 lies past the half-way point at 267, so the bar snaps to 282.
    w.bar.setPosition(270);
    ASSERT_TRUE(w.bar.atMaxLimit);
    ASSERT_EQ(w.bar.Top(), 282);
    w.field.SetHeight(w.field.Height() + 18);  // its far edge is now at 300
    w.bar.behave();
    EXPECT_EQ(w.bar.Top(), 300);
    EXPECT_TRUE(w.bar.atMaxLimit);

    w.bar.setProportion(0.5);
    EXPECT_EQ(w.bar.Top(), 58 + (300 - 58) / 2);
    EXPECT_FALSE(w.bar.atMaxLimit);
    EXPECT_DOUBLE_EQ(w.bar.proportion(), 0.5);

    w.bar.setProportion(2.0);
    EXPECT_EQ(w.bar.Top(), 300);
    EXPECT_TRUE(w.bar.atMaxLimit);
    EXPECT_DOUBLE_EQ(w.bar.proportion(), 1.0);
}

TEST(SmartSplitterMovement, ProportionsTakeAnyNumberAndWholeNumbersConvertExactly) {
    TwoControls w;
    w.bar.setProportion(std::int32_t{0});
    EXPECT_EQ(w.bar.Top(), 58);
    w.bar.setProportion(0.75f);
    EXPECT_EQ(w.bar.Top(), 58 + 168);
    // A proportion that is no number leaves the bar where it is, and a finite proportion.
    w.bar.setProportion(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(w.bar.Top(), 226);
    EXPECT_DOUBLE_EQ(w.bar.proportion(), 168.0 / 224);
    w.bar.setProportion(std::numeric_limits<double>::infinity());
    EXPECT_EQ(w.bar.Top(), 282);
}

// With warnings on, a whole number other than 0 or 1 is refused as a proportion.
TEST(SmartSplitterMovement, AWholeNumberProportionMayBeRefusedWithAMessage) {
    TwoControls w;
    platform::ScriptedDialogService dialogs;
    // Set after the fixture has initialised the bar, which would reset it to false.
    w.bar.showWarningsDialogs = true;
    w.bar.setProportion(std::int32_t{2});
    EXPECT_EQ(w.bar.Top(), 218);
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{
                  "The value type passed to the SmartSplitter 'bar' method 'setProportion' is not "
                  "a single or double.\n\nProportion must be referenced as a single or double - "
                  "double is preferred as that is how it is referenced internally."});
    w.bar.setProportion(std::int32_t{1});
    EXPECT_EQ(w.bar.Top(), 282);
    EXPECT_EQ(dialogs.texts().size(), 1u);
}

TEST(SmartSplitterMovement, TheLimitSettersKeepWhatTheyAreGiven) {
    TwoControls w;
    w.bar.setMinLimit(9999);
    EXPECT_EQ(w.bar.minAttachedControl, nullptr);
    // With no control on the min side, the limit is derived as the window's edge, 0.
    w.bar.setPosition(-50);
    EXPECT_EQ(w.bar.MinLimit, 0) << "9999 means a limit still to be derived";
    EXPECT_EQ(w.bar.Top(), 0);

    w.bar.setMaxLimitOffset(-5);
    EXPECT_EQ(w.bar.MaxLimitOffset, 0);
    platform::Listbox& early = w.add<platform::Listbox>("early", 20, 10, 288, 20);
    w.bar.setMinLimit(58);
    // Given a control, the setter may store a negative offset, here -28, whereas the plain number
    // -5 above ended as 0.
    w.bar.setMinLimitOffset(early);
    EXPECT_EQ(w.bar.MinLimitOffset, 30 - 58) << "a control ending before the limit";
    w.bar.setMaxLimitOffset(w.field);
    EXPECT_EQ(w.bar.MaxLimitOffset, 282 - w.field.Top() + 9) << "its far side on the field's top";
}

TEST(SmartSplitterMovement, WithoutAMaxControlTheMaxLimitFollowsTheWindow) {
    TwoControls w;
    // The number lets go of the max control but does not last: behave() replaces 300 with the
    // window's new height.
    w.bar.setMaxLimit(300);
    EXPECT_EQ(w.bar.maxAttachedControl, nullptr);
    w.window.SetSize(400, 320);
    w.bar.behave();
    EXPECT_EQ(w.bar.MaxLimit, 320);
}

// A bar locked to the window's right edge goes back to its distance from that edge.
TEST(SmartSplitterMovement, ResetPositionKeepsTheDistanceToALockedEdge) {
    for (const bool lockedRight : {false, true}) {
        SCOPED_TRACE(lockedRight ? "locked right" : "not locked");
        SplitterWindow w;
        w.add<platform::Listbox>("left", 20, 50, 178, 200);
        SmartSplitter& bar = w.verticalBar();
        w.add<platform::Listbox>("right", 211, 50, 170, 200);
        bar.SetLocks(false, false, lockedRight, false);
        // Moves the bar off its starting place, to which resetPosition() returns it: 200, or with
        // the lock 450 - (400 - 200) = 250.
        bar.setPosition(150);
        w.window.SetSize(450, 300);
        bar.resetPosition();
        EXPECT_EQ(bar.Left(), lockedRight ? 250 : 200);
    }
}

// In outline-drag mode only the bar moves while the mouse is down; the controls follow,
// and Moved is raised, at the release.
TEST(SmartSplitterMovement, AnOutlineDragMovesTheControlsAtTheRelease) {
    TwoControls w;
    w.bar.DisableLiveDrag = true;
    ASSERT_TRUE(w.bar.Event_MouseDown(100, 4));
    w.bar.Event_MouseDrag(100, 4 - 50);
    EXPECT_EQ(w.bar.Top(), 168);
    EXPECT_EQ(w.list.Height(), 150);
    EXPECT_TRUE(w.moved.empty());
    // The bar has already moved under the pointer, so the release is at 4 again. The list now
    // shrinks from 150 to 100 and the field goes from 229 to 179.
    w.bar.Event_MouseUp(100, 4);
    EXPECT_EQ(w.list.Height(), 100);
    EXPECT_EQ(w.field.Top(), 179);
    EXPECT_EQ(w.moved, std::vector<std::int32_t>{-50});

    w.bar.setPosition(218);
    EXPECT_EQ(w.list.Height(), 150) << "setPosition relays the controls itself";
    // Still the one entry from the drag: with live dragging off, this setPosition() call raises no
    // Moved.
    EXPECT_EQ(w.moved, std::vector<std::int32_t>{-50});
}

}  // namespace
