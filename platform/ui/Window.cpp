/*
 * Wraps a Qt main window whose central widget is the area that holds the controls, and drives the
 * controls' life from it. Two small widget subclasses turn Qt's close and resize events into calls
 * on the window: closing raises the Close events, and resizing moves or stretches controls by
 * their locks. Both walk `all_`, the list of unowned pointers that also sets the order of Open
 * events. The size setters and menu bar changes end in `applySizeLimits`, which keeps the outer
 * window and the content area in step. Locks take effect only after the first `Show`.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QResizeEvent>

#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContainerControl.h"
#include "platform/ui/MenuBar.h"

namespace platform {

namespace {
// A function-local static exists from its first use, so even a window built during static
// initialisation can register. The pointers are not owned.
std::vector<Window*>& windows() {
    static std::vector<Window*> all;
    return all;
}
}  // namespace

// Accepts each close after the events have run, so a Close handler cannot keep the window open.
class Window::Shell : public QMainWindow {
public:
    explicit Shell(Window* window) : window_(window) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        window_->closed();
        event->accept();
    }

private:
    Window* window_;
};

class Window::Content : public QWidget {
public:
    explicit Content(Window* window) : window_(window) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The first resize event carries an old size of -1 by -1. Counting it would report a width
        // of 100 as growth of 101 and shift the locked controls.
        if (event->oldSize().isValid())
            window_->contentResized(event->size().width() - event->oldSize().width(),
                                    event->size().height() - event->oldSize().height());
    }

private:
    Window* window_;
};

Window::Window() : shell_(std::make_unique<Shell>(this)), content_(new Content(this)) {
    // The shell takes ownership of the content widget here, which is why `content_` is a plain
    // pointer that is not deleted.
    shell_->setCentralWidget(content_);
    // `shell_` owns the widget; if Qt deleted it on close, it would be destroyed twice.
    shell_->setAttribute(Qt::WA_DeleteOnClose, false);
    windows().push_back(this);
    SetSize(100, 100);
}

// Controls are deleted in the body, while the widgets, `all_` and this class's overrides still
// exist. `windowGone` must not call `unembedded`, which would erase from the list being walked.
Window::~Window() {
    for (ContainerControl* panel : panels_)
        panel->windowGone();
    panels_.clear();
    DeleteControls();
    auto& all = windows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Window*>& Window::All() {
    return windows();
}

QMainWindow* Window::widget() const {
    return shell_.get();
}

QWidget* Window::ContentWidget() const {
    return content_;
}

std::string Window::Title() const {
    return shell_->windowTitle().toStdString();
}

void Window::SetTitle(const std::string& title) {
    shell_->setWindowTitle(QString::fromStdString(title));
}

int Window::Width() const {
    return content_->width();
}

int Window::Height() const {
    return content_->height();
}

void Window::SetSize(int width, int height) {
    applySizeLimits(QSize(width, height));
}

void Window::SetMinSize(int width, int height) {
    minWidth_ = width;
    minHeight_ = height;
    applySizeLimits(content_->size());
}

void Window::SetMaxSize(int width, int height) {
    maxWidth_ = width;
    maxHeight_ = height;
    applySizeLimits(content_->size());
}

void Window::SetResizeable(bool resizeable) {
    resizeable_ = resizeable;
    shell_->setWindowFlag(Qt::WindowMaximizeButtonHint, resizeable);
    applySizeLimits(content_->size());
}

// The content area is what the window's size means; the menu bar (when it sits in the
// window rather than at the top of the screen) comes on top of it.
void Window::applySizeLimits(QSize size) {
    // A window that is not resizeable has a fixed size, which would hold the content at
    // its old size: the limits are set for the new size before resizing.
    const QMenuBar* bar = qobject_cast<QMenuBar*>(shell_->menuWidget());
    // `menuWidget` is asked because `QMainWindow::menuBar` would create a bar where there is none.
    // With a bar 22 high inside the window, content of 300 by 200 needs a shell of 300 by 222.
    const int extra = bar && !bar->isNativeMenuBar() ? bar->sizeHint().height() : 0;
    if (resizeable_) {
        content_->setMinimumSize(minWidth_, minHeight_);
        content_->setMaximumSize(maxWidth_, maxHeight_);
        shell_->setMinimumSize(minWidth_, minHeight_ + extra);
        shell_->setMaximumSize(maxWidth_, maxHeight_ + extra);
    } else {
        // The stored minimum and maximum are ignored here; they apply again once the window
        // becomes resizeable.
        content_->setFixedSize(size);
        shell_->setFixedSize(size.width(), size.height() + extra);
    }
    shell_->resize(size.width(), size.height() + extra);
    // Sizing the content directly lets `Width` and `Height` report the new size without waiting
    // for the layout.
    content_->resize(size);
}

void Window::contentResized(int dw, int dh) {
    if (opened_)
        applyLocks(nullptr, dw, dh);
}

// Handles the direct children of `parent`, where null means those placed on the window itself;
// deeper levels are reached by recursion.
void Window::applyLocks(RectControl* parent, int dw, int dh) {
    const std::vector<platform::Control*> controls = all_;
    for (platform::Control* control : controls) {
        auto* c = dynamic_cast<RectControl*>(control);
        if (!c || c->Parent() != parent)
            continue;
        int left = c->Left();
        int top = c->Top();
        int width = c->Width();
        int height = c->Height();
        // With left 10, width 50 and `dw` 20, both locks give width 70, a right lock alone gives
        // left 30, and no right lock changes nothing.
        if (c->LockRight())
            (c->LockLeft() ? width : left) += dw;
        if (c->LockBottom())
            (c->LockTop() ? height : top) += dh;
        c->SetBounds(left, top, width, height);
        // Children receive only their container's growth; one that merely moved passes on 0.
        const int grownW = c->LockRight() && c->LockLeft() ? dw : 0;
        const int grownH = c->LockBottom() && c->LockTop() ? dh : 0;
        if (grownW || grownH)
            applyLocks(c, grownW, grownH);
    }
}

void Window::SetFrame(int frame) {
    frame_ = frame;
    Qt::WindowFlags flags = Qt::Window;
    switch (frame) {
        case 1:
        case 2:
        case 8:
        case 11:
            flags = Qt::Dialog;
            break;
        case 3:
        case 7:
            flags = Qt::Tool;
            break;
        case 4:
        case 5:
        case 6:
            flags = Qt::Window | Qt::FramelessWindowHint;
            break;
        default:
            break;
    }
    shell_->setWindowFlags(flags);
    // `setWindowFlags` replaced the whole set, so the maximize button must be put back.
    shell_->setWindowFlag(Qt::WindowMaximizeButtonHint, resizeable_);
}

bool Window::Visible() const {
    return shell_->isVisible();
}

// Hiding raises no Close events and leaves `opened_` set, so showing again raises no Open events.
void Window::SetVisible(bool visible) {
    if (visible)
        Show();
    else
        shell_->hide();
}

void Window::Show() {
    if (!opened_) {
        // Set before the events, so a handler that calls `Show` does not start them again, and a
        // panel embedded by a handler gets its controls opened by `embedded`.
        opened_ = true;
        const std::vector<platform::Control*> controls = all_;
        for (platform::Control* control : controls)
            RaiseGuarded([&] { control->Event_Open(); });
        RaiseGuarded([&] { Event_Open(); });
        // Runs after the handlers so that positions they set count.
        arrangeTabOrder();
    }
    shell_->show();
}

// Qt's focus chain follows the order in which widgets joined the window; the eye reads
// the controls by their place.
void Window::arrangeTabOrder() {
    std::vector<RectControl*> stops;
    for (platform::Control* control : all_) {
        auto* rect = dynamic_cast<RectControl*>(control);
        if (rect && rect->FocusWidget() && (rect->FocusWidget()->focusPolicy() & Qt::TabFocus))
            stops.push_back(rect);
    }
    // Tops are compared exactly: a control at top 10, left 200 precedes one at top 11, left 0.
    // Equal places keep their order in `all_`.
    std::stable_sort(stops.begin(), stops.end(), [](const RectControl* a, const RectControl* b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    // Qt builds the chain from neighbouring pairs, which must be given from first to last.
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1]->FocusWidget(), stops[i]->FocusWidget());
}

void Window::CloseWindow() {
    shell_->close();
}

void Window::closed() {
    if (closing_)
        return;
    // Stops a Close handler that closes the window from raising the events again. The flag is
    // cleared afterwards, so a window shown again can raise Close again.
    closing_ = true;
    const std::vector<platform::Control*> controls = all_;
    for (platform::Control* control : controls)
        RaiseGuarded([&] { control->Event_Close(); });
    RaiseGuarded([&] { Event_Close(); });
    closing_ = false;
}

// An override that does not call this version leaves the `Open` callback unraised.
void Window::Event_Open() {
    if (Open)
        Open();
}

void Window::Event_Close() {
    if (Close)
        Close();
}

void Window::SetMenuBar(platform::MenuBar* menuBar) {
    menuBar_ = menuBar;
    // The shell owns the newly created widget and deletes the one it replaces; null removes the
    // bar.
    shell_->setMenuBar(menuBar ? menuBar->CreateWidget().release() : nullptr);
    applySizeLimits(content_->size());
}

bool Window::Active() const {
    return shell_->isActiveWindow();
}

platform::Control* Window::Control(int index) const {
    // An index out of range, negative ones included, throws `std::out_of_range`.
    return all_.at(index);
}

void Window::Refresh(bool eraseBackground) {
    Canvas::RefreshAllWithin(content_, eraseBackground);
    content_->update();
}

void Window::Added(platform::Control& control) {
    all_.push_back(&control);
}

void Window::Removed(platform::Control& control) {
    all_.erase(std::remove(all_.begin(), all_.end(), &control), all_.end());
}

// Before the first `Show`, listing the controls is enough, since `Show` opens them; afterwards
// their Open events must be raised here.
void Window::embedded(ContainerControl& panel) {
    panels_.push_back(&panel);
    all_.push_back(&panel);
    for (platform::Control* control : panel.OwnControls())
        all_.push_back(control);
    if (opened_) {
        for (platform::Control* control : panel.OwnControls())
            RaiseGuarded([&] { control->Event_Open(); });
        arrangeTabOrder();
    }
}

// Must run while the panel still lists its controls, or their pointers would stay in `all_`.
// Nothing is deleted and no Close event is raised here.
void Window::unembedded(ContainerControl& panel) {
    panels_.erase(std::remove(panels_.begin(), panels_.end(), &panel), panels_.end());
    Removed(panel);
    for (platform::Control* control : panel.OwnControls())
        Removed(*control);
}

}  // namespace platform
