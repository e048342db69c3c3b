// Attachment heuristics: the defaults a control gets when it is attached, by its kind
// and the bar's orientation. Each table is tried from the top; the first rule that
// holds gives the result.

#include "platform/ui/Buttons.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Panels.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StaticText.h"
#include "splitter/SmartSplitter.h"

namespace splitter {

namespace {

using platform::RectControl;

template <class Kind>
bool is(const RectControl& c) {
    return dynamic_cast<const Kind*>(&c) != nullptr;
}

template <class Kind>
const Kind& as(const RectControl& c) {
    return dynamic_cast<const Kind&>(c);
}

template <class Result>
struct Rule {
    bool (*holds)(const RectControl& c, bool vertical);
    Result result;
};

template <class Result, std::size_t N>
Result firstThatHolds(const Rule<Result> (&rules)[N], const RectControl& c, bool vertical) {
    for (const Rule<Result>& rule : rules) {
        if (rule.holds(c, vertical))
            return rule.result;
    }
    return Result{};
}

bool otherwise(const RectControl&, bool) {
    return true;
}

bool isCheckBoxOrRadioButton(const RectControl& c) {
    return is<platform::CheckBox>(c) || is<platform::RadioButton>(c);
}

// A tab panel is a page panel.
bool holdsPages(const RectControl& c) {
    return is<platform::GroupBox>(c) || is<platform::PagePanel>(c);
}

bool isMultiLineEditField(const RectControl& c) {
    return is<platform::EditField>(c) && as<platform::EditField>(c).MultiLine();
}

// The smallest Width|Height at which the control stays visible.
constexpr Rule<std::int32_t> kMinimumVisibleSize[] = {
    {[](const RectControl& c, bool) { return is<platform::Listbox>(c); }, 20},
    {[](const RectControl& c, bool v) { return v && isCheckBoxOrRadioButton(c); }, 18},
    {[](const RectControl& c, bool v) { return v && is<platform::EditField>(c); }, 20},
    {[](const RectControl& c, bool v) { return v && is<platform::PopupMenu>(c); }, 18},
    {[](const RectControl& c, bool) { return holdsPages(c); }, 28},
    {otherwise, 2},
};

// Resized as the bar moves (otherwise only moved). The first rule, a splitter parallel
// to this one, stands in code: it needs no more than the control's shape.
constexpr Rule<bool> kResizes[] = {
    {[](const RectControl& c, bool v) {
         return v ? c.LockLeft() && c.LockRight() : c.LockTop() && c.LockBottom();
     },
     true},
    {[](const RectControl& c, bool) {
         return is<platform::Separator>(c) || is<platform::Rectangle>(c) ||
                is<platform::Placard>(c) || is<platform::ImageWell>(c) || is<platform::Canvas>(c) ||
                is<platform::Listbox>(c);
     },
     true},
    {[](const RectControl& c, bool v) {
         return is<platform::EditField>(c) && (v || as<platform::EditField>(c).MultiLine());
     },
     true},
    {[](const RectControl& c, bool v) {
         return is<platform::StaticText>(c) && !v && as<platform::StaticText>(c).MultiLine();
     },
     true},
    {[](const RectControl& c, bool v) { return v && is<platform::PopupMenu>(c); }, true},
    {[](const RectControl& c, bool) { return holdsPages(c); }, true},
    {otherwise, false},
};

// The limit offset the control needs on its side of the bar.
constexpr Rule<std::int32_t> kLimitOffset[] = {
    {[](const RectControl& c, bool) { return is<platform::TabPanel>(c); }, 140},
    {[](const RectControl& c, bool) { return holdsPages(c); }, 100},
    {[](const RectControl& c, bool v) { return v && is<platform::Listbox>(c); }, 86},
    {[](const RectControl& c, bool v) {
         return !v && is<platform::Listbox>(c) && as<platform::Listbox>(c).ScrollBarHorizontal();
     },
     66},
    {[](const RectControl& c, bool v) {
         return v && is<platform::EditField>(c) && as<platform::EditField>(c).ScrollBarVertical();
     },
     80},
    {[](const RectControl& c, bool v) { return v && is<platform::EditField>(c); }, 60},
    {[](const RectControl& c, bool v) {
         return !v && isMultiLineEditField(c) && as<platform::EditField>(c).ScrollBarHorizontal();
     },
     46},
    {[](const RectControl& c, bool v) { return v && isCheckBoxOrRadioButton(c); }, 60},
    {[](const RectControl& c, bool v) {
         return v && (is<platform::PopupMenu>(c) || is<platform::StaticText>(c));
     },
     40},
    {otherwise, 30},
};

// The kinds that usually hold other controls.
constexpr Rule<bool> kHoldsControls[] = {
    {[](const RectControl& c, bool) {
         return is<platform::TabPanel>(c) || is<platform::PagePanel>(c) ||
                is<platform::GroupBox>(c) || is<platform::Canvas>(c) ||
                is<platform::Rectangle>(c) || is<platform::EditField>(c) ||
                is<platform::Listbox>(c);
     },
     true},
    {otherwise, false},
};

}  // namespace

std::int32_t SmartSplitter::suggestMinSizeControlShouldBeVisible(
    const platform::RectControl& c) const {
    return firstThatHolds(kMinimumVisibleSize, c, isVertical);
}

bool SmartSplitter::suggestWhetherControlShouldResize(const platform::RectControl& c) const {
    // Judged by the shapes alone: the other splitter's own orientation settings may not
    // have been applied yet.
    if (is<SmartSplitter>(c) && (c.Width() < c.Height()) == isVertical)
        return false;
    return firstThatHolds(kResizes, c, isVertical);
}

std::int32_t SmartSplitter::suggestOffsetSizeForControl(const platform::RectControl& c) const {
    return firstThatHolds(kLimitOffset, c, isVertical);
}

bool SmartSplitter::controlCommonlyHasEmbeddedControls(const platform::RectControl& c) const {
    return firstThatHolds(kHoldsControls, c, isVertical);
}

}  // namespace splitter
