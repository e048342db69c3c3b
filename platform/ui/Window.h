#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QSize>

#include "platform/ui/Control.h"

class QMainWindow;
class QWidget;

namespace platform {

class ContainerControl;
class MenuBar;

// A top-level window. A subclass creates its controls in its constructor and then
// calls Show(), which raises every control's Open in creation order, then the window's
// Open, and shows it. Width and Height are those of the content area (below the menu
// bar), where window coordinates start. When the window is resized, controls follow
// their edge locks: locked left and right they grow, locked right only they move
// (the same for top and bottom); a container that grows passes it on to its controls.
// Tab moves through the controls that take the focus as they are laid out, whatever
// their creation order: by their top edge, then their left edge (once the window
// opens, and again whenever a panel is embedded).
class Window : public ControlOwner {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::string Title() const;
    void SetTitle(const std::string& title);

    int Width() const;
    int Height() const;
    void SetSize(int width, int height);
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void SetMinSize(int width, int height);
    void SetMaxSize(int width, int height);
    bool Resizeable() const { return resizeable_; }
    void SetResizeable(bool resizeable);

    // The framework's frame kinds: 0 document window, 1 movable modal, 2 modal dialog,
    // 3 floating, 4 plain box, 5 shadowed box, 6 rounded, 7 global floating, 8 sheet,
    // 9 metal, 11 modeless dialog.
    int Frame() const { return frame_; }
    void SetFrame(int frame);

    bool Visible() const;
    void SetVisible(bool visible);
    // The first call opens the window (Open events) and shows it; later calls show it.
    void Show();
    // Closes the window as the user's close button does (Close events run).
    void CloseWindow();

    platform::MenuBar* MenuBar() const { return menuBar_; }
    // The bar is shared, not owned.
    void SetMenuBar(platform::MenuBar* menuBar);

    // Whether this is the active (frontmost) window.
    bool Active() const;

    // All controls of the window in creation order, the worker-thread control
    // included; an embedded panel and its controls follow from the moment it is
    // embedded until it is closed.
    int ControlCount() const { return static_cast<int>(all_.size()); }
    platform::Control* Control(int index) const;

    void Refresh(bool eraseBackground = true);

    // Events; a subclass may override the Event_ functions instead.
    std::function<void()> Open;
    std::function<void()> Close;
    virtual void Event_Open();
    virtual void Event_Close();

    QMainWindow* widget() const;
    platform::Window* OwnerWindow() const override { return const_cast<Window*>(this); }
    QWidget* ContentWidget() const override;
    int ContentLeft() const override { return 0; }
    int ContentTop() const override { return 0; }

    // The windows that exist, in creation order.
    static const std::vector<Window*>& All();

private:
    class Shell;
    class Content;
    void Added(platform::Control& control) override;
    void Removed(platform::Control& control) override;
    void embedded(ContainerControl& panel);
    void unembedded(ContainerControl& panel);
    void closed();
    void arrangeTabOrder();
    void applySizeLimits(QSize size);
    void contentResized(int dw, int dh);
    void applyLocks(RectControl* parent, int dw, int dh);

    std::unique_ptr<Shell> shell_;
    QWidget* content_;
    platform::MenuBar* menuBar_ = nullptr;
    std::vector<platform::Control*> all_;
    std::vector<ContainerControl*> panels_;
    int minWidth_ = 64;
    int minHeight_ = 64;
    int maxWidth_ = 32000;
    int maxHeight_ = 32000;
    bool resizeable_ = true;
    int frame_ = 0;
    bool opened_ = false;
    bool closing_ = false;

    friend class ContainerControl;
};

}  // namespace platform
