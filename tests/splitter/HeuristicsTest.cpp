/*
 * Runs a table of control kinds through SmartSplitter::attach() and compares what the bar stores
 * for each. A case holds a factory made by kind(), which builds the control in a SplitterWindow
 * and then applies an optional setup. The loop gives each case its own window, initialises the bar
 * while that window is otherwise empty, adds the control with a small button inside it, and
 * attaches the control by hand. The results are read from the bar's lists at index 0 and from
 * MinLimitOffset.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Buttons.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Panels.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StaticText.h"
#include "splitter/SmartSplitter.h"
#include "tests/splitter/SplitterWindow.h"

namespace {

using platform::RectControl;
using splitter::SmartSplitter;

using Make = std::function<RectControl&(SplitterWindow&, int left, int top)>;

// A control of `Kind`, width x height, set up by `setup`.
template <class Kind>
Make kind(int width = 100, int height = 40, std::function<void(Kind&)> setup = {}) {
    // Captures by value because the returned function runs later, in the test loop, when the
    // parameters of kind() are gone.
    return [=](SplitterWindow& w, int left, int top) -> RectControl& {
        Kind& c = w.add<Kind>("c", left, top, width, height);
        // setup is empty for kinds tested as they come, and calling an empty std::function would
        // throw.
        if (setup)
            setup(c);
        return c;
    };
}

// Lets a case give only a setup and keep the 100 x 40 size; a lambda does not convert to int, so
// the call cannot pick the overload above.
template <class Kind>
Make kind(std::function<void(Kind&)> setup) {
    return kind<Kind>(100, 40, std::move(setup));
}

const auto multiLine = [](auto& c) { c.SetMultiLine(true); };
// The loop puts a button on page 0 of the control, so a paged control gets a panel first. Taking a
// PagePanel reference serves the tab panel case too.
const auto withPage = [](platform::PagePanel& c) { c.AppendPanel(); };

// What attaching a control behind the bar records for it, by kind and orientation: the
// smallest size at which it shows, whether it is resized, the limit offset it asks for
// and whether the controls inside it come along.
TEST(SmartSplitterHeuristics, AttachingSuggestsByKindAndOrientation) {
    struct Case {
        const char* kind;
        bool verticalBar;
        Make make;
        std::int32_t minimumSize;
        bool resized;
        std::int32_t offset;
        bool holdsControls;
    };
    // Some neighbouring rows differ in one property and so show what it adds: behind a horizontal
    // bar, a multi-line text field asks for 30, and for 46 once it has a horizontal scroll bar.
    const std::vector<Case> cases = {
        {"list box", true, kind<platform::Listbox>(), 20, true, 86, true},
        {"list box", false, kind<platform::Listbox>(), 20, true, 30, true},
        {"list box with a horizontal scroll bar", false,
         kind<platform::Listbox>([](auto& c) { c.SetScrollBarHorizontal(true); }), 20, true, 66,
         true},
        {"text field", true, kind<platform::EditField>(), 20, true, 60, true},
        {"text field with a vertical scroll bar", true, kind<platform::EditField>([](auto& c) {
             c.SetMultiLine(true);
             c.SetScrollBarVertical(true);
         }),
         20, true, 80, true},
        {"text field", false, kind<platform::EditField>(), 2, false, 30, true},
        {"multi-line text field", false, kind<platform::EditField>(multiLine), 2, true, 30, true},
        {"multi-line text field with a horizontal scroll bar", false,
         kind<platform::EditField>([](auto& c) {
             c.SetMultiLine(true);
             c.SetScrollBarHorizontal(true);
         }),
         2, true, 46, true},
        {"text field locked top and bottom", false,
         kind<platform::EditField>([](auto& c) { c.SetLocks(false, true, false, true); }), 2, true,
         30, true},
        {"pop-up menu", true, kind<platform::PopupMenu>(), 18, true, 40, false},
        {"pop-up menu", false, kind<platform::PopupMenu>(), 2, false, 30, false},
        {"check box", true, kind<platform::CheckBox>(), 18, false, 60, false},
        {"check box", false, kind<platform::CheckBox>(), 2, false, 30, false},
        {"radio button", true, kind<platform::RadioButton>(), 18, false, 60, false},
        {"label", true, kind<platform::StaticText>(), 2, false, 40, false},
        {"label", false, kind<platform::StaticText>(), 2, false, 30, false},
        {"multi-line label", false, kind<platform::StaticText>(multiLine), 2, true, 30, false},
        {"group box", true, kind<platform::GroupBox>(), 28, true, 100, true},
        {"page panel", false, kind<platform::PagePanel>(withPage), 28, true, 100, true},
        {"tab panel", true, kind<platform::TabPanel>(withPage), 28, true, 140, true},
        {"canvas", false, kind<platform::Canvas>(), 2, true, 30, true},
        {"parallel splitter", true, kind<SmartSplitter>(9, 100), 2, false, 30, true},
        {"splitter across", true, kind<SmartSplitter>(100, 9), 2, true, 30, true},
        {"square splitter, counted horizontal", false, kind<SmartSplitter>(20, 20), 2, false, 30,
         true},
        {"rectangle", true, kind<platform::Rectangle>(), 2, true, 30, true},
        {"separator", false, kind<platform::Separator>(), 2, true, 30, false},
        {"placard", true, kind<platform::Placard>(), 2, true, 30, false},
        {"image well", false, kind<platform::ImageWell>(), 2, true, 30, false},
        {"push button", true, kind<platform::PushButton>(), 2, false, 30, false},
        {"push button locked left and right", true,
         kind<platform::PushButton>([](auto& c) { c.SetLocks(true, false, true, false); }), 2, true,
         30, false},
        {"scroll bar", false, kind<platform::ScrollBar>(), 2, false, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.verticalBar ? ", vertical bar" : ", horizontal bar"));
        // A new window per case, since an offset raised by one control would otherwise still be
        // there for the next.
        SplitterWindow w;
        SmartSplitter& bar = c.verticalBar ? w.verticalBar() : w.horizontalBar();
        // Initialises the bar before the control exists, so the bar finds nothing to attach and
        // index 0 below is the control under test.
        bar.position();
        // Behind the bar with a gap, so that only the owner attaches it.
        RectControl& control = c.verticalBar ? c.make(w, 20, 60) : c.make(w, 20, 100);
        // Has to exist before attach(), which takes along the controls inside some kinds: a list
        // box then leaves two entries, a check box one.
        w.add<platform::PushButton>("inner", control.Left() + 1, control.Top() + 1, 5, 5, &control);
        bar.attach(&control);
        // Guards the reads at index 0, which are undefined on an empty vector.
        ASSERT_FALSE(bar.attachedControl.empty());
        EXPECT_EQ(bar.attachedControlMinSizeVisible[0], c.minimumSize);
        EXPECT_EQ(bar.attachedControlShouldResize[0], c.resized);
        EXPECT_EQ(bar.MinLimitOffset, c.offset);
        EXPECT_EQ(bar.attachedControl.size(), c.holdsControls ? 2u : 1u);
    }
}

}  // namespace
