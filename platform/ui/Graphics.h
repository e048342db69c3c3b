#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

class QImage;
class QPainter;

namespace platform {

class Picture;

// A drawing context on a picture or a canvas, in pixels with (0, 0) at the top-left.
// Lines and rectangles are drawn without anti-aliasing, exactly on the pixel grid.
class Graphics {
public:
    // Draws on the image that `target` returns at the time of each operation; `changed`
    // is called after each operation (a canvas schedules its repaint with it). ClearRect
    // clears to `background`, or to transparent when there is none.
    Graphics(std::function<QImage&()> target, std::function<void()> changed = {},
             std::optional<Color> background = std::nullopt);

    int Width() const;
    int Height() const;

    Color ForeColor;
    int PenWidth = 1;
    int PenHeight = 1;
    std::string TextFont = "System";
    double TextSize = 0;  // 0: the default size
    bool Bold = false;
    bool Italic = false;
    // The old renderer draws text without anti-aliasing.
    bool UseOldRenderer = false;

    // Both end points are drawn; a line from a point to itself sets that pixel.
    void DrawLine(int x1, int y1, int x2, int y2);
    // The outline, PenWidth/PenHeight thick, inside the rectangle.
    void DrawRect(int x, int y, int width, int height);
    void FillRect(int x, int y, int width, int height);
    // Clears to the background (transparent).
    void ClearRect(int x, int y, int width, int height);
    // Draws `text` on one line; y is the base line.
    void DrawString(const std::string& text, int x, int y);
    double StringWidth(const std::string& text) const;
    // Draws the source rectangle of `picture` (whole picture when the source width or
    // height is negative) scaled into the destination rectangle.
    void DrawPicture(const Picture& picture, int x, int y);
    void DrawPicture(const Picture& picture, int x, int y, int width, int height, int sourceX,
                     int sourceY, int sourceWidth, int sourceHeight);

private:
    void paint(const std::function<void(QPainter&)>& draw);
    void fill(QPainter& painter, int x, int y, int width, int height) const;

    std::function<QImage&()> target_;
    std::function<void()> changed_;
    std::optional<Color> background_;
};

}  // namespace platform
