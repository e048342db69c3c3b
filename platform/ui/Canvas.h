#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/Graphics.h"

class QImage;
class QWidget;

namespace platform {

class Picture;

// A control with its own drawing surface and mouse events.
//
// Drawing: the canvas keeps what is drawn on it. Refresh (and the first showing, a
// move or a change of size, its window becoming active or inactive, and its being
// enabled or disabled) repaints it: the surface is cleared when EraseBackground is on, then
// Paint is raised. Drawing through Graphics() at any other time shows at once and
// stays until the next repaint. The backdrop picture lies beneath the surface.
//
// Mouse: MouseDown returning true makes the following MouseDrag steps and the MouseUp
// go to this canvas; x and y are relative to the canvas's current top-left corner,
// which may move during the drag (a splitter moves itself).
class Canvas : public RectControl {
public:
    Canvas(ControlOwner& owner, std::string name);
    ~Canvas() override;

    std::shared_ptr<Picture> Backdrop() const { return backdrop_; }
    void SetBackdrop(std::shared_ptr<Picture> picture);
    bool EraseBackground() const { return eraseBackground_; }
    void SetEraseBackground(bool erase) { eraseBackground_ = erase; }
    bool AcceptFocus() const { return acceptFocus_; }
    void SetAcceptFocus(bool accept);
    // A canvas that lets the mouse through leaves clicks and drags to the controls
    // beneath it and raises no mouse events itself.
    void SetLetsMouseThrough(bool through);

    // The canvas's own drawing context (the one Paint receives).
    platform::Graphics& Graphics() { return graphics_; }

    void Refresh(bool eraseBackground = true) override;
    // Repaints every canvas whose widget lies within `root`.
    static void RefreshAllWithin(QWidget* root, bool eraseBackground);

    // Scrolls the picture drawn on the canvas by dx, dy within the region (a width or
    // height of -10000, or any negative one, reaches to the canvas's edge) and moves
    // the canvas's child controls by the same amount.
    void Scroll(int dx, int dy, int left = 0, int top = 0, int width = -10000, int height = -10000);

    std::function<void()> Open;
    std::function<void()> Close;
    std::function<void(platform::Graphics&)> Paint;
    std::function<bool(int, int)> MouseDown;
    std::function<void(int, int)> MouseDrag;
    std::function<void(int, int)> MouseUp;
    std::function<void(int, int)> MouseMove;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;

    void Event_Open() override;
    void Event_Close() override;
    virtual void Event_Paint(platform::Graphics& g);
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual void Event_MouseMove(int x, int y);
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();

    // The surface the canvas shows.
    const QImage& surface() const;

protected:
    void Resized() override;

private:
    class Surface;
    QImage& image();
    Surface* view() const;

    std::shared_ptr<Picture> backdrop_;
    bool eraseBackground_ = true;
    bool acceptFocus_ = false;
    platform::Graphics graphics_;

    friend class Surface;
};

}  // namespace platform
