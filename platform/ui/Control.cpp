/*
 * Keeps controls registered with an owner and mirrors each on-screen control onto a Qt widget.
 * Places come in as window coordinates, are stored relative to the parent or owner, and reach the
 * widget through applyGeometry and then applyVisibility. A control's destructor takes it out of
 * the owner's list, while an owner that goes first deletes the controls still listed.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QWidget>

#include "platform/ui/Canvas.h"
#include "platform/ui/Window.h"

namespace platform {

// Added runs while only this base part is built, so a virtual call or dynamic_cast on the control
// there does not reach the derived class yet.
Control::Control(ControlOwner* owner, std::string name) : owner_(owner), name_(std::move(name)) {
    if (owner_)
        owner_->add(*this);
}

Control::~Control() {
    if (owner_)
        owner_->remove(*this);
}

platform::Window* Control::Window() const {
    return owner_ ? owner_->OwnerWindow() : nullptr;
}

RectControl::RectControl(ControlOwner* owner, std::string name, QWidget* widget)
    : Control(owner, std::move(name)), widget_(widget) {
    if (owner)
        widget_->setParent(owner->ContentWidget());
    applyFont();
    applyGeometry();
    applyVisibility();
}

RectControl::~RectControl() {
    receiver_.reset();
    // The QPointer is null when Qt has already deleted the widget along with its parent, and
    // deleting null does nothing.
    delete widget_.data();
}

QWidget* RectControl::widget() const {
    return widget_.data();
}

int RectControl::originLeft() const {
    if (parent_)
        return parent_->Left();
    return Owner() ? Owner()->ContentLeft() : 0;
}

int RectControl::originTop() const {
    if (parent_)
        return parent_->Top();
    return Owner() ? Owner()->ContentTop() : 0;
}

int RectControl::Left() const {
    return originLeft() + left_;
}

int RectControl::Top() const {
    return originTop() + top_;
}

void RectControl::SetLeft(int left) {
    SetBounds(left, Top(), width_, height_);
}

void RectControl::SetTop(int top) {
    SetBounds(Left(), top, width_, height_);
}

void RectControl::SetWidth(int width) {
    SetBounds(Left(), Top(), width, height_);
}

void RectControl::SetHeight(int height) {
    SetBounds(Left(), Top(), width_, height);
}

void RectControl::SetBounds(int left, int top, int width, int height) {
    // Only the offset is stored, so children follow their container. With the parent at 100, a
    // left of 130 is kept as 30; once the parent moves to 150, Left() gives 180.
    left_ = left - originLeft();
    top_ = top - originTop();
    width_ = width;
    height_ = height;
    applyGeometry();
    applyVisibility();
}

// Qt holds no size below 0, and a widget of size 0 may still draw a frame: a side
// below 1 hides the widget while the logical size stays as written. Qt works out a
// widget's far edge in int, so a place or size beyond its widget size limit (far off
// any screen) is given to it at that limit.
void RectControl::applyGeometry() {
    if (!widget_)
        return;
    const auto place = [](int p) { return std::clamp(p, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
    const auto side = [](int s) { return std::clamp(s, 0, QWIDGETSIZE_MAX); };
    const QSize before = widget_->size();
    widget_->setGeometry(place(left_), place(top_), side(width_), side(height_));
    // Compares the widget's clamped size, so a pure move, or a width going from 0 to -5, does not
    // raise Resized. During construction the call reaches the empty Resized of this class, not an
    // override.
    if (widget_->size() != before)
        Resized();
}

void RectControl::applyVisibility() {
    if (!widget_)
        return;
    // Showing a widget that has no parent would open it as a separate top-level window.
    const bool shown = visible_ && width_ >= 1 && height_ >= 1 && widget_->parentWidget();
    widget_->setVisible(shown);
}

void RectControl::SetVisible(bool visible) {
    visible_ = visible;
    applyVisibility();
}

void RectControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

RectControl* RectControl::Parent() const {
    if (parent_)
        return parent_;
    return dynamic_cast<RectControl*>(Owner());
}

void RectControl::SetParent(RectControl* parent, int panelIndex) {
    // The window coordinates must be read before parent_ changes, as they depend on the old
    // origin. A control at 130 in a parent at 100 (offset 30) gets offset 80 in a parent at 50.
    const int left = Left();
    const int top = Top();
    parent_ = parent;
    panelIndex_ = panelIndex;
    QWidget* host = nullptr;
    if (parent_)
        host = parent_->HostWidget(panelIndex_);
    else if (Owner())
        host = Owner()->ContentWidget();
    else if (Window())
        host = Window()->ContentWidget();
    // Qt hides a widget when its parent is set; SetBounds below shows it again through
    // applyVisibility.
    widget_->setParent(host);
    SetBounds(left, top, width_, height_);
}

void RectControl::SetLocks(bool left, bool top, bool right, bool bottom) {
    lockLeft_ = left;
    lockTop_ = top;
    lockRight_ = right;
    lockBottom_ = bottom;
}

void RectControl::SetMouseCursor(platform::MouseCursor cursor) {
    cursor_ = cursor;
    switch (cursor) {
        case MouseCursor::Default:
            widget_->unsetCursor();
            break;
        case MouseCursor::SplitterEastWest:
            widget_->setCursor(Qt::SplitHCursor);
            break;
        case MouseCursor::SplitterNorthSouth:
            widget_->setCursor(Qt::SplitVCursor);
            break;
    }
}

void RectControl::SetUseFocusRing(bool use) {
    widget_->setAttribute(Qt::WA_MacShowFocusRect, use);
}

void RectControl::SetTextFont(const std::string& family) {
    fontFamily_ = family;
    applyFont();
}

void RectControl::SetTextSize(int points) {
    fontSize_ = points;
    applyFont();
}

// The framework's sizes are points at 72 per inch, that is pixels.
void RectControl::applyFont() {
    // Starting from the application font each time lets a return to "System" or size 0 drop the
    // earlier choice.
    QFont font = QApplication::font();
    if (fontFamily_ != "System")
        font.setFamily(QString::fromStdString(fontFamily_));
    if (fontSize_ > 0)
        font.setPixelSize(fontSize_);
    widget_->setFont(font);
}

bool RectControl::Active() const {
    return Window() && Window()->Active();
}

void RectControl::Refresh(bool eraseBackground) {
    Canvas::RefreshAllWithin(widget_, eraseBackground);
    widget_->update();
}

QWidget* RectControl::HostWidget(int) const {
    return widget_;
}

// The receiver outlives the swap, but connections from the old widget end with it, so the caller
// must connect the new one.
void RectControl::ReplaceWidget(QWidget* widget) {
    QWidget* old = widget_;
    widget->setParent(old->parentWidget());
    widget->setEnabled(old->isEnabled());
    widget->setFont(old->font());
    // Copied only when set explicitly; otherwise the new widget goes on inheriting its parent's
    // cursor.
    if (old->testAttribute(Qt::WA_SetCursor))
        widget->setCursor(old->cursor());
    // Needs the old widget alive and under the same parent, so it comes before the delete.
    widget->stackUnder(old);
    widget_ = widget;
    delete old;
    applyGeometry();
    applyVisibility();
}

ControlOwner::~ControlOwner() {
    DeleteControls();
}

void ControlOwner::DeleteControls() {
    // Each deleted control calls remove from its destructor; the flag makes that call return, so
    // Removed runs once per control, here, while the control is still whole. Called from the base
    // destructor, this reaches only the base Removed, so a subclass that needs its override must
    // call DeleteControls in its own destructor.
    deleting_ = true;
    while (!controls_.empty()) {
        Control* last = controls_.back();
        controls_.pop_back();
        Removed(*last);
        delete last;
    }
    deleting_ = false;
}

Control* ControlOwner::FindControl(const std::string& name) const {
    // With duplicate names the control created first is found.
    auto found = std::find_if(controls_.begin(), controls_.end(),
                              [&](Control* c) { return c->Name() == name; });
    return found == controls_.end() ? nullptr : *found;
}

void ControlOwner::add(Control& control) {
    controls_.push_back(&control);
    Added(control);
}

void ControlOwner::remove(Control& control) {
    if (deleting_)
        return;
    auto found = std::find(controls_.begin(), controls_.end(), &control);
    if (found == controls_.end())
        return;
    controls_.erase(found);
    Removed(control);
}

}  // namespace platform
