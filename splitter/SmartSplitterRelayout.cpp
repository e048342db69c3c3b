// Relayout: after the bar moved, each attached control moves, resizes or stays centred
// as its record says, and is hidden while too small, covered by the bar or outside its
// container. It writes only what changed, since a live drag runs it on every step.

#include "splitter/Axis.h"
#include "splitter/CanvasSmartSplitterDebugger.h"
#include "splitter/Int32Conversion.h"
#include "splitter/SmartSplitter.h"

namespace splitter {

namespace {

// How far the bar may cover a control that stays put before it hides it: a horizontal
// bar's grip reads fine over two pixels of a neighbour, a vertical one over one.
std::int32_t coverAllowance(bool vertical) {
    return vertical ? 1 : 2;
}

bool insideParent(const platform::RectControl& c) {
    const platform::RectControl& p = *c.Parent();
    for (const bool x : {true, false}) {
        if (nearEdge(c, x) < nearEdge(p, x) || farEdge(p, x) < farEdge(c, x))
            return false;
    }
    return true;
}

}  // namespace

void SmartSplitter::adjustAttachedControls(std::int32_t distance, bool relayout) {
    const bool v = isVertical;
    // In 64 bits, like every sum below: a bar at an extreme limit must not overflow.
    const std::int64_t position = nearEdge(*this, v);
    const std::int32_t thickness = extent(*this, v);
    const std::int64_t farSide = position + thickness;
    for (std::size_t i = 0; i < attachedControl.size(); ++i) {
        platform::RectControl* c = attachedControl[i];
        if (!c)
            continue;
        std::int32_t start = nearEdge(*c, v);
        std::int32_t size = extent(*c, v);
        const bool behind = attachedControlBehind[i];
        const bool moves = attachedControlShouldMove[i];
        const bool resizes = attachedControlShouldResize[i];
        if (attachedControlShouldCenter[i]) {
            // Centred in the space between the bar and the limit on the control's side.
            start =
                behind
                    ? toInt32(MinLimit + thickness / 2.0 + (position - MinLimit) / 2.0 - size / 2.0)
                    : toInt32(farSide + (MaxLimit - farSide) / 2.0 - size / 2.0);
        } else {
            if (moves)
                start = clampToInt32(std::int64_t{start} + distance);
            if (resizes)
                size = clampToInt32(behind ? std::int64_t{size} + distance
                                           : std::int64_t{size} - distance);
        }

        // Hidden before it shrinks past zero, so it never shows at a clamped size.
        if (size < 1 && c->Visible())
            c->SetVisible(false);
        if (extent(*c, v) != size)
            setExtent(*c, v, size);
        if (nearEdge(*c, v) != start)
            setNearEdge(*c, v, start);

        bool visible = size >= attachedControlMinSizeVisible[i] && size >= 1;
        if (!moves && !resizes) {
            const bool covered = behind ? position + coverAllowance(v) < farEdge(*c, v)
                                        : nearEdge(*c, v) < farSide - coverAllowance(v);
            visible = visible && !covered;
        }
        if (!dynamic_cast<SmartSplitter*>(c) && c->Parent())
            visible = visible && insideParent(*c);
        if (visible && !c->Visible() && attachedControlNormallyVisible[i])
            c->SetVisible(true);
        else if (!visible && c->Visible())
            c->SetVisible(false);

        if (debugCanvas)
            debugCanvas->markControl(*c);
    }
    if (relayout)
        return;
    // Parallel splitters re-derive their limits from the controls just moved.
    for (std::size_t j = 0; j < attachedControl.size(); ++j) {
        auto* other = dynamic_cast<SmartSplitter*>(attachedControl[j]);
        if (other && other->isVertical == isVertical)
            other->behave();
    }
}

}  // namespace splitter
