/*
 * Draws lines, rectangles, text and pictures on an image that is fetched anew for each operation.
 * The drawing methods pass a callback to paint, which opens a painter, runs the callback, closes
 * the painter and then reports the change. Colour, pen and font fields are read when a method is
 * called, so they must be set before it. On a null image nothing is drawn or reported.
 */
#include "platform/ui/Graphics.h"

#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "platform/ui/Picture.h"

namespace platform {

namespace {
QColor toQt(Color c) {
    return QColor(c.Red, c.Green, c.Blue);
}
}  // namespace

Graphics::Graphics(std::function<QImage&()> target, std::function<void()> changed,
                   std::optional<Color> background)
    : target_(std::move(target)), changed_(std::move(changed)), background_(background) {}

int Graphics::Width() const {
    return target_().width();
}

int Graphics::Height() const {
    return target_().height();
}

void Graphics::paint(const std::function<void(QPainter&)>& draw) {
    QImage& image = target_();
    if (image.isNull())
        return;
    {
        // The inner block ends the painter before changed_ runs, so no painter is active on the
        // image when the callback uses it.
        QPainter painter(&image);
        draw(painter);
    }
    if (changed_)
        changed_();
}

void Graphics::fill(QPainter& painter, int x, int y, int width, int height) const {
    if (width > 0 && height > 0)
        painter.fillRect(x, y, width, height, toQt(ForeColor));
}

// Bresenham, stamping the pen at every point, so both end points are drawn.
void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    paint([&](QPainter& painter) {
        const int dx = std::abs(x2 - x1);
        const int dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1;
        const int sy = y1 < y2 ? 1 : -1;
        // dy is negative, so error weighs both axes in one number. From (0, 0) to (3, 1) it starts
        // at 3 - 1 = 2, and the stamps fall on (0, 0), (1, 0), (2, 1) and (3, 1).
        int error = dx + dy;
        int x = x1;
        int y = y1;
        while (true) {
            // The point is the pen's top-left corner: a thicker pen grows to the right and down.
            fill(painter, x, y, PenWidth, PenHeight);
            if (x == x2 && y == y2)
                break;
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += sx;
            }
            if (twice <= dx) {
                error += dx;
                y += sy;
            }
        }
    });
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    // Keeps a thick pen inside the rectangle: a pen 5 wide on a width of 3 becomes 3.
    const int pw = std::min(PenWidth, width);
    const int ph = std::min(PenHeight, height);
    paint([&](QPainter& painter) {
        fill(painter, x, y, width, ph);
        fill(painter, x, y + height - ph, width, ph);
        fill(painter, x, y, pw, height);
        fill(painter, x + width - pw, y, pw, height);
    });
}

void Graphics::FillRect(int x, int y, int width, int height) {
    // An empty rectangle fills nothing, yet the change is still reported.
    paint([&](QPainter& painter) { fill(painter, x, y, width, height); });
}

void Graphics::ClearRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    paint([&](QPainter& painter) {
        // Source mode replaces the pixels; under the default blending a transparent fill would
        // leave them as they were.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(x, y, width, height,
                         background_ ? toQt(*background_) : QColor(Qt::transparent));
    });
}

namespace {
// Shared by DrawString and StringWidth, so text is measured with the font it is drawn in. Sizes
// round to whole pixels: 12.5 becomes 13.
QFont fontFor(const std::string& family, double size, bool bold, bool italic, bool aliased) {
    QFont font = QApplication::font();
    if (family != "System")
        font.setFamily(QString::fromStdString(family));
    if (size > 0)
        font.setPixelSize(static_cast<int>(std::lround(size)));
    font.setBold(bold);
    font.setItalic(italic);
    if (aliased)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
}  // namespace

void Graphics::DrawString(const std::string& text, int x, int y) {
    paint([&](QPainter& painter) {
        painter.setFont(fontFor(TextFont, TextSize, Bold, Italic, UseOldRenderer));
        painter.setPen(toQt(ForeColor));
        painter.drawText(x, y, QString::fromStdString(text));
    });
}

double Graphics::StringWidth(const std::string& text) const {
    const QFontMetricsF metrics(fontFor(TextFont, TextSize, Bold, Italic, UseOldRenderer));
    return metrics.horizontalAdvance(QString::fromStdString(text));
}

void Graphics::DrawPicture(const Picture& picture, int x, int y) {
    // The negative source size selects the whole picture.
    DrawPicture(picture, x, y, picture.Width(), picture.Height(), 0, 0, -1, -1);
}

void Graphics::DrawPicture(const Picture& picture, int x, int y, int width, int height, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight) {
    const QRect whole(0, 0, picture.Width(), picture.Height());
    const QRect from = sourceWidth < 0 || sourceHeight < 0
                           ? whole
                           : QRect(sourceX, sourceY, sourceWidth, sourceHeight);
    // Only the part drawn is composed with the mask: a large picture costs what is shown.
    const QRect area = from.intersected(whole);
    const QImage source = picture.Composed(area);
    // Moves the source rectangle into the composed part's coordinates but keeps its full size, so
    // the scale holds when it reaches past the picture. For a picture 100 wide, a source at 80 of
    // width 40 composes 20 columns and becomes 0 with width 40.
    const QRect inSource = from.translated(-area.topLeft());
    paint([&](QPainter& painter) {
        painter.drawImage(QRect(x, y, width, height), source, inSource);
    });
}

}  // namespace platform
