#include "splitter/CanvasSmartSplitterDebugger.h"

#include <algorithm>

#include "platform/dialogs/DialogService.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "splitter/Int32Conversion.h"
#include "splitter/SmartSplitter.h"

namespace splitter {

using platform::Color;
using platform::RectControl;

namespace {

const Color kRed = platform::RGB(200, 0, 0);
const Color kBlue = platform::RGB(0, 0, 150);
const Color kGreen = platform::RGB(0, 150, 0);
const Color kLabelText = platform::HSV(0, 0, 0.94);
// Mask greys: white leaves the window visible, darker covers it more.
const Color kMaskClear = platform::RGB(255, 255, 255);
const Color kMaskLine = platform::RGB(68, 68, 68);
const Color kMaskLabel = platform::RGB(34, 34, 34);

constexpr int kBoxHeight = 11;

}  // namespace

CanvasSmartSplitterDebugger::CanvasSmartSplitterDebugger(platform::ControlOwner& owner,
                                                         std::string name)
    : Canvas(owner, std::move(name)) {
    SetLetsMouseThrough(true);
}

void CanvasSmartSplitterDebugger::Event_Open() {
    SetLocks(true, true, true, true);
    if (platform::Window* window = Window())
        SetBounds(0, 0, window->Width(), window->Height());
    boxHeight = kBoxHeight;
}

// Only the part of the marked rectangle that lies on the picture holds marks; the
// rectangle itself may reach far beyond it, to the ends of the 32-bit range.
void CanvasSmartSplitterDebugger::Event_Paint(platform::Graphics& g) {
    if (debug && p) {
        const int left = std::max(minXdrawn, 0);
        const int top = std::max(minYdrawn, 0);
        const int w = std::min(maxXdrawn, p->Width()) - left;
        const int h = std::min(maxYdrawn, p->Height()) - top;
        if (w > 0 && h > 0)
            g.DrawPicture(*p, left, top, w, h, left, top, w, h);
    }
    if (Width() != lastWidth || Height() != lastHeight)
        clearP();
    lastWidth = Width();
    lastHeight = Height();
}

std::shared_ptr<platform::Picture> CanvasSmartSplitterDebugger::newPicture(int width, int height,
                                                                           int depth) {
    return platform::Picture::New(width, height, depth);
}

// The picture has the main screen's size, so that no resize of the window needs a new
// one. Without memory for it the overlay says so once and then tries again silently.
bool CanvasSmartSplitterDebugger::createP() {
    if (debug && !p) {
        const platform::ScreenInfo screen = platform::Screen(0);
        p = newPicture(screen.Width, screen.Height, screen.Depth);
        if (p) {
            setUpPicture();
        } else if (!alreadyWarned) {
            alreadyWarned = true;
            platform::MsgBox(
                "CanvasSmartSplitterDebugger can not be initialized.   Not enough available "
                "memory.");
        }
    }
    return !p;
}

void CanvasSmartSplitterDebugger::setUpPicture() {
    for (platform::Graphics* g : {&p->Graphics(), &p->Mask()->Graphics()}) {
        // The mask's pen matches the picture's, so that a mark shows whole.
        g->PenWidth = 2;
        g->PenHeight = 2;
    }
    platform::Graphics& g = p->Graphics();
    g.TextFont = "Geneva";
    g.TextSize = 9;
    g.Bold = true;
    p->SetTransparent(1);
}

void CanvasSmartSplitterDebugger::clearP() {
    if (createP())
        return;
    p->Graphics().ClearRect(0, 0, Width(), Height());
    platform::Graphics& mask = p->Mask()->Graphics();
    mask.ForeColor = kMaskClear;
    mask.FillRect(0, 0, Width(), Height());
    minXdrawn = Width();
    minYdrawn = Height();
    maxXdrawn = 0;
    maxYdrawn = 0;
}

// The marks' coordinates are sums of limits, offsets and edges, taken in 64 bits so
// that a bar with limits at the extremes of the 32-bit range does not overflow; they
// come back to Int32 here, where they are drawn.
void CanvasSmartSplitterDebugger::drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                           std::int64_t y2) {
    const int a = clampToInt32(x1), b = clampToInt32(y1), c = clampToInt32(x2),
              d = clampToInt32(y2);
    p->Graphics().DrawLine(a, b, c, d);
    platform::Graphics& mask = p->Mask()->Graphics();
    mask.ForeColor = kMaskLine;
    mask.DrawLine(a, b, c, d);
}

void CanvasSmartSplitterDebugger::drawRect(std::int64_t x, std::int64_t y, std::int64_t width,
                                           std::int64_t height) {
    const int left = clampToInt32(x), top = clampToInt32(y);
    const int w = clampToInt32(width), h = clampToInt32(height);
    p->Graphics().DrawRect(left, top, w, h);
    platform::Graphics& mask = p->Mask()->Graphics();
    mask.ForeColor = kMaskLine;
    mask.DrawRect(left, top, w, h);
    minXdrawn = std::min(minXdrawn, left);
    minYdrawn = std::min(minYdrawn, top);
    maxXdrawn = std::max(maxXdrawn, clampToInt32(x + width));
    maxYdrawn = std::max(maxYdrawn, clampToInt32(y + height));
}

