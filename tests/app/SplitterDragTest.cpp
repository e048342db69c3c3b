#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include "app/App.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Panels.h"
#include "splitter/SmartSplitter.h"
#include "tests/app/AppTesting.h"

namespace {

using platform::RectControl;

// The splitter of the "Patches" tab, dragged with the mouse through the window's own
// event path: presses, moves and releases go to the top-level window, and Qt hands
// them to the widget under the mouse and, while the button is held, to the bar.
class SplitterDragTest : public testing::Test {
protected:
    SplitterDragTest() {
        window.TabPanel1->SetValue(quarvelt::main::PatchesPage);
        window.widget()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.widget()));
    }

    splitter::SmartSplitter& bar() const { return *window.smart_splitter; }

    // A point in window coordinates, in the top-level window's own (below the menu bar).
    QPoint onScreen(int x, int y) const {
        return window.ContentWidget()->mapTo(window.widget(), QPoint(x, y));
    }
    QWindow* handle() const { return window.widget()->windowHandle(); }

    // Grabs the bar 4 pixels below its top and asks for each position in turn, one
    // mouse move each; `afterEachMove` runs after every move, before the release.
    template <class Check>
    void drag(const std::vector<int>& requests, Check afterEachMove) {
        const int x = bar().Left() + 144;
        QTest::mousePress(handle(), Qt::LeftButton, {}, onScreen(x, bar().Top() + grabbedAt));
        for (int request : requests) {
            QTest::mouseMove(handle(), onScreen(x, request + grabbedAt));
            afterEachMove(request);
        }
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, onScreen(x, requests.back() + grabbedAt));
    }

    static constexpr int grabbedAt = 4;
    quarvelt::App app;
    RecordingMain window;
};

// A control's place and whether it shows, both as the control has it and on screen.
std::string shape(const RectControl& c) {
    const bool shown = c.Visible();
    EXPECT_EQ(c.widget()->isVisible(), shown) << c.Name() << ": the screen agrees";
    return std::to_string(c.Left()) + ", " + std::to_string(c.Top()) + ", " +
           std::to_string(c.Width()) + " x " + std::to_string(c.Height()) +
           (shown ? ", visible" : ", hidden");
}

std::string snapped(const splitter::SmartSplitter& s) {
    return s.atMinLimit ? "at min" : s.atMaxLimit ? "at max" : "none";
}

TEST_F(SplitterDragTest, OpensWithThePatchListAndDescriptionAttached) {
    ASSERT_EQ(bar().attachedControl,
              (std::vector<RectControl*>{window.patch_list, window.patch_descript}));
    EXPECT_EQ(bar().attachedControlBehind, (std::vector<bool>{true, false}));
    EXPECT_EQ(bar().attachedControlShouldMove, (std::vector<bool>{false, true}));
    EXPECT_EQ(bar().attachedControlShouldResize, (std::vector<bool>{true, true}));
    EXPECT_EQ(bar().attachedControlMinSizeVisible, (std::vector<std::int32_t>{20, 2}));
    EXPECT_EQ(bar().attachedControlSize, (std::vector<std::int32_t>{150, 53}));
    EXPECT_EQ(bar().minAttachedControl, window.patch_list);
    EXPECT_EQ(bar().maxAttachedControl, window.patch_descript);
    EXPECT_EQ(bar().MinLimit, 58);
    EXPECT_EQ(bar().MaxLimit, 282);
    EXPECT_EQ(bar().MinLimitOffset, 30);
    EXPECT_EQ(bar().MaxLimitOffset, 30);
    EXPECT_FALSE(bar().isVertical);
    EXPECT_DOUBLE_EQ(bar().proportion(), 160.0 / 224.0);
    EXPECT_EQ(bar().MouseCursor(), platform::MouseCursor::SplitterNorthSouth);
    EXPECT_EQ(bar().widget()->cursor().shape(), Qt::SplitVCursor);
}

// Where a request leaves the bar and both controls.
struct Outcome {
    int top;
    const char* snapped;
    std::string list;
    std::string description;
    double proportion;
};

// One line of the table: the tops the mouse asks for in turn, within one range, and
// what each of them gives.
struct DragLine {
    std::vector<int> requests;
    std::function<Outcome(int)> outcome;
};

Outcome fixed(Outcome outcome) {
    return outcome;
}

TEST_F(SplitterDragTest, DraggingTheBarSharesTheSpaceOutAsTheTableSays) {
    const std::vector<DragLine> table = {
        {{72, 40, 10},
         [](int) {
             return fixed(
                 {58, "at min", "20, 67, 288 x -10, hidden", "20, 69, 288 x 213, visible", 0.0});
         }},
        {{73, 80, 87},
         [](int) {
             return fixed({88, "none", "20, 67, 288 x 20, visible", "20, 99, 288 x 183, visible",
                           30.0 / 224});
         }},
        {{88, 150, 218, 252},
         [](int t) {
             const int d = t - 218;
             return fixed({t, "none", "20, 67, 288 x " + std::to_string(150 + d) + ", visible",
                           "20, " + std::to_string(229 + d) + ", 288 x " + std::to_string(53 - d) +
                               ", visible",
                           (t - 58) / 224.0});
         }},
        {{253, 260, 267},
         [](int) {
             return fixed({252, "none", "20, 67, 288 x 184, visible", "20, 263, 288 x 19, visible",
                           194.0 / 224});
         }},
        {{268, 282, 295},
         [](int) {
             return fixed(
                 {282, "at max", "20, 67, 288 x 214, visible", "20, 293, 288 x -11, hidden", 1.0});
         }},
    };
    for (const DragLine& line : table) {
        drag(line.requests, [&](int request) {
            SCOPED_TRACE("request " + std::to_string(request));
            const Outcome want = line.outcome(request);
            EXPECT_EQ(bar().Top(), want.top);
            EXPECT_EQ(snapped(bar()), want.snapped);
            EXPECT_EQ(shape(*window.patch_list), want.list);
            EXPECT_EQ(shape(*window.patch_descript), want.description);
            EXPECT_DOUBLE_EQ(bar().proportion(), want.proportion);
        });
        EXPECT_FALSE(bar().mouseDownTriggered) << "released";
    }
}

TEST_F(SplitterDragTest, DraggingBackGivesBothControlsTheirFirstPlaceAgain) {
    drag({40}, [](int) {});
    ASSERT_FALSE(window.patch_list->Visible());
    drag({295}, [](int) {});
    ASSERT_FALSE(window.patch_descript->Visible());
    drag({218}, [](int) {});
    EXPECT_EQ(shape(*window.patch_list), "20, 67, 288 x 150, visible");
    EXPECT_EQ(shape(*window.patch_descript), "20, 229, 288 x 53, visible");
    EXPECT_DOUBLE_EQ(bar().proportion(), 160.0 / 224.0);
    EXPECT_EQ(bar().MinLimit, 58) << "the limits stay where the controls put them";
    EXPECT_EQ(bar().MaxLimit, 282);
}

}  // namespace
