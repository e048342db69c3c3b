#pragma once

#include <functional>

#include "platform/ui/Control.h"

class QScrollBar;

namespace platform {

// A scroll bar, vertical when the control is higher than wide. ValueChanged is raised
// on every change of Value, by the user or from code; with LiveScroll on also while
// the thumb is dragged, otherwise when it is released.
class ScrollBar : public RectControl {
public:
    ScrollBar(ControlOwner& owner, std::string name);

    int Minimum() const;
    void SetMinimum(int minimum);
    int Maximum() const;
    void SetMaximum(int maximum);
    int Value() const;
    void SetValue(int value);
    int LineStep() const;
    void SetLineStep(int step);
    int PageStep() const;
    void SetPageStep(int step);
    bool LiveScroll() const;
    void SetLiveScroll(bool live);
    bool AcceptFocus() const;
    void SetAcceptFocus(bool accept);

    std::function<void()> ValueChanged;
    virtual void Event_ValueChanged();

protected:
    void Resized() override;

private:
    QScrollBar* bar() const;
};

}  // namespace platform
