// Limits, position and movement: where the bar may go, the zones near its limits in
// which it stops or snaps, its position as a proportion, and moveDistance, through
// which every movement passes.

#include <algorithm>
#include <cstdint>

#include "platform/dialogs/DialogService.h"
#include "platform/files/TextOutputStream.h"
#include "splitter/Axis.h"
#include "splitter/CanvasSmartSplitterDebugger.h"
#include "splitter/Int32Conversion.h"
#include "splitter/SmartSplitter.h"

namespace splitter {

double SmartSplitter::proportionAt(std::int32_t position) const {
    const std::int64_t span = std::int64_t{proportionMax} - proportionMin;
    if (span == 0)
        return proportionValue;
    return static_cast<double>(std::int64_t{position} - proportionMin) / static_cast<double>(span);
}

// Limits follow the edges of the bounding controls unless the owner fixed them before
// opening; without a max control, the max limit follows the window's size.
void SmartSplitter::assignLimits() {
    if (MinLimit == kMinLimitNotDerived)
        MinLimit = 0;
    if (minAttachedControl) {
        proportionMin = clampToInt32(std::int64_t{nearEdge(*minAttachedControl, isVertical)} -
                                     extent(*this, isVertical));
        if (!minLimitPropSet)
            MinLimit = proportionMin;
    }
    const std::int32_t windowSize = windowExtent(*this, isVertical);
    if (maxAttachedControl)
        proportionMax = clampToInt32(farEdge(*maxAttachedControl, isVertical));
    else
        proportionMax = clampToInt32(std::int64_t{MaxLimit} + windowSize - windowSizeLast);
    if (!maxLimitPropSet)
        MaxLimit = proportionMax;
    windowSizeLast = windowSize;
}

void SmartSplitter::moveDistance(std::int32_t distance, bool relayout) {
    moveDistanceExact(distance, relayout);
}

// The requested position is worked out in 64 bits, so that no request, however far
// out, can overflow, and the bar always ends on a position within the limits. The
// distance it moved may lie beyond the 32-bit range (between limits at its two ends):
// the attached controls and Moved get it saturated, as they do a proportional distance.
void SmartSplitter::moveDistanceExact(std::int64_t distance, bool relayout) {
    initializeSmartSplitter();
    if (MinLimit == kMinLimitNotDerived)
        MinLimit = 0;
    const std::int64_t pos = nearEdge(*this, isVertical);
    std::int64_t d = distance;
    if (relayout && StayProportional)
        d = toInt32(proportionMin +
                    static_cast<double>(std::int64_t{proportionMax} - proportionMin) *
                        proportionValue -
                    static_cast<double>(pos));
    const auto target = [&] { return pos + d; };

    const bool snapsToMin =
        static_cast<double>(target()) < MinLimit + MinLimitOffset / 2.0 || (atMinLimit && relayout);
    if (snapsToMin && !StopAtMinOffset) {
        atMinLimit = true;
        d = MinLimit - pos;
    } else {
        atMinLimit = false;
        if (target() < static_cast<std::int64_t>(MinLimit) + MinLimitOffset)
            d = static_cast<std::int64_t>(MinLimit) + MinLimitOffset - pos;
    }

    const bool snapsToMax =
        static_cast<double>(target()) > MaxLimit - MaxLimitOffset / 2.0 || (atMaxLimit && relayout);
    if (snapsToMax && !StopAtMaxOffset) {
        atMaxLimit = true;
        d = MaxLimit - pos;
    } else {
        atMaxLimit = false;
        if (target() > static_cast<std::int64_t>(MaxLimit) - MaxLimitOffset)
            d = static_cast<std::int64_t>(MaxLimit) - MaxLimitOffset - pos;
    }

    if (target() < MinLimit)
        d = MinLimit - pos;
    if (target() > MaxLimit)
        d = MaxLimit - pos;

    const std::int32_t moved = clampToInt32(d);
    proportionValue =
        std::min(1.0, std::max(0.0, proportionAt(static_cast<std::int32_t>(target()))));
    if (moved == 0 && !relayout)
        return;
    setNearEdge(*this, isVertical, static_cast<std::int32_t>(target()));
    if (mouseDownTriggered && Debug && debugCanvas)
        debugCanvas->clearP();
    if (!DisableLiveDrag) {
        adjustAttachedControls(moved, relayout);
        if (Moved)
            Moved(moved);
    } else if (relayout) {
        adjustAttachedControls(moved, true);
    }
}

void SmartSplitter::setMaxLimit(std::int32_t value) {
    initializeSmartSplitter();
    MaxLimit = value;
    maxAttachedControl = nullptr;
    refreshDebugCanvas(true);
}

void SmartSplitter::setMinLimit(std::int32_t value) {
    initializeSmartSplitter();
    MinLimit = value;
    minAttachedControl = nullptr;
    refreshDebugCanvas(true);
}

void SmartSplitter::setMaxLimitOffset(std::int32_t value) {
    initializeSmartSplitter();
    MaxLimitOffset = toInt32(std::max(static_cast<double>(value), 0.0));
    refreshDebugCanvas(true);
}

void SmartSplitter::setMinLimitOffset(std::int32_t value) {
    initializeSmartSplitter();
    MinLimitOffset = toInt32(std::max(static_cast<double>(value), 0.0));
    refreshDebugCanvas(true);
}

void SmartSplitter::setMinLimitOffset(const platform::RectControl& c) {
    initializeSmartSplitter();
    assignLimits();
    MinLimitOffset = clampToInt32(farEdge(c, isVertical) - MinLimit);
    refreshDebugCanvas(true);
}

void SmartSplitter::setMaxLimitOffset(const platform::RectControl& c) {
    initializeSmartSplitter();
    assignLimits();
    MaxLimitOffset =
        clampToInt32(std::int64_t{MaxLimit} - nearEdge(c, isVertical) + extent(*this, isVertical));
    refreshDebugCanvas(true);
}

// A bar locked to the window's far edge goes back to its distance from that edge.
void SmartSplitter::resetPosition() {
    initializeSmartSplitter();
    if (StayProportional)
        return setProportion(proportionAtOpen);
    const bool lockedToFarEdge = isVertical ? LockRight() : LockBottom();
    const std::int32_t grown =
        lockedToFarEdge ? windowExtent(*this, isVertical) - windowSizeAtOpen : 0;
    setPosition(clampToInt32(std::int64_t{positionAtOpen} + grown));
}

// In outline-drag mode moveDistance moves only the bar; the controls follow here.
void SmartSplitter::setPosition(std::int32_t position) {
    initializeSmartSplitter();
    if (warningIfNonAttached("setPosition"))
        return;
    const std::int32_t before = nearEdge(*this, isVertical);
    moveDistanceExact(std::int64_t{position} - before, false);
    if (DisableLiveDrag)
        adjustAttachedControls(clampToInt32(std::int64_t{nearEdge(*this, isVertical)} - before),
                               true);
    refreshDebugCanvas(true);
}

void SmartSplitter::behave() {
    initializeSmartSplitter();
    assignLimits();
    moveDistance(0, true);
    refreshDebugCanvas(false);
}

void SmartSplitter::setProportion(ProportionArgument value) {
    initializeSmartSplitter();
    if (warningIfNonAttached("setProportion"))
        return;
    const auto* whole = std::get_if<std::int32_t>(&value);
    if (showWarningsDialogs && whole && *whole != 0 && *whole != 1) {
        const std::string eol = platform::EndOfLine;
        platform::MsgBox("The value type passed to the SmartSplitter '" + Name() +
                         "' method 'setProportion' is not a single or double." + eol + eol +
                         "Proportion must be referenced as a single or double - double is "
                         "preferred as that is how it is referenced internally.");
        return;
    }
    proportionValue = std::visit([](auto v) { return static_cast<double>(v); }, value);
    atMinLimit = false;
    atMaxLimit = false;
    const bool wasProportional = StayProportional;
    StayProportional = true;
    behave();
    StayProportional = wasProportional;
    refreshDebugCanvas(true);
}

double SmartSplitter::proportion() {
    initializeSmartSplitter();
    return proportionValue;
}

std::int32_t SmartSplitter::position() {
    initializeSmartSplitter();
    return nearEdge(*this, isVertical);
}

}  // namespace splitter
