/*
 * Drives the splitter's arithmetic to both ends of the 32-bit range and checks that results stop
 * there instead of wrapping round to the opposite sign. A single table holds the cases; each is a
 * function that gets a fresh window, sets up a bar and returns the one number that would differ if
 * a sum had wrapped. Cases about dragging, centring and covering share barAcrossTheWholeRange,
 * which opens the range fully and collects the reported distances in moved. The others set limits
 * or proportions on a bar directly.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Buttons.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "splitter/SmartSplitter.h"
#include "tests/splitter/SplitterWindow.h"

namespace {

using splitter::SmartSplitter;

// The distance between the two, kMin - kMax, is -(2^32 - 1), about twice what a 32-bit integer can
// hold.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A horizontal bar at 218 whose limits the owner fixed at the two ends of the 32-bit
// range, with `c` attached; the distances it reports go to `moved`.
SmartSplitter& barAcrossTheWholeRange(SplitterWindow& w, platform::RectControl& c,
                                      std::vector<std::int32_t>& moved) {
    // Limits and handlers have to be in place before position(), which raises Open and works with
    // the limits. The handlers hold references to c and moved, so both must outlive any call the
    // bar makes to them.
    SmartSplitter& bar = w.horizontalBar();
    bar.MinLimit = kMin;
    bar.MaxLimit = kMax;
    bar.Open = [&] { bar.attach(&c); };
    bar.Moved = [&](std::int32_t d) { moved.push_back(d); };
    bar.position();
    return bar;
}

platform::EditField& fieldBelowTheBar(SplitterWindow& w) {
    // Begins at 229, 2 pixels past the bar's end at 227. Where it is passed as an argument to
    // barAcrossTheWholeRange, it joins the window before the bar does.
    auto& field = w.add<platform::EditField>("field", 20, 229, 288, 53);
    field.SetMultiLine(true);
    return field;
}

// Sums of positions, sizes and limits at the extremes of the 32-bit range saturate
// there instead of overflowing; each case gives the one value that shows it.
TEST(SmartSplitterExtremes, SumsAtTheRangesEndsSaturate) {
    struct Case {
        const char* what;
        // Runs in a fresh window; `moved` collects what a bar set up by
        // barAcrossTheWholeRange reports.
        std::function<std::int64_t(SplitterWindow& w, std::vector<std::int32_t>& moved)> run;
        // Wide enough for positions, offsets, a count and a bool alike, so a result reaches the
        // comparison unchanged.
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"a max limit at INT32_MAX that follows a growing window stays there",
         [](SplitterWindow& w, std::vector<std::int32_t>&) {
             SmartSplitter& bar = w.horizontalBar();
             bar.setMaxLimit(kMax);
             // The window grows by 20, from 300 to 320. Wrapped to 32 bits, kMax + 20 would be
             // -2147483629.
             w.window.SetSize(400, 320);
             bar.behave();
             return bar.MaxLimit;
         },
         kMax},
        {"a max limit at INT32_MIN that follows a shrinking window takes the bar there",
         [](SplitterWindow& w, std::vector<std::int32_t>&) {
             SmartSplitter& bar = w.horizontalBar();
             bar.setMaxLimit(kMin);
             // Here the limit would drop by 20. Wrapped, kMin - 20 would be 2147483628 and send
             // the bar to the opposite end.
             w.window.SetSize(400, 280);
             bar.behave();
             return bar.Top();
         },
         kMin},
        {"a max control ending beyond INT32_MAX sets the max limit to INT32_MAX",
         [](SplitterWindow& w, std::vector<std::int32_t>&) {
             SmartSplitter& bar = w.horizontalBar();
             // Its lower edge is kMax - 20 + 53, which is 33 past the range. Attaching it in Open
             // lets position() derive the max limit from it.
             auto& far = w.add<platform::PushButton>("far", 20, kMax - 20, 60, 53);
             bar.Open = [&] { bar.attach(&far); };
             bar.position();
             return bar.MaxLimit;
         },
         kMax},
        {"a drag from one limit to the other reports the distance saturated",
         [](SplitterWindow& w, std::vector<std::int32_t>& moved) {
             SmartSplitter& bar = barAcrossTheWholeRange(w, fieldBelowTheBar(w), moved);
             bar.setPosition(kMax);
             // The true distance is -4294967295, so kMin is the nearest value that can be
             // reported. back() skips the report of the first move, from 218 to kMax.
             bar.setPosition(kMin);
             EXPECT_EQ(bar.Top(), kMin);
             return moved.back();
         },
         kMin},
        {"an outline drag from one limit to the other reports it saturated at the release",
         [](SplitterWindow& w, std::vector<std::int32_t>& moved) {
             SmartSplitter& bar = barAcrossTheWholeRange(w, fieldBelowTheBar(w), moved);
             bar.DisableLiveDrag = true;
             bar.setPosition(kMax);
             bar.Event_MouseDown(100, 4);
             // The y is relative to the bar, so one step covers about half the range: from kMax
             // the first brings the bar close to zero, and the second takes it down to kMin.
             bar.Event_MouseDrag(100, kMin);
             bar.Event_MouseDrag(100, kMin);
             bar.Event_MouseUp(100, kMin);
             EXPECT_EQ(bar.Top(), kMin);
             return moved.back();
         },
         kMin},
        {"a proportion over the whole range puts the bar at its middle",
         [](SplitterWindow& w, std::vector<std::int32_t>&) {
             SmartSplitter& bar = w.horizontalBar();
             bar.MinLimit = kMin;
             bar.MaxLimit = kMax;
             bar.position();
             // The proportion fields are assigned directly, because setProportion() ignores a call
             // while nothing is attached. moveDistance(0, true) then works out the place from
             // proportionValue.
             bar.proportionMin = kMin;
             bar.proportionMax = kMax;
             bar.StayProportional = true;
             bar.proportionValue = 0.5;
             bar.moveDistance(0, true);  // kMin + (2^32 - 1) / 2 is -0.5
             return bar.Top();
         },
         0},
        {"the max zone measured from a control, with the max limit at INT32_MAX",
         [](SplitterWindow& w, std::vector<std::int32_t>&) {
             SmartSplitter& bar = w.horizontalBar();
             bar.MaxLimit = kMax;
             // The button spans -100 to -80, and kMax minus either edge is already greater than
             // kMax.
             bar.setMaxLimitOffset(w.add<platform::PushButton>("button", 20, -100, 60, 20));
             return bar.MaxLimitOffset;
         },
         kMax},
        {"the min zone measured from a control, with the min limit at INT32_MIN",
         [](SplitterWindow& w, std::vector<std::int32_t>&) {
             SmartSplitter& bar = w.horizontalBar();
             bar.MinLimit = kMin;
             // The mirror case: the button lies at 250 to 270, and subtracting kMin from either
             // edge exceeds kMax.
             bar.setMinLimitOffset(w.add<platform::PushButton>("button", 20, 250, 60, 20));
             return bar.MinLimitOffset;
         },
         kMax},
        {"a control centred behind the bar, with the min limit at INT32_MIN",
         [](SplitterWindow& w, std::vector<std::int32_t>& moved) {
             auto& button = w.add<platform::PushButton>("button", 20, 150, 60, 21);
             SmartSplitter& bar = barAcrossTheWholeRange(w, button, moved);
             // The free space, 218 - kMin, is 2147483866 and does not fit in 32 bits, although its
             // half, 1073741933, does. The 4.5 and 10.5 in the sum are half the bar's 9 and half
             // the button's 21.
             bar.setAttachedControlShouldCenter(&button, true);
             return button.Top();  // kMin + 4.5 + (218 - kMin) / 2 - 10.5
         },
         -1073741721},
        {"a control centred in front of a bar far up, with the max limit at INT32_MAX",
         [](SplitterWindow& w, std::vector<std::int32_t>& moved) {
             auto& button = w.add<platform::PushButton>("button", 20, 240, 60, 21);
             SmartSplitter& bar = barAcrossTheWholeRange(w, button, moved);
             // At -1000 the bar ends at -991, so the space up to the limit is kMax + 991, again
             // too large for 32 bits. The exact result, 1073741317.5, ends up as 1073741317.
             bar.setPosition(-1000);
             bar.setAttachedControlShouldCenter(&button, true);
             return button.Top();  // -991 + (kMax + 991) / 2 - 10.5
         },
         1073741317},
        {"a bar at INT32_MAX does not cover a still control behind it",
         [](SplitterWindow& w, std::vector<std::int32_t>& moved) {
             auto& still = w.add<platform::PushButton>("still", 20, 180, 60, 20);
             SmartSplitter& bar = barAcrossTheWholeRange(w, still, moved);
             // The bar's lower edge would be kMax + 9, which wraps to -2147483640. An edge there
             // could make the bar seem to lie over the button and hide it.
             bar.setPosition(kMax);
             EXPECT_EQ(bar.Top(), kMax);
             return still.Visible();
         },
         true},
        {"a bar at INT32_MIN attaches no control far from it",
         [](SplitterWindow& w, std::vector<std::int32_t>&) {
             w.add<platform::Listbox>("list", 20, 67, 288, 150);
             // Built at kMin from the start instead of through horizontalBar(). The list ends at
             // 217, and 217 - kMin wrapped would be negative, which a test for less than 5 pixels
             // would take as touching.
             auto& bar = w.add<SmartSplitter>("bar", 20, kMin, 288, 9);
             bar.position();
             return static_cast<std::int64_t>(bar.attachedControl.size());
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitterWindow w;
        // Declared out here so that it is still alive when back() is read and whenever Moved fires
        // during the run.
        std::vector<std::int32_t> moved;
        EXPECT_EQ(c.run(w, moved), c.expected);
    }
}

}  // namespace
