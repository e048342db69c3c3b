#pragma once

#include <memory>
#include <optional>

#include <QIcon>
#include <QImage>

#include "platform/ui/Graphics.h"

namespace platform {

// An off-screen picture, shared by reference like the framework's pictures. Its mask
// (a picture of the same size) decides what of it is drawn: white pixels transparent,
// black opaque, greys in between.
class Picture {
public:
    Picture(int width, int height);
    explicit Picture(QImage image);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A new picture, or nullptr when the size is not positive or memory is short.
    static std::shared_ptr<Picture> New(int width, int height, int depth = 32);
    // The picture with `number` in the application's resources (":/pictures/<n>.png"),
    // or nullptr when there is none.
    static std::shared_ptr<Picture> FromResource(int number);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    // Draws on the picture.
    platform::Graphics& Graphics() { return graphics_; }

    // The mask, created all black (fully opaque) on first use.
    std::shared_ptr<Picture> Mask();
    void SetMask(std::shared_ptr<Picture> mask) { mask_ = std::move(mask); }

    // 1: white pixels are transparent; 0: none is.
    void SetTransparent(int transparent) { transparent_ = transparent; }

    QImage& image() { return image_; }
    // The picture as it is drawn: mask and transparency applied. It is composed once
    // and kept until the picture, its mask or the mask's pixels change, so that every
    // row or repaint that shows the picture shares one image.
    QImage Composed() const;
    // The same for one region only, so that drawing part of a large picture costs
    // only that part.
    QImage Composed(const QRect& region) const;
    // The composed picture as an icon, made on first use and kept as the composed
    // image is.
    QIcon Icon() const;

private:
    // What the composition depends on. A QImage's cache key changes whenever its pixels
    // may have changed (every drawing, fill or write detaches it), so a kept composition
    // is stale exactly when this differs.
    struct CompositionKey {
        qint64 image = 0;
        const Picture* mask = nullptr;
        qint64 maskImage = 0;
        int transparent = 0;
        bool operator==(const CompositionKey&) const = default;
    };
    CompositionKey compositionKey() const;
    void compose() const;

    QImage image_;
    platform::Graphics graphics_;
    std::shared_ptr<Picture> mask_;
    int transparent_ = 0;

    mutable std::optional<CompositionKey> composedKey_;
    mutable QImage composed_;
    mutable QIcon icon_;
};

}  // namespace platform
