// Attaching: which controls the bar acts on, what it records about each, and which of
// them bound its travel.

#include <algorithm>
#include <cstdlib>

#include "platform/dialogs/DialogService.h"
#include "platform/files/TextOutputStream.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/Panels.h"
#include "platform/ui/Window.h"
#include "splitter/Axis.h"
#include "splitter/SmartSplitter.h"

namespace splitter {

namespace {

// How close, in pixels, a control must come to the bar to count as touching it.
constexpr std::int32_t kTouchTolerance = 5;

// Edges are compared in 64 bits, so that a bar or control at an extreme position (or
// one ending beyond the 32-bit range) does not overflow.
bool within(std::int64_t low, std::int64_t value, std::int64_t high) {
    // Both comparisons are strict, so a value exactly 5 outside the range does not count. With low
    // 100, 96 passes and 95 fails.
    return low - kTouchTolerance < value && value < high + kTouchTolerance;
}

// Along the bar: c begins or ends beside it, or spans it.
bool overlapsAlong(std::int64_t s0, std::int64_t s1, std::int64_t c0, std::int64_t c1) {
    // The last test catches a control that sticks out past both ends of the bar, where neither of
    // its edges is near. For a bar 100 to 200 and a control 20 to 300, the first two tests fail,
    // but 15 < 100 and 200 < 305 hold.
    return within(s0, c0, s1) || within(s0, c1, s1) ||
           (c0 - kTouchTolerance < s0 && s1 < c1 + kTouchTolerance);
}

// Across the bar: one of c's edges lies close to the opposite side of the bar.
bool touchesAcross(std::int64_t p0, std::int64_t p1, std::int64_t e0, std::int64_t e1) {
    // The absolute difference accepts a small overlap as well as a small gap. For a bar starting
    // at 200, a control ending at 196 or 204 touches it, one ending at 195 does not.
    return std::abs(p0 - e1) < kTouchTolerance || std::abs(p1 - e0) < kTouchTolerance;
}

}  // namespace

void SmartSplitter::forEachWindowControl(
    const std::function<void(platform::RectControl&)>& visit) const {
    // Without a window there is nothing to walk, so visit is never called.
    const platform::Window* window = Window();
    if (!window)
        return;
    for (int i = 0; i < window->ControlCount(); ++i) {
        if (auto* c = dynamic_cast<platform::RectControl*>(window->Control(i)))
            visit(*c);
    }
}

// Null gives -1. Since attach refuses duplicates, there is at most one match. An index goes stale
// once unAttach erases an entry before it.
int SmartSplitter::attachedIndex(const platform::RectControl* c) const {
    if (!c)
        return -1;
    const auto found = std::find(attachedControl.begin(), attachedControl.end(), c);
    return found == attachedControl.end() ? -1 : static_cast<int>(found - attachedControl.begin());
}

void SmartSplitter::attachNearbyControls() {
    initializeSmartSplitter();
    const bool onPages = dynamic_cast<const platform::PagePanel*>(Parent()) != nullptr;
    const bool across = !isVertical;
    forEachWindowControl([&](platform::RectControl& c) {
        // Only siblings of the bar are tested by geometry. Controls inside a neighbour come in
        // through attach, which descends into containers.
        if (c.Parent() != Parent())
            return;
        // Controls on different pages share one parent and may occupy the same coordinates, so
        // geometry alone would also pick up those of other pages.
        if (onPages && c.PanelIndex() != PanelIndex())
            return;
        const bool overlaps = overlapsAlong(nearEdge(*this, across), farEdge(*this, across),
                                            nearEdge(c, across), farEdge(c, across));
        const bool touches = touchesAcross(nearEdge(*this, isVertical), farEdge(*this, isVertical),
                                           nearEdge(c, isVertical), farEdge(c, isVertical));
        if (overlaps && touches)
            attach(&c);
    });
}

// Attach a container before its contents: a control's default flags depend on whether its parent
// is already in the list, and they are not recomputed when the parent arrives later.
void SmartSplitter::attach(platform::RectControl* c) {
    initializeSmartSplitter();
    // The self test matters to attachNearbyControls too, because a bar thinner than 5 pixels
    // passes its own touch test.
    if (!c || c == this || dynamic_cast<platform::Line*>(c))
        return;
    bool containerAttached = false;
    for (platform::RectControl* attached : attachedControl) {
        if (attached && c->Parent() == attached)
            containerAttached = true;
        if (c == attached) {
            if (showWarningsDialogs)
                platform::MsgBox("The control '" + c->Name() +
                                 "' is already attached to smartSplitter '" + Name() +
                                 "'.   This attach request will be ignored.");
            return;
        }
    }

    // The near edges alone decide the side, and a tie counts as in front. With the bar at 200, a
    // control starting at 150 is behind, one starting at 200 is not.
    const bool behind = nearEdge(*c, isVertical) < nearEdge(*this, isVertical);
    const bool suggestResize = suggestWhetherControlShouldResize(*c);
    bool moves = false;
    bool resizes = suggestResize;
    if (behind) {
        // Inside an attached container, a control grows with it only when it reaches
        // the container's edge that faces the bar.
        if (containerAttached)
            resizes = suggestResize && std::abs(farEdge(*c->Parent(), isVertical) -
                                                farEdge(*c, isVertical)) < kTouchTolerance;
    } else if (containerAttached) {
        // Both flags stay false here, so the container alone takes up the displacement unless the
        // owner changes them through the setters.
        resizes = false;
    } else {
        // Such a control can have both flags. A listbox in front of the bar, for example, moves
        // and resizes.
        moves = true;
    }

    // All eight lists grow together before anything below runs, because the calls that follow can
    // hand this splitter to the debug overlay and can re-enter attach.
    attachedControl.push_back(c);
    attachedControlBehind.push_back(behind);
    attachedControlShouldMove.push_back(moves);
    attachedControlShouldResize.push_back(resizes);
    attachedControlShouldCenter.push_back(false);
    attachedControlMinSizeVisible.push_back(suggestMinSizeControlShouldBeVisible(*c));
    // Visibility and size are snapshots from this moment. A control that is hidden now is recorded
    // as not normally visible until setAttachedControlNormallyVisible says otherwise.
    attachedControlNormallyVisible.push_back(c->Visible());
    attachedControlSize.push_back(extent(*c, isVertical));

    // Each side keeps the largest offset its controls suggest. Beside a vertical bar, a listbox
    // (86) followed by a push button (30) leaves 86. Once the matching PropSet flag is true, the
    // suggestion is ignored.
    const std::int32_t offset = suggestOffsetSizeForControl(*c);
    if (behind) {
        setMinAttachedControl(c, true);
        if (!minLimitOffsetPropSet)
            MinLimitOffset = std::max(MinLimitOffset, offset);
    } else {
        setMaxAttachedControl(c, true);
        if (!maxLimitOffsetPropSet)
            MaxLimitOffset = std::max(MaxLimitOffset, offset);
    }

    // The container is already listed, so its contents see it as attached. Nested containers are
    // followed the same way, and the duplicate check skips contents attached earlier.
    if (!doNotAttachEmbeddedControls && controlCommonlyHasEmbeddedControls(*c)) {
        forEachWindowControl([&](platform::RectControl& inner) {
            if (inner.Parent() == c)
                attach(&inner);
        });
    }
}

// With onlyIfFarther, the control with the largest far edge wins, ties keep the current one, and
// null cannot displace it. Without it, c is stored as given, so null clears the bound.
void SmartSplitter::setMaxAttachedControl(platform::RectControl* c, bool onlyIfFarther) {
    initializeSmartSplitter();
    if (!onlyIfFarther || !maxAttachedControl)
        maxAttachedControl = c;
    else if (c && farEdge(*maxAttachedControl, isVertical) < farEdge(*c, isVertical))
        maxAttachedControl = c;
    refreshDebugCanvas(true);
}

// Mirror of setMaxAttachedControl: here the smallest near edge wins, so a control starting at 0
// replaces one starting at 40.
void SmartSplitter::setMinAttachedControl(platform::RectControl* c, bool onlyIfFarther) {
    initializeSmartSplitter();
    if (!onlyIfFarther || !minAttachedControl)
        minAttachedControl = c;
    else if (c && nearEdge(*c, isVertical) < nearEdge(*minAttachedControl, isVertical))
        minAttachedControl = c;
    refreshDebugCanvas(true);
}

// The -1 comes back whether or not a warning was shown, so callers must test it before indexing
// the lists.
int SmartSplitter::recordFor(const platform::RectControl* c, const std::string& methodName) {
    const int i = attachedIndex(c);
    if (i < 0)
        warningForControlNotAttached(c, methodName);
    return i;
}

void SmartSplitter::setAttachedControlMinSizeVisible(platform::RectControl* c, std::int32_t size) {
    if (const int i = recordFor(c, "setAttachedControlMinSizeVisible"); i >= 0)
        attachedControlMinSizeVisible[i] = size;
}

// Resizing and centring exclude each other: turning one on turns the other off, while turning one
// off leaves the other unchanged.
void SmartSplitter::setAttachedControlShouldResize(platform::RectControl* c, bool value) {
    const int i = recordFor(c, "setAttachedControlShouldResize");
    if (i < 0)
        return;
    attachedControlShouldResize[i] = value;
    if (value)
        attachedControlShouldCenter[i] = false;
}

void SmartSplitter::setAttachedControlShouldMove(platform::RectControl* c, bool value) {
    if (const int i = recordFor(c, "setAttachedControlShouldMove"); i >= 0)
        attachedControlShouldMove[i] = value;
}

void SmartSplitter::setAttachedControlShouldCenter(platform::RectControl* c, bool value) {
    const int i = recordFor(c, "setAttachedControlShouldCenter");
    if (i < 0)
        return;
    attachedControlShouldCenter[i] = value;
    if (value)
        attachedControlShouldResize[i] = false;
    // Of the per-control setters, this one alone applies its change at once. The distance is 0
    // because the bar itself has not moved.
    assignLimits();
    adjustAttachedControls(0, false);
}

void SmartSplitter::setAttachedControlNormallyVisible(platform::RectControl* c, bool value) {
    if (const int i = recordFor(c, "setAttachedControlNormallyVisible"); i >= 0)
        attachedControlNormallyVisible[i] = value;
}

// The bounding controls keep their value: the limits go on following the edge of a
// detached one until the owner names another.
void SmartSplitter::unAttach(platform::RectControl* c, bool quiet) {
    // The quiet form serves the recursion below, where a contained control may never have been
    // attached and that deserves no warning.
    const int i = quiet ? attachedIndex(c) : recordFor(c, "unAttach");
    if (i < 0)
        return;
    // The same index must leave every parallel list, or the later entries would describe the wrong
    // controls.
    attachedControl.erase(attachedControl.begin() + i);
    attachedControlBehind.erase(attachedControlBehind.begin() + i);
    attachedControlShouldMove.erase(attachedControlShouldMove.begin() + i);
    attachedControlShouldResize.erase(attachedControlShouldResize.begin() + i);
    attachedControlShouldCenter.erase(attachedControlShouldCenter.begin() + i);
    attachedControlMinSizeVisible.erase(attachedControlMinSizeVisible.begin() + i);
    attachedControlNormallyVisible.erase(attachedControlNormallyVisible.begin() + i);
    attachedControlSize.erase(attachedControlSize.begin() + i);
    // Contents are detached whatever doNotAttachEmbeddedControls says, including those the owner
    // attached one by one. The walk runs over the window's controls, so the erasures made by the
    // nested calls do not disturb it.
    if (controlCommonlyHasEmbeddedControls(*c)) {
        forEachWindowControl([&](platform::RectControl& inner) {
            if (inner.Parent() == c)
                unAttach(&inner, true);
        });
    }
}

// Unlike unAttach, this also forgets the two bounding controls. The limits and their offsets keep
// their values.
void SmartSplitter::unAttachAllControls() {
    attachedControl.clear();
    attachedControlBehind.clear();
    attachedControlShouldMove.clear();
    attachedControlShouldResize.clear();
    attachedControlShouldCenter.clear();
    attachedControlMinSizeVisible.clear();
    attachedControlNormallyVisible.clear();
    attachedControlSize.clear();
    minAttachedControl = nullptr;
    maxAttachedControl = nullptr;
}

void SmartSplitter::warningForControlNotAttached(const platform::RectControl* c,
                                                 const std::string& methodName) {
    if (!showWarningsDialogs)
        return;
    const std::string eol = platform::EndOfLine;
    if (!c)
        platform::MsgBox("The control passed to the SmartSplitter '" + Name() + "' method '" +
                         methodName + "' is NIL." + eol + eol +
                         "Don't go calling this method with nonexistent controls!");
    else
        platform::MsgBox("The control '" + c->Name() + "' passed to the SmartSplitter '" + Name() +
                         "' method '" + methodName + "' has not been attached." + eol + eol +
                         "Control must be attached BEFORE calling this method.");
}

// True tells the caller to give up, and it is returned even when dialogs are turned off.
bool SmartSplitter::warningIfNonAttached(const std::string& methodName) {
    if (!attachedControl.empty())
        return false;
    if (showWarningsDialogs) {
        const std::string eol = platform::EndOfLine;
        platform::MsgBox("SmartSplitter '" + Name() + "' method '" + methodName +
                         "' WARNING:" + eol + eol +
                         "All controls should be attached BEFORE calling this method.   Call "
                         "will be ignored.");
    }
    return true;
}

}  // namespace splitter
