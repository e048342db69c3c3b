#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Color.h"

namespace splitter {

class CanvasSmartSplitterDebugger;

// A bar that the user drags between other controls of a window. When it moves, the
// controls attached on either side of it are moved, resized, hidden or shown so that the
// space is shared out anew; near its two limits it stops or snaps. It knows nothing of
// the window it sits in: it finds its neighbours by their geometry.
//
// Orientation: a vertical bar (taller than wide) moves left and right, a horizontal one
// up and down. Its position is its Left (vertical) or Top (horizontal); its thickness
// its Width or Height. A control lies behind the bar on the side of smaller
// coordinates and in front of it otherwise. All coordinates are window coordinates.
//
// Every public operation except unAttach, unAttachAllControls and the five per-control
// setters first initialises the splitter once (so does its Open event): the splitter
// must belong to its window by then.
//
// The events it raises to its owner are the canvas's Open, Close, Paint, MouseDown
// (its result is not used), MouseDrag, MouseUp and MouseEnter, and Moved; an event
// that the owner does not bind does nothing.
class SmartSplitter : public platform::Canvas {
public:
    SmartSplitter(platform::ControlOwner& owner, std::string name);
    ~SmartSplitter() override;

    // Raised after the attached controls followed a move, with the bar's signed
    // displacement.
    std::function<void(std::int32_t)> Moved;

    // Properties. Those marked (design) are the ones a window sets before the splitter
    // opens; the rest belong to the splitter.
    bool isVertical = false;
    platform::Color colorLight;
    platform::Color colorDark;
    bool handleLarge = false;  // (design)
    std::int32_t mouseDownX = 0;
    std::int32_t mouseDownY = 0;
    // The attached controls in the order they were attached. The lists marked
    // "parallel" hold one entry per attached control, at the same index.
    std::vector<platform::RectControl*> attachedControl;
    std::int32_t MaxLimit = 0;        // (design) 0: derived from the controls
    std::int32_t MinLimit = 0;        // (design) 0: derived; 9999 while not yet derived
    std::int32_t MaxLimitOffset = 0;  // (design)
    std::int32_t MinLimitOffset = 0;  // (design)
    std::int32_t positionAtOpen = 0;
    std::int32_t windowSizeAtOpen = 0;
    std::int32_t windowSizeLast = 0;
    std::vector<std::int32_t> attachedControlMinSizeVisible;  // parallel
    platform::RectControl* maxAttachedControl = nullptr;
    platform::RectControl* minAttachedControl = nullptr;
    std::vector<bool> attachedControlShouldResize;  // parallel
    std::vector<bool> attachedControlShouldMove;    // parallel
    std::vector<bool> attachedControlBehind;        // parallel
    bool atMinLimit = false;
    bool atMaxLimit = false;
    bool StayProportional = false;  // (design)
    double proportionValue = 0.0;
    double proportionAtOpen = 0.0;
    std::vector<bool> attachedControlShouldCenter;  // parallel
    bool handleDimple = false;                      // (design)
    std::int32_t handleCount = 0;
    platform::Color colorMediumDisabled;
    platform::Color colorLightDisabled;
    platform::Color colorMedium;
    // Grey levels of the large dimple, indexed [column][row]; 1 to 5 are used.
    using DimpleTable = std::array<std::array<double, 6>, 6>;
    DimpleTable dimplePixelValue{};
    platform::Color colorDarkDisabled;
    DimpleTable dimplePixelValueDisabled{};
    bool doNotAttachEmbeddedControls = false;  // (design)
    bool StopAtMinOffset = false;              // (design)
    bool StopAtMaxOffset = false;              // (design)
    bool showWarningsDialogs = false;          // (design)
    std::int32_t positionAtMouseDown = 0;
    bool mouseDownTriggered = false;
    bool conceal = false;
    bool Debug = false;
    bool SwapOrientation = false;
    bool DisableLiveDrag = false;  // (design)
    bool minLimitOffsetPropSet = false;
    bool maxLimitOffsetPropSet = false;
    bool maxLimitPropSet = false;
    bool minLimitPropSet = false;
    std::int32_t HandleType = 0;
    bool backgroundDark = false;
    std::vector<std::int32_t> attachedControlSize;  // parallel
    bool initializedSmartSplitter = false;
    std::vector<bool> attachedControlNormallyVisible;  // parallel
    CanvasSmartSplitterDebugger* debugCanvas = nullptr;
    std::int32_t proportionMin = 0;
    std::int32_t proportionMax = 0;
    bool initializingSmartSplitter = false;

