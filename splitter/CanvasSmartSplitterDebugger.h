#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/Picture.h"

namespace splitter {

class SmartSplitter;

// The debug overlay: a canvas that stretches over its whole window and shows what the
// splitters in debug mode are doing (their rectangles, travel ranges, limit offsets and
// attached controls). The marks are kept in a screen-sized picture with a mask, so that
// only what was drawn covers the window, and a repaint copies only the rectangle that
// holds them. The overlay lets the mouse through to the controls beneath it.
class CanvasSmartSplitterDebugger : public platform::Canvas {
public:
    CanvasSmartSplitterDebugger(platform::ControlOwner& owner, std::string name);

    std::shared_ptr<platform::Picture> p;
    int lastWidth = 0;
    int lastHeight = 0;
    bool debug = false;
    int boxHeight = 0;
    // The rectangle of the picture that holds marks, empty right after clearP.
    int minXdrawn = 0;
    int minYdrawn = 0;
    int maxXdrawn = 0;
    int maxYdrawn = 0;
    bool alreadyWarned = false;

    void Event_Open() override;
    void Event_Paint(platform::Graphics& g) override;

    // Empties the overlay, creating its picture first if needed.
    void clearP();
    // Outlines c in red, crossed when c is hidden.
    void markControl(const platform::RectControl& c);
    // Draws s, its travel range between the limits and its two limit offsets.
    void markSplitter(const SmartSplitter& s, int minLimit, int maxLimit, bool vertical);

protected:
    // The overlay's picture; nullptr when memory is short.
    virtual std::shared_ptr<platform::Picture> newPicture(int width, int height, int depth);

private:
    enum class Alignment { Left, Centred, Right };

    bool createP();
    void setUpPicture();
    void drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
    void drawRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);
    void drawX(const platform::RectControl& c);
    void drawBox(const platform::RectControl& c);
    void drawBoxedString(const std::string& text, std::int64_t x, std::int64_t y,
                         Alignment alignment);
};

}  // namespace splitter