void CanvasSmartSplitterDebugger::drawX(const RectControl& c) {
    const std::int64_t right = std::int64_t{c.Left()} + c.Width() - 2;
    const std::int64_t bottom = std::int64_t{c.Top()} + c.Height() - 2;
    drawLine(c.Left(), c.Top(), right, bottom);
    drawLine(c.Left(), bottom, right, c.Top());
}

void CanvasSmartSplitterDebugger::drawBox(const RectControl& c) {
    drawRect(c.Left(), c.Top(), c.Width(), c.Height());
    if (!c.Visible())
        drawX(c);
}

// A label in a box of the current pen colour with near-white text. It does not widen
// the rectangle that a repaint copies.
void CanvasSmartSplitterDebugger::drawBoxedString(const std::string& text, std::int64_t x,
                                                  std::int64_t y, Alignment alignment) {
    platform::Graphics& g = p->Graphics();
    const int w = toInt32(g.StringWidth(text) + 2.0);
    if (alignment == Alignment::Centred)
        x = toInt32(x - w / 2.0);
    else if (alignment == Alignment::Right)
        x -= w;
    const int left = clampToInt32(x), top = clampToInt32(y);
    g.FillRect(left, top, w, boxHeight);
    platform::Graphics& mask = p->Mask()->Graphics();
    mask.ForeColor = kMaskLabel;
    mask.FillRect(left, top, w, boxHeight);
    const Color pen = g.ForeColor;
    g.ForeColor = kLabelText;
    g.DrawString(text, clampToInt32(x + 1), clampToInt32(y + 9));
    g.ForeColor = pen;
}

// Marks made while the bar is dragged show at once: the controls that the bar moves
// beneath the overlay do not repaint it.
void CanvasSmartSplitterDebugger::markControl(const RectControl& c) {
    if (!p)
        return;
    p->Graphics().ForeColor = kRed;
    drawBox(c);
    Refresh(true);
}

void CanvasSmartSplitterDebugger::markSplitter(const SmartSplitter& s, int minLimit, int maxLimit,
                                               bool vertical) {
    if (!p)
        return;
    const std::int64_t minL = minLimit;
    const std::int64_t maxL = maxLimit;
    const std::int64_t left = s.Left();
    const std::int64_t top = s.Top();
    platform::Graphics& g = p->Graphics();
    g.ForeColor = kGreen;
    drawBox(s);
    const std::string minOffset = "minLOffset=" + std::to_string(s.MinLimitOffset);
    const std::string maxOffset = "maxLOffset=" + std::to_string(s.MaxLimitOffset);
    const std::string minText = "minLimit=" + std::to_string(minLimit);
    const std::string maxText = "maxLimit=" + std::to_string(maxLimit);
    if (vertical) {
        const std::int64_t bottom = top + s.Height() - 2;
        g.ForeColor = kBlue;
        std::int64_t x = minL + s.MinLimitOffset;
        drawLine(x, top, x, bottom);
        drawBoxedString(minOffset, x, toInt32(top + s.Height() / 2.0 - boxHeight), Alignment::Left);
        x = maxL - s.MaxLimitOffset;
        drawLine(x, top, x, bottom);
        drawBoxedString(maxOffset, x, toInt32(top + s.Height() / 2.0), Alignment::Right);
        g.ForeColor = kGreen;
        drawRect(minL, top, maxL - minL, s.Height());
        drawLine(minL + 20, top, maxL - 22, bottom);
        drawBoxedString(minText, minL, top, Alignment::Left);
        drawBoxedString(maxText, maxL, top + s.Height() - boxHeight, Alignment::Right);
    } else {
        const std::int64_t right = left + s.Width() - 2;
        const std::int64_t middle = toInt32(left + s.Width() / 2.0);
        g.ForeColor = kBlue;
        std::int64_t y = minL + s.MinLimitOffset;
        drawLine(left, y, right, y);
        drawBoxedString(minOffset, middle, y, Alignment::Centred);
        y = maxL - s.MaxLimitOffset;
        drawLine(left, y, right, y);
        drawBoxedString(maxOffset, middle, y - boxHeight + 2, Alignment::Centred);
        g.ForeColor = kGreen;
        drawRect(left, minL, s.Width(), maxL - minL);
        drawLine(left + 20, minL, left + s.Width() - 22, maxL - 2);
        drawBoxedString(minText, left, minL, Alignment::Left);
        drawBoxedString(maxText, left + s.Width(), maxL - boxHeight, Alignment::Right);
    }
    Refresh(true);
}

}  // namespace splitter
