// Life cycle: the one-time initialisation, the base control's events and the events
// raised to the owner, the concealed state and the cursor.

#include "splitter/SmartSplitter.h"

#include <algorithm>

#include "platform/ui/Window.h"
#include "splitter/Axis.h"
#include "splitter/CanvasSmartSplitterDebugger.h"
#include "splitter/Int32Conversion.h"

namespace splitter {

SmartSplitter::SmartSplitter(platform::ControlOwner& owner, std::string name)
    : platform::Canvas(owner, std::move(name)) {}

SmartSplitter::~SmartSplitter() = default;

void SmartSplitter::Event_Close() {
    unAttachAllControls();
    debugCanvas = nullptr;
    if (Close)
        Close();
}

void SmartSplitter::Event_MouseEnter() {
    assignCursor();
    if (MouseEnter)
        MouseEnter();
}

void SmartSplitter::Event_MouseUp(int x, int y) {
    if (DisableLiveDrag) {
        const std::int32_t distance =
            clampToInt32(std::int64_t{nearEdge(*this, isVertical)} - positionAtMouseDown);
        adjustAttachedControls(distance, false);
        if (Moved)
            Moved(distance);
    }
    mouseDownTriggered = false;
    // The outline drawn during the drag goes with a redraw of the whole window.
    if (DisableLiveDrag && Window())
        Window()->Refresh(true);
    refreshDebugCanvas(true);
    if (MouseUp)
        MouseUp(x, y);
}

// x and y are relative to the bar's current corner, which moves with it: the
// difference to the point grabbed is how far the bar must go to stay under the mouse.
void SmartSplitter::Event_MouseDrag(int x, int y) {
    moveDistance(
        clampToInt32(isVertical ? std::int64_t{x} - mouseDownX : std::int64_t{y} - mouseDownY),
        false);
    if (debugCanvas)
        debugCanvas->markSplitter(*this, MinLimit, MaxLimit, isVertical);
    if (MouseDrag)
        MouseDrag(x, y);
}

bool SmartSplitter::Event_MouseDown(int x, int y) {
    if (conceal)
        return false;
    assignLimits();
    mouseDownTriggered = true;
    mouseDownX = x;
    mouseDownY = y;
    positionAtMouseDown = nearEdge(*this, isVertical);
    refreshDebugCanvas(true);
    if (MouseDown)
        MouseDown(x, y);
    return true;
}

void SmartSplitter::Event_Open() {
    initializeSmartSplitter();
}

void SmartSplitter::Event_Paint(platform::Graphics& g) {
    drawHandle();
    if (Paint)
        Paint(g);
}

void SmartSplitter::setConceal(bool value) {
    initializeSmartSplitter();
    conceal = value;
    Refresh(true);
}

void SmartSplitter::assignCursor() {
    if (conceal || !Enabled())
        SetMouseCursor(platform::MouseCursor::Default);
    else if (isVertical)
        SetMouseCursor(platform::MouseCursor::SplitterEastWest);
    else
        SetMouseCursor(platform::MouseCursor::SplitterNorthSouth);
}

// Runs once, from the Open event or the first public call, whichever comes first. The
// values the owner set before it (design values) decide which limits and offsets are
// fixed and which the attached controls derive.
void SmartSplitter::initializeSmartSplitter() {
    if (initializedSmartSplitter || initializingSmartSplitter)
        return;
    initializingSmartSplitter = true;
    isVertical = Width() < Height();
    maxLimitPropSet = MaxLimit != 0;
    minLimitPropSet = MinLimit != 0;
    maxLimitOffsetPropSet = MaxLimitOffset != 0;
    minLimitOffsetPropSet = MinLimitOffset != 0;
    if (Debug)
        setDebug(true);
    if (SwapOrientation)
        isVertical = !isVertical;
    positionAtOpen = nearEdge(*this, isVertical);
    windowSizeAtOpen = windowExtent(*this, isVertical);
    windowSizeLast = windowSizeAtOpen;
    SetUseFocusRing(false);
    showWarningsDialogs = false;
    MaxLimitOffset = std::max(0, MaxLimitOffset);
    MinLimitOffset = std::max(0, MinLimitOffset);
    atMaxLimit = false;
    atMinLimit = false;
    doNotAttachEmbeddedControls = false;
    if (!minLimitPropSet)
        MinLimit = kMinLimitNotDerived;
    backgroundDark = sitsOnDarkBackground();
    assignGripPalette();
    assignCursor();
    if (!maxLimitPropSet)
        MaxLimit = windowExtent(*this, isVertical) - extent(*this, isVertical);
    setHandleType(HandleType);
    fillDimpleTables();
    unAttachAllControls();
    if (Open)
        Open();
    if (attachedControl.empty())
        attachNearbyControls();
    assignLimits();
    proportionValue = proportionAt(nearEdge(*this, isVertical));
    proportionAtOpen = proportionValue;
    initializedSmartSplitter = true;
    initializingSmartSplitter = false;
}

}  // namespace splitter
