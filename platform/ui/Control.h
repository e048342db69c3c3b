#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "platform/ui/MouseCursor.h"

class QWidget;

namespace platform {

class ControlOwner;
class RectControl;
class Window;

// Every control: a name and the window it belongs to. Non-rectangular controls (the
// worker-thread control) are Controls only; everything on screen is a RectControl.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    // The window that holds the control (for a panel's control: the window the panel
    // is embedded in), or nullptr.
    virtual platform::Window* Window() const;
    // The window or panel that owns the control; nullptr for a panel itself.
    ControlOwner* Owner() const { return owner_; }

    // Raised by the window once every control of it exists, in creation order, before
    // the window's own Open; and when the window closes. Subclasses override them.
    virtual void Event_Open() {}
    virtual void Event_Close() {}

protected:
    // Registers the control with `owner`, which owns it from then on (none: the
    // creator owns it).
    Control(ControlOwner* owner, std::string name);

private:
    ControlOwner* owner_;
    std::string name_;
};

// A control with a place on screen. Left/Top/Width/Height are window coordinates, one
// frame for all controls of a window whatever container holds them. A width or height
// below 1 is kept as written (the widget is then hidden and given a clamped size).
class RectControl : public Control {
public:
    ~RectControl() override;

    int Left() const;
    int Top() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The container control the control sits in: the tab panel, group box, canvas or
    // embedded panel it was put into, else the embedded panel that owns it; nullptr
    // when it sits directly on its window.
    RectControl* Parent() const;
    // The page of its parent page panel that the control is on (0 otherwise).
    int PanelIndex() const { return panelIndex_; }
    // Moves the control into `parent` (nullptr: the window or panel itself) on page
    // `panelIndex`; its window coordinates stay as they are.
    void SetParent(RectControl* parent, int panelIndex = 0);

    bool LockLeft() const { return lockLeft_; }
    bool LockTop() const { return lockTop_; }
    bool LockRight() const { return lockRight_; }
    bool LockBottom() const { return lockBottom_; }
    void SetLocks(bool left, bool top, bool right, bool bottom);

    platform::MouseCursor MouseCursor() const { return cursor_; }
    void SetMouseCursor(platform::MouseCursor cursor);

    void SetUseFocusRing(bool use);

    // "System" is the system's user-interface font; size 0 is the default size.
    void SetTextFont(const std::string& family);
    void SetTextSize(int points);

    // Whether the control's window is the active window.
    bool Active() const;
    // Redraws the control; `eraseBackground` clears it first (canvases).
    virtual void Refresh(bool eraseBackground = true);

    QWidget* widget() const;

    // The widget that holds the controls placed on page `page` of this control. It
    // covers the control exactly, so their coordinates are relative to Left/Top.
    virtual QWidget* HostWidget(int page) const;
    // The widget that takes the keyboard focus for the control (a tab panel's tabs).
    virtual QWidget* FocusWidget() const { return widget(); }

protected:
    RectControl(ControlOwner* owner, std::string name, QWidget* widget);
    // Puts `widget` in place of the current one (same parent, geometry and state).
    void ReplaceWidget(QWidget* widget);
    // The context of every connection from the widget to the control. It goes before
    // the widget does, so nothing the widget sends while it is destroyed reaches a
    // control whose own part is gone already.
    QObject* Receiver() const { return receiver_.get(); }
    // Called after the control's size changed.
    virtual void Resized() {}

private:
    void applyGeometry();
    void applyVisibility();
    void applyFont();
    int originLeft() const;
    int originTop() const;

    std::unique_ptr<QObject> receiver_ = std::make_unique<QObject>();
    QPointer<QWidget> widget_;
    RectControl* parent_ = nullptr;
    int panelIndex_ = 0;
    int left_ = 0;  // relative to the parent's origin (the window's for no parent)
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool lockLeft_ = false;
    bool lockTop_ = false;
    bool lockRight_ = false;
    bool lockBottom_ = false;
    platform::MouseCursor cursor_ = platform::MouseCursor::Default;
    std::string fontFamily_ = "System";
    int fontSize_ = 0;

    friend class ControlOwner;
};

// What holds controls: a window or an embeddable panel. It owns its controls and
// deletes them when it goes.
class ControlOwner {
public:
    virtual ~ControlOwner();

    // This owner's own controls, in creation order.
    const std::vector<Control*>& OwnControls() const { return controls_; }
    Control* FindControl(const std::string& name) const;
    template <class T>
    T* Find(const std::string& name) const {
        return dynamic_cast<T*>(FindControl(name));
    }

    // The window this owner is (or is embedded in), or nullptr.
    virtual platform::Window* OwnerWindow() const = 0;
    // The widget that holds controls with no parent, and its window coordinates.
    virtual QWidget* ContentWidget() const = 0;
    virtual int ContentLeft() const = 0;
    virtual int ContentTop() const = 0;

protected:
    ControlOwner() = default;
    void DeleteControls();
    virtual void Added(Control& control) { (void)control; }
    virtual void Removed(Control& control) { (void)control; }

private:
    void add(Control& control);
    void remove(Control& control);

    std::vector<Control*> controls_;
    bool deleting_ = false;

    friend class Control;
};

}  // namespace platform
