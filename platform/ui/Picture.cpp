/*
 * Keeps an ARGB image to draw on and merges it, for display, with a greyscale mask and the
 * white-is-transparent setting. Requests for the whole image or the icon go through compose(),
 * which rebuilds the kept result only when the composition key differs. Region requests skip that
 * cache and compute their part afresh.
 */
#include "platform/ui/Picture.h"

#include <QColor>
#include <QPixmap>

namespace platform {

// A new picture is white and opaque, as the framework's are.
Picture::Picture(int width, int height) : Picture(QImage(width, height, QImage::Format_ARGB32)) {
    image_.fill(Qt::white);
}

// The fixed 32-bit format lets the composing loop read scan lines as QRgb. The lambda holds
// `this`, so the graphics object is tied to this one instance.
Picture::Picture(QImage image)
    : image_(image.convertToFormat(QImage::Format_ARGB32)),
      graphics_([this]() -> QImage& { return image_; }, {}, RGB(255, 255, 255)) {}

std::shared_ptr<Picture> Picture::New(int width, int height, int) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto picture = std::make_shared<Picture>(width, height);
    // QImage signals a failed allocation by being null, not by throwing.
    if (picture->image_.isNull())
        return nullptr;
    return picture;
}

std::shared_ptr<Picture> Picture::FromResource(int number) {
    QImage image(QStringLiteral(":/pictures/%1.png").arg(number));
    if (image.isNull())
        return nullptr;
    return std::make_shared<Picture>(std::move(image));
}

std::shared_ptr<Picture> Picture::Mask() {
    if (!mask_) {
        mask_ = std::make_shared<Picture>(Width(), Height());
        mask_->image_.fill(Qt::black);
    }
    return mask_;
}

Picture::CompositionKey Picture::compositionKey() const {
    return {image_.cacheKey(), mask_.get(), mask_ ? mask_->image_.cacheKey() : 0, transparent_};
}

void Picture::compose() const {
    const CompositionKey key = compositionKey();
    if (composedKey_ == key)
        return;
    composed_ = Composed(image_.rect());
    // Icon() builds a new one from composed_ when next asked.
    icon_ = QIcon();
    composedKey_ = key;
}

QImage Picture::Composed() const {
    compose();
    return composed_;
}

QIcon Picture::Icon() const {
    compose();
    if (icon_.isNull())
        icon_ = QIcon(QPixmap::fromImage(composed_));
    return icon_;
}

// Mask grey g leaves (255 - g) / 255 of the pixel; Transparent 1 drops white pixels.
QImage Picture::Composed(const QRect& region) const {
    const QRect area = region.intersected(image_.rect());
    // With nothing to apply, the whole image is returned as a shared QImage, without copying
    // pixels.
    if (!mask_ && transparent_ != 1)
        return area == image_.rect() ? image_ : image_.copy(area);
    QImage result = image_.copy(area);
    // The mask is scaled to the full picture before cutting, so its pixels line up with the
    // region's. Its own mask is ignored.
    const QImage mask = mask_ ? mask_->image_.scaled(image_.size()).copy(area) : QImage();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* maskLine =
            mask_ ? reinterpret_cast<const QRgb*>(mask.constScanLine(y)) : nullptr;
        for (int x = 0; x < result.width(); ++x) {
            int alpha = qAlpha(line[x]);
            if (transparent_ == 1 && (line[x] & 0xFFFFFF) == 0xFFFFFF)
                alpha = 0;
            // Alpha 200 under grey 100 gives 200 * 155 / 255 = 121, rounded down.
            if (maskLine)
                alpha = alpha * (255 - qGray(maskLine[x])) / 255;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return result;
}

}  // namespace platform
