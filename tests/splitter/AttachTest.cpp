/*
 * Checks which controls a SmartSplitter takes along and what it records about them, both when it
 * finds neighbours by itself and when its owner calls attach. A test builds a SplitterWindow,
 * places controls around the bar and usually calls position(), which makes the bar look for
 * touching neighbours, so a control to be found has to exist before that call. Results are read
 * from parallel vectors: one index in attachedControl, attachedControlBehind,
 * attachedControlShouldMove and their siblings describes one control, in order of attachment.
 * Warnings land in a ScriptedDialogService, whose texts are compared whole.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ContainerControl.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Panels.h"
#include "splitter/SmartSplitter.h"
#include "tests/splitter/SplitterWindow.h"

namespace {

using platform::RectControl;
using splitter::SmartSplitter;

// Gives the names in attachment order, so that a failed comparison prints readable text; a null
// entry becomes "none" instead of being dereferenced.
std::vector<std::string> names(const std::vector<RectControl*>& controls) {
    std::vector<std::string> result;
    for (const RectControl* c : controls)
        result.push_back(c ? c->Name() : "none");
    return result;
}

// The bar of the program's window, 20 to 308 along and 218 to 227 across, and one
// control placed around it: does the bar attach it by itself, and on which side?
TEST(SmartSplitterAttach, TouchingWithinFivePixelsAndOverlappingAlongAttaches) {
    struct Case {
        const char* where;
        int left, top, width, height;
        bool attached;
        bool behind;
    };
    // Controls behind the bar are measured against 218, those in front against 227. A distance of
    // 4 counts in either direction: a bottom edge at 214 or 222 attaches, one at 213 or 223 is 5
    // away and does not. Along the bar the same slack of 4 applies at both ends, 20 and 308, so a
    // control beginning at 312 attaches and one beginning at 313 does not.
    const std::vector<Case> cases = {
        {"bottom edge at 214, 4 above the bar", 20, 164, 288, 50, true, true},
        {"bottom edge at 213, 5 above", 20, 163, 288, 50, false, false},
        {"bottom edge at 222, into the bar", 20, 172, 288, 50, true, true},
        {"bottom edge at 223", 20, 173, 288, 50, false, false},
        {"top edge at 222, into the bar", 20, 222, 288, 50, false, false},
        {"top edge at 223", 20, 223, 288, 50, true, false},
        {"top edge at 231, 4 below", 20, 231, 288, 50, true, false},
        {"top edge at 232, 5 below", 20, 232, 288, 50, false, false},
        {"beginning at 312, 4 past the bar's end", 312, 229, 50, 20, true, false},
        {"beginning at 313", 313, 229, 50, 20, false, false},
        {"ending at 16, 4 before the bar's start", -34, 229, 50, 20, true, false},
        {"ending at 15", -35, 229, 50, 20, false, false},
        {"enclosing the bar along its length", 0, 229, 400, 20, true, false},
        {"lying within the bar's span", 100, 229, 50, 20, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SplitterWindow w;
        SmartSplitter& bar = w.horizontalBar();
        w.add<platform::PushButton>("neighbour", c.left, c.top, c.width, c.height);
        // The search runs on its own here, without position(). The neighbour has to be in the
        // window by now, or there would be nothing to find.
        bar.attachNearbyControls();
        EXPECT_EQ(names(bar.attachedControl),
                  c.attached ? std::vector<std::string>{"neighbour"} : std::vector<std::string>{});
        // With nothing attached the vectors are empty and index 0 does not exist.
        if (c.attached) {
            EXPECT_EQ(bar.attachedControlBehind[0], c.behind);
        }
    }
}

// Only the bar's own container and page count; the owner may still attach the others.
TEST(SmartSplitterAttach, NeighboursElsewhereAreLeftToTheOwner) {
    SplitterWindow w;
    auto& tabs = w.add<platform::TabPanel>("tabs", 0, 0, 400, 300);
    tabs.AppendTab("one");
    tabs.AppendTab("two");
    auto& group = w.add<platform::GroupBox>("group", 0, 229, 400, 60);
    // The bar sits on page 1 of the tab panel, so a neighbour has to share both that panel and
    // that page to be picked up.
    SmartSplitter& bar = w.horizontalBar(&tabs, 1);
    // This button ends at 198 + 20 = 218, right at the bar, and the next two begin 2 and 3 pixels
    // past 227. By distance alone all three would be attached; page and container decide.
    auto& samePage = w.add<platform::PushButton>("samePage", 20, 198, 288, 20, &tabs, 1);
    auto& otherPage = w.add<platform::PushButton>("otherPage", 20, 229, 288, 20, &tabs, 0);
    auto& otherContainer = w.add<platform::PushButton>("inGroup", 20, 230, 288, 20, &group);
    bar.position();
    EXPECT_EQ(names(bar.attachedControl), std::vector<std::string>{"samePage"});

    // An explicit attach() applies neither the page nor the container condition and appends in
    // call order.
    bar.attach(&otherPage);
    bar.attach(&otherContainer);
    EXPECT_EQ(names(bar.attachedControl),
              (std::vector<std::string>{"samePage", "otherPage", "inGroup"}));
    (void)samePage;
}

// An embedded panel beside a vertical bar on the window, with a button on its left edge
// that touches the bar too: the button sits in the panel, not on the window, so it is
// not attached beside it and moves once, with its panel.
TEST(SmartSplitterAttach, AControlOnAnEmbeddedPanelMovesWithThePanelAlone) {
    struct Panel : platform::ContainerControl {
        // Default member initialisers run after the base class is built, so *this can already
        // serve as the button's parent.
        platform::PushButton* button = new platform::PushButton(*this, "inner");
        Panel() : ContainerControl("panel") {
            SetBounds(0, 0, 170, 200);
            // These bounds are relative to the panel. Once it is embedded at 211 the button
            // reports 211 as well, in window coordinates.
            button->SetBounds(0, 10, 80, 20);
        }
    };
    SplitterWindow w;
    w.add<platform::Listbox>("list", 20, 50, 178, 200);
    SmartSplitter& bar = w.verticalBar();
    // Declared after w and therefore destroyed before the window it is embedded in.
    Panel panel;
    panel.EmbedWithin(w.window, 211, 50);
    ASSERT_EQ(panel.button->Left(), 211);
    bar.position();
    EXPECT_EQ(names(bar.attachedControl), (std::vector<std::string>{"list", "panel"}));

    // The bar goes 20 to the right, from 200 to 220, which takes the panel from 211 to 231 and the
    // button with it. Had the button been attached too, a second shift of 20 would leave it at
    // 251.
    bar.setPosition(220);
    EXPECT_EQ(panel.Left(), 231);
    EXPECT_EQ(panel.button->Left(), 231);
}

TEST(SmartSplitterAttach, RefusesNothingItselfALineAndASecondAttach) {
    SplitterWindow w;
    SmartSplitter& bar = w.horizontalBar();
    // Its lower edge is 200 + 18 = 218 and touches the bar exactly, so its kind alone keeps it
    // out. The button ends at 40, too far away to be found by position().
    auto& line = w.add<platform::Line>("line", 20, 200, 288, 18);
    auto& button = w.add<platform::PushButton>("button", 20, 20, 60, 20);
    bar.position();
    ASSERT_TRUE(bar.attachedControl.empty()) << "a line is never attached";

    platform::ScriptedDialogService dialogs;
    bar.showWarningsDialogs = true;
    // Null, the bar itself and the line are dropped without a message; of these five calls the
    // repeated button is the one refusal that is reported.
    bar.attach(nullptr);
    bar.attach(&bar);
    bar.attach(&line);
    bar.attach(&button);
    bar.attach(&button);
    EXPECT_EQ(names(bar.attachedControl), std::vector<std::string>{"button"});
    // A refused call must not leave an entry in a parallel vector either, or the indexes would no
    // longer match attachedControl.
    EXPECT_EQ(bar.attachedControlMinSizeVisible.size(), 1u);
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"The control 'button' is already attached to smartSplitter "
                                       "'bar'.   This attach request will be ignored."});
}

// A group box beside a vertical bar, holding one control 3 or 5 pixels inside its edge
// that faces the bar. Inside an attached container a control is never moved; behind
// the bar it grows with the container only when it reaches that edge and its kind is
// resized at all.
TEST(SmartSplitterAttach, ControlsInsideAnAttachedContainerComeWithIt) {
    struct Case {
        const char* what;
        bool groupBehind;
        bool innerIsList;
        int gapToEdge;
        bool innerResizes;
    };
    // The two list rows behind the bar differ in the gap alone and enclose the limit: 3 pixels
    // counts as reaching the edge, 5 does not.
    const std::vector<Case> cases = {
        {"behind: a check box 3 inside (check boxes are not resized)", true, false, 3, false},
        {"behind: a list 3 inside", true, true, 3, true},
        {"behind: a list 5 inside", true, true, 5, false},
        {"in front: a list 3 inside keeps its place", false, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitterWindow w;
        SmartSplitter& bar = w.verticalBar();
        // The group spans 40 to 140 behind the bar or 260 to 360 in front. Both places are too far
        // off for position() to attach it, so the attach() below is its first.
        const int groupLeft = c.groupBehind ? 40 : 260;
        auto& group = w.add<platform::GroupBox>("group", groupLeft, 60, 100, 100);
        // Behind the bar the group's right edge is 140, so the inner control ends at 137 for a gap
        // of 3 and at 135 for a gap of 5.
        const int innerRight = c.groupBehind ? groupLeft + 100 - c.gapToEdge : groupLeft + 90;
        if (c.innerIsList)
            w.add<platform::Listbox>("inner", innerRight - 40, 80, 40, 40, &group);
        else
            w.add<platform::CheckBox>("inner", innerRight - 40, 80, 40, 20, &group);
        bar.position();
        // Attaching a container appends its child straight after it, which gives the order group,
        // inner.
        bar.attach(&group);
        ASSERT_EQ(names(bar.attachedControl), (std::vector<std::string>{"group", "inner"}));
        // A group behind the bar stays where it is and is resized, while one in front is both
        // moved and resized. The inner control's move flag is false on either side, because the
        // group already carries it.
        EXPECT_EQ(bar.attachedControlShouldMove, (std::vector<bool>{!c.groupBehind, false}));
        EXPECT_EQ(bar.attachedControlShouldResize, (std::vector<bool>{true, c.innerResizes}));
    }
}

TEST(SmartSplitterAttach, DoNotAttachEmbeddedControlsAttachesTheContainerAlone) {
    SplitterWindow w;
    SmartSplitter& bar = w.verticalBar();
    auto& group = w.add<platform::GroupBox>("group", 40, 60, 100, 100);
    w.add<platform::CheckBox>("inner", 50, 80, 40, 20, &group);
    bar.position();
    // Has to be set before attach(), which takes the container's controls along at that moment;
    // left off, the check box would follow the group into the vector as in the test above.
    bar.doNotAttachEmbeddedControls = true;
    bar.attach(&group);
    EXPECT_EQ(names(bar.attachedControl), std::vector<std::string>{"group"});
}

TEST(SmartSplitterAttach, OffsetsOnlyGrowAndADesignOffsetStays) {
    SplitterWindow w;
    SmartSplitter& bar = w.verticalBar();
    auto& tabs = w.add<platform::TabPanel>("tabs", 10, 60, 100, 100);
    auto& list = w.add<platform::Listbox>("list", 120, 60, 50, 100);
    bar.position();
    // The tab panel ends at 110 and the list at 170, both clear of the bar, so nothing is attached
    // until these two calls.
    bar.attach(&tabs);
    bar.attach(&list);
    EXPECT_EQ(bar.MinLimitOffset, 140);

    SplitterWindow designed;
    SmartSplitter& fixedBar = designed.verticalBar();
    // An offset that is already set when a control is attached is kept. The tab panel has the same
    // bounds as in the first window, yet the value stays 12.
    fixedBar.MinLimitOffset = 12;
    auto& behind = designed.add<platform::TabPanel>("tabs", 10, 60, 100, 100);
    fixedBar.attach(&behind);
    EXPECT_EQ(fixedBar.MinLimitOffset, 12);
}

// Of two controls with equal edges the one attached first bounds the travel.
TEST(SmartSplitterAttach, BoundingControlsAreTheFarthestFirstAttached) {
    SplitterWindow w;
    SmartSplitter& bar = w.horizontalBar();
    auto& highest = w.add<platform::PushButton>("highest", 20, 40, 60, 20);
    auto& alsoHighest = w.add<platform::PushButton>("alsoHighest", 100, 40, 60, 20);
    auto& lower = w.add<platform::PushButton>("lower", 180, 100, 60, 20);
    auto& lowest = w.add<platform::PushButton>("lowest", 20, 260, 60, 20);
    // Starts higher than lowest but ends at the same 280, 250 + 30 against 260 + 20, so the tie is
    // between lower edges.
    auto& alsoLowest = w.add<platform::PushButton>("alsoLowest", 100, 250, 60, 30);
    // Spans 218 to 227 exactly like the bar. Its edges are 9 from those they are measured against,
    // so position() passes it over and it becomes index 5 through the loop.
    auto& level = w.add<platform::PushButton>("level", 250, 218, 20, 9);
    bar.position();
    // The order matters: lower goes first so that highest has to replace it, while alsoHighest and
    // alsoLowest follow their equals and must not replace them.
    for (RectControl* c :
         std::vector<RectControl*>{&lower, &highest, &alsoHighest, &lowest, &alsoLowest, &level})
        bar.attach(c);
    EXPECT_EQ(bar.minAttachedControl, &highest);
    EXPECT_EQ(bar.maxAttachedControl, &lowest);
    EXPECT_FALSE(bar.attachedControlBehind[5]) << "a control level with the bar is in front";
    EXPECT_TRUE(bar.attachedControlShouldMove[5]);
}

TEST(SmartSplitterAttach, UnAttachTakesContainersWithTheirControlsAndKeepsTheBounds) {
    SplitterWindow w;
    SmartSplitter& bar = w.verticalBar();
    auto& first = w.add<platform::PushButton>("first", 20, 60, 60, 20);
    auto& group = w.add<platform::GroupBox>("group", 90, 60, 100, 100);
    auto& inner = w.add<platform::Listbox>("inner", 100, 80, 40, 40, &group);
    auto& last = w.add<platform::PushButton>("last", 300, 60, 60, 20);
    bar.position();
    // Three calls give four entries, because the group brings inner along.
    for (RectControl* c : std::vector<RectControl*>{&first, &group, &last})
        bar.attach(c);
    ASSERT_EQ(names(bar.attachedControl),
              (std::vector<std::string>{"first", "group", "inner", "last"}));

    // Removes inner together with the group. The flags close up in step, so the true that belongs
    // to last goes from index 3 to index 1.
    bar.unAttach(&group, false);
    EXPECT_EQ(names(bar.attachedControl), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(bar.attachedControlShouldMove, (std::vector<bool>{false, true}));
    // The bounding pointer outlasts the detachment, so the control has to stay alive as long as
    // the bar may read its edge.
    bar.unAttach(&first, false);
    EXPECT_EQ(bar.minAttachedControl, &first) << "limits still follow its edge";

    // Unlike unAttach(), this also drops both bounding pointers.
    bar.unAttachAllControls();
    EXPECT_TRUE(bar.attachedControl.empty() && bar.attachedControlSize.empty());
    EXPECT_EQ(bar.minAttachedControl, nullptr);
    EXPECT_EQ(bar.maxAttachedControl, nullptr);
    EXPECT_EQ(inner.Width(), 40) << "detaching moves nothing";
}

TEST(SmartSplitterAttach, CentringAndResizingExcludeEachOther) {
    SplitterWindow w;
    SmartSplitter& bar = w.horizontalBar();
    // Ends at 217, one pixel above the bar, so position() attaches it as index 0.
    auto& list = w.add<platform::Listbox>("list", 20, 67, 288, 150);
    bar.position();
    bar.setAttachedControlShouldCenter(&list, true);
    EXPECT_FALSE(bar.attachedControlShouldResize[0]);
    // False has no side effect on the other flag: resizing was already off, and centring stays on.
    bar.setAttachedControlShouldResize(&list, false);
    EXPECT_TRUE(bar.attachedControlShouldCenter[0]) << "only True clears centring";
    bar.setAttachedControlShouldResize(&list, true);
    EXPECT_FALSE(bar.attachedControlShouldCenter[0]);
}

TEST(SmartSplitterAttach, SettersOnAControlNotAttachedChangeNothingAndMayWarn) {
    SplitterWindow w;
    SmartSplitter& bar = w.horizontalBar();
    // Ends at 40, far from the bar, and position() is not called, so the vectors stay empty
    // through the whole test.
    auto& stranger = w.add<platform::PushButton>("stranger", 20, 20, 60, 20);
    platform::ScriptedDialogService dialogs;
    bar.setAttachedControlShouldMove(&stranger, true);
    bar.setPosition(100);
    EXPECT_TRUE(dialogs.texts().empty()) << "warnings are off after initialisation";
    EXPECT_EQ(bar.Top(), 218) << "with nothing attached setPosition does nothing";

    bar.showWarningsDialogs = true;
    // Four calls lead to three messages: unAttach(&stranger, true) adds none, although the control
    // is not attached.
    bar.setAttachedControlMinSizeVisible(&stranger, 5);
    bar.unAttach(nullptr, false);
    bar.unAttach(&stranger, true);
    bar.setProportion(0.5);
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{
                  "The control 'stranger' passed to the SmartSplitter 'bar' method "
                  "'setAttachedControlMinSizeVisible' has not been attached.\n\nControl must be "
                  "attached BEFORE calling this method.",
                  "The control passed to the SmartSplitter 'bar' method 'unAttach' is NIL.\n\n"
                  "Don't go calling this method with nonexistent controls!",
                  "SmartSplitter 'bar' method 'setProportion' WARNING:\n\nAll controls should be "
                  "attached BEFORE calling this method.   Call will be ignored."}));
    EXPECT_TRUE(bar.attachedControl.empty());
}

}  // namespace
