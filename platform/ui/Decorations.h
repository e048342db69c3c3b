#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace platform {

class Picture;

// A separator line, horizontal when the control is wider than high.
class Separator : public RectControl {
public:
    Separator(ControlOwner& owner, std::string name);

protected:
    void Resized() override;
};

// A spinning wheel that shows work in progress while visible.
class ProgressWheel : public RectControl {
public:
    ProgressWheel(ControlOwner& owner, std::string name);
};

// The kinds below exist for class tests; the program creates none.

class Rectangle : public RectControl {
public:
    Rectangle(ControlOwner& owner, std::string name);
    void SetFillColor(Color color);
    void SetBorderColor(Color color);
};

class Placard : public RectControl {
public:
    Placard(ControlOwner& owner, std::string name);
};

class ImageWell : public RectControl {
public:
    ImageWell(ControlOwner& owner, std::string name);
    std::shared_ptr<Picture> Image() const { return image_; }
    void SetImage(std::shared_ptr<Picture> image);

private:
    std::shared_ptr<Picture> image_;
};

// A line from the control's top-left corner to its bottom-right corner.
class Line : public RectControl {
public:
    Line(ControlOwner& owner, std::string name);
    void SetBorderColor(Color color);
};

}  // namespace platform