    // The base control's events.
    void Event_Close() override;
    void Event_MouseEnter() override;
    void Event_MouseUp(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    bool Event_MouseDown(int x, int y) override;
    void Event_Open() override;
    void Event_Paint(platform::Graphics& g) override;

    // A number that carries its type: setProportion wants a floating-point one.
    using ProportionArgument = std::variant<std::int32_t, float, double>;

    void attachNearbyControls();
    void attach(platform::RectControl* c);
    void setMaxLimit(std::int32_t value);
    void setMinLimit(std::int32_t value);
    void setMaxLimitOffset(std::int32_t value);
    void setMinLimitOffset(std::int32_t value);
    void resetPosition();
    void setPosition(std::int32_t position);
    void moveDistance(std::int32_t distance, bool relayout);
    void setMaxAttachedControl(platform::RectControl* c, bool onlyIfFarther);
    void setMinAttachedControl(platform::RectControl* c, bool onlyIfFarther);
    void setAttachedControlMinSizeVisible(platform::RectControl* c, std::int32_t size);
    void setAttachedControlShouldResize(platform::RectControl* c, bool value);
    void setAttachedControlShouldMove(platform::RectControl* c, bool value);
    void behave();
    void unAttach(platform::RectControl* c, bool quiet);
    void setProportion(ProportionArgument value);
    void setAttachedControlShouldCenter(platform::RectControl* c, bool value);
    void unAttachAllControls();
    // Makes the min zone end where `c` ends.
    void setMinLimitOffset(const platform::RectControl& c);
    double proportion();
    std::int32_t position();
    void setDebug(bool value);
    void setConceal(bool value);
    // Makes the max zone begin where `c` begins, less the bar's thickness.
    void setMaxLimitOffset(const platform::RectControl& c);
    void setHandleType(std::int32_t type);
    void setAttachedControlNormallyVisible(platform::RectControl* c, bool value);

private:
    // The MinLimit that initialisation leaves while the limit is still to be derived.
    static constexpr std::int32_t kMinLimitNotDerived = 9999;

    // The proportion that `position` stands for; with a zero proportion span, where it
    // has none, the current proportionValue.
    double proportionAt(std::int32_t position) const;
    // Index of `c` in attachedControl, or -1.
    int attachedIndex(const platform::RectControl* c) const;
    // The same, warning that `methodName` was given a control that is not attached.
    int recordFor(const platform::RectControl* c, const std::string& methodName);
    // Runs `visit` on each rectangular control of the window, in the window's order.
    void forEachWindowControl(const std::function<void(platform::RectControl&)>& visit) const;

    // moveDistance for a distance that may lie beyond the 32-bit range (a request for a
    // position far from the bar).
    void moveDistanceExact(std::int64_t distance, bool relayout);
    void adjustAttachedControls(std::int32_t distance, bool relayout);
    void assignLimits();
    std::int32_t suggestMinSizeControlShouldBeVisible(const platform::RectControl& c) const;
    bool suggestWhetherControlShouldResize(const platform::RectControl& c) const;
    std::int32_t suggestOffsetSizeForControl(const platform::RectControl& c) const;
    bool controlCommonlyHasEmbeddedControls(const platform::RectControl& c) const;
    void warningForControlNotAttached(const platform::RectControl* c,
                                      const std::string& methodName);
    bool warningIfNonAttached(const std::string& methodName);
    void refreshDebugCanvas(bool clear);
    // The window's frame kind has the darker background, and the bar is not in a tab
    // panel: the darker palette and dimples suit it.
    bool sitsOnDarkBackground() const;
    // Initialisation's grip colours and dimple grey levels, from backgroundDark.
    void assignGripPalette();
    void fillDimpleTables();
    // setHandleType's automatic choice, and whether the grip shows its normal look.
    void chooseHandleType();
    bool gripLooksNormal() const;
    void drawHandle();
    void drawBar(std::int32_t x, std::int32_t y);
    void drawDimple(std::int32_t x, std::int32_t y);
    void assignCursor();
    void initializeSmartSplitter();
};

}  // namespace splitter
