/*
 * Wraps a Qt scroll bar as a control: properties are read from and written to the widget itself,
 * so no second copy can drift from it. Qt's valueChanged signal leads through RaiseGuarded to
 * Event_ValueChanged, which calls the ValueChanged handler if one is set.
 */
#include "platform/ui/ScrollBar.h"

#include <QScrollBar>

#include "platform/ui/Application.h"
#include "platform/ui/FocusFrame.h"

namespace platform {

namespace {
// Qt's scroll bar draws nothing for the focus, so Tab would seem to stop nowhere on a
// bar that takes it: this one draws a focus frame around itself.
class FocusShowingScrollBar : public QScrollBar {
public:
    FocusShowingScrollBar() : QScrollBar(Qt::Vertical) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        // The bar is painted first, so that the frame lies on top of it.
        QScrollBar::paintEvent(event);
        if (hasFocus())
            DrawFocusFrame(*this);
    }
};
}  // namespace

ScrollBar::ScrollBar(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new FocusShowingScrollBar) {
    QObject::connect(bar(), &QScrollBar::valueChanged, Receiver(),
                     [this] { RaiseGuarded([&] { Event_ValueChanged(); }); });
}

QScrollBar* ScrollBar::bar() const {
    return static_cast<QScrollBar*>(widget());
}

void ScrollBar::Resized() {
    // A square control counts as horizontal.
    bar()->setOrientation(Height() > Width() ? Qt::Vertical : Qt::Horizontal);
}

int ScrollBar::Minimum() const {
    return bar()->minimum();
}

void ScrollBar::SetMinimum(int minimum) {
    // Qt raises the maximum if it would fall below the new minimum, and moves the value into the
    // range.
    bar()->setMinimum(minimum);
}

int ScrollBar::Maximum() const {
    return bar()->maximum();
}

void ScrollBar::SetMaximum(int maximum) {
    // Lowering the maximum to 50 while the value is 80 makes the value 50, which raises
    // ValueChanged.
    bar()->setMaximum(maximum);
}

int ScrollBar::Value() const {
    return bar()->value();
}

void ScrollBar::SetValue(int value) {
    // Qt clamps the value to the range first.
    bar()->setValue(value);
}

int ScrollBar::LineStep() const {
    return bar()->singleStep();
}

void ScrollBar::SetLineStep(int step) {
    bar()->setSingleStep(step);
}

int ScrollBar::PageStep() const {
    return bar()->pageStep();
}

void ScrollBar::SetPageStep(int step) {
    bar()->setPageStep(step);
}

bool ScrollBar::LiveScroll() const {
    return bar()->hasTracking();
}

void ScrollBar::SetLiveScroll(bool live) {
    bar()->setTracking(live);
}

bool ScrollBar::AcceptFocus() const {
    return bar()->focusPolicy() != Qt::NoFocus;
}

void ScrollBar::SetAcceptFocus(bool accept) {
    // StrongFocus accepts both Tab and clicks.
    bar()->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
}

void ScrollBar::Event_ValueChanged() {
    if (ValueChanged)
        ValueChanged();
}

}  // namespace platform
