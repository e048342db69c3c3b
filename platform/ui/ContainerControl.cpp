/*
 * Places a panel of controls on a window and takes it off again. The EmbedWithin variants lead to
 * embed, which leaves any earlier window, sets parent and bounds, then tells the new window. While
 * embedded, the panel passes news of added and removed controls on to that window.
 */
#include "platform/ui/ContainerControl.h"

#include <QWidget>

#include "platform/ui/Panels.h"
#include "platform/ui/Window.h"

namespace platform {

ContainerControl::ContainerControl(std::string name)
    : RectControl(nullptr, std::move(name), new QWidget) {}

ContainerControl::~ContainerControl() {
    // Close comes first, so the window is told while the panel's controls still exist.
    Close();
    DeleteControls();
}

void ContainerControl::EmbedWithin(RectControl& host, int left, int top, int width, int height) {
    // A host that is on no window leaves the panel as it was.
    if (host.Window())
        embed(*host.Window(), &host, 0, left, top, width, height);
}

void ContainerControl::EmbedWithin(platform::Window& window, int left, int top, int width,
                                   int height) {
    embed(window, nullptr, 0, left, top, width, height);
}

void ContainerControl::EmbedWithinPanel(PagePanel& panel, int page, int left, int top, int width,
                                        int height) {
    if (panel.Window())
        embed(*panel.Window(), &panel, page, left, top, width, height);
}

void ContainerControl::embed(platform::Window& window, RectControl* host, int page, int left,
                             int top, int width, int height) {
    Close();
    window_ = &window;
    SetParent(host, page);
    const int originLeft = host ? host->Left() : 0;
    const int originTop = host ? host->Top() : 0;
    // Bounds are in window coordinates: a host at 50 and a `left` of 10 give 60.
    SetBounds(originLeft + left, originTop + top, width < 0 ? Width() : width,
              height < 0 ? Height() : height);
    window.embedded(*this);
}

void ContainerControl::Close() {
    if (!window_)
        return;
    window_->unembedded(*this);
    windowGone();
}

// Clearing window_ makes a second Close do nothing.
void ContainerControl::windowGone() {
    window_ = nullptr;
    SetParent(nullptr);
}

void ContainerControl::Added(platform::Control& control) {
    if (window_)
        window_->Added(control);
}

void ContainerControl::Removed(platform::Control& control) {
    if (window_)
        window_->Removed(control);
}

}  // namespace platform
