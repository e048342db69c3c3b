#pragma once

#include "platform/ui/Control.h"

namespace platform {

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
};

class Placard : public RectControl {
public:
    Placard(ControlOwner& owner, std::string name);
};

class ImageWell : public RectControl {
public:
    ImageWell(ControlOwner& owner, std::string name);
};

// A line from the control's top-left corner to its bottom-right corner.
class Line : public RectControl {
public:
    Line(ControlOwner& owner, std::string name);
};

}  // namespace platform
