#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace platform {

class PagePanel;

// An embeddable panel of controls. A subclass creates its controls in its constructor
// with the panel as their owner, at coordinates relative to the panel; once embedded
// they report window coordinates like every control. The creator owns the panel (keep
// it in a smart pointer); embedding does not hand it over. Embedding adds the panel and
// its controls to the window's list of controls; Close takes them out again.
class ContainerControl : public RectControl, public ControlOwner {
public:
    explicit ContainerControl(std::string name = "ContainerControl");
    ~ContainerControl() override;

    // Embeds the panel inside `host` at left, top relative to the host's top-left
    // corner; a width or height below 0 keeps the panel's size.
    void EmbedWithin(RectControl& host, int left, int top, int width = -1, int height = -1);
    // Embeds the panel directly on `window` at window coordinates.
    void EmbedWithin(platform::Window& window, int left, int top, int width = -1, int height = -1);
    // Embeds the panel on page `page` of `panel`, relative to the panel's top-left.
    void EmbedWithinPanel(PagePanel& panel, int page, int left, int top, int width = -1,
                          int height = -1);

    // Removes the panel and its controls from the window and hides it; the panel
    // object stays valid until its owner drops it.
    void Close();

    // The panel's own controls (not those of panels embedded in it).
    int ControlCount() const { return static_cast<int>(OwnControls().size()); }
    platform::Control* Control(int index) const { return OwnControls().at(index); }

    platform::Window* Window() const override { return window_; }
    platform::Window* OwnerWindow() const override { return window_; }
    QWidget* ContentWidget() const override { return widget(); }
    // Until the panel is embedded its controls' coordinates are relative to the panel.
    int ContentLeft() const override { return window_ ? Left() : 0; }
    int ContentTop() const override { return window_ ? Top() : 0; }

private:
    void embed(platform::Window& window, RectControl* host, int page, int left, int top, int width,
               int height);
    void windowGone();
    void Added(platform::Control& control) override;
    void Removed(platform::Control& control) override;

    platform::Window* window_ = nullptr;

    friend class Window;
};

}  // namespace platform
