/*
 * Keeps a canvas's drawing in an image and shows it over the backdrop. Requests to repaint only
 * set flags on Surface; its next paintEvent clears the image if asked, raises Paint to fill it,
 * then copies backdrop and image to the screen. Qt's mouse events become calls of the Event_
 * methods, which call the routine assigned, if there is one. Everything that touches the image
 * gets it through sizedImage, so it fits the widget's current size.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Window.h"

namespace platform {

// The canvas's widget: keeps the surface image and turns Qt's events into the
// canvas's events.
class Canvas::Surface : public QWidget {
public:
    // Without tracking, Qt reports mouse moves only while a button is held, and MouseMove would
    // not be raised.
    explicit Surface(Canvas* canvas) : canvas_(canvas) { setMouseTracking(true); }

    QImage image;
    bool needsPaint = true;
    bool eraseNext = true;
    bool painting = false;

    // Brings the image to the widget's size, keeping the old drawing at the top left; parts beyond
    // a smaller size are lost. The size is at least 1 by 1, as a QPainter cannot draw on an empty
    // image.
    QImage& sizedImage() {
        const QSize wanted(std::max(width(), 1), std::max(height(), 1));
        if (image.size() != wanted) {
            QImage resized(wanted, QImage::Format_ARGB32_Premultiplied);
            resized.fill(Qt::transparent);
            if (!image.isNull()) {
                QPainter painter(&resized);
                painter.drawImage(0, 0, image);
            }
            image = resized;
        }
        return image;
    }

    // Drawing done inside Paint reaches the screen at the end of the same paintEvent, so an update
    // then would only queue another pass.
    void changed() {
        if (!painting)
            update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (needsPaint) {
            // Cleared before Paint is raised, so a Refresh made by the Paint routine stays marked
            // for the next pass. The same holds for eraseNext, whose reset to true also limits
            // Refresh(false) to one repaint.
            needsPaint = false;
            if (eraseNext && canvas_->eraseBackground_)
                sizedImage().fill(Qt::transparent);
            eraseNext = true;
            painting = true;
            RaiseGuarded([&] { canvas_->Event_Paint(canvas_->graphics_); });
            painting = false;
        }
        QPainter painter(this);
        if (canvas_->backdrop_)
            painter.drawImage(0, 0, canvas_->backdrop_->Composed());
        painter.drawImage(0, 0, sizedImage());
    }

    void resizeEvent(QResizeEvent*) override { needsPaint = true; }
    // A moved canvas is painted anew at its new place, as the framework does.
    void moveEvent(QMoveEvent*) override { needsPaint = true; }
    // A canvas is painted anew when its window becomes active or inactive and when it
    // is enabled or disabled, as its look may depend on either.
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::EnabledChange:
                needsPaint = true;
                update();
                break;
            default:
                break;
        }
        return QWidget::event(event);
    }
    // A canvas shown again is painted anew, as after a Refresh.
    void showEvent(QShowEvent*) override { needsPaint = true; }

    // Maps from the screen position because the canvas may have moved since Qt made the event.
    // With the mouse at screen x 130 and the canvas's left edge at 100, x is 30; once the edge is
    // at 120, x is 10.
    QPoint local(QMouseEvent* event) const {
        return mapFromGlobal(event->globalPosition()).toPoint();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint p = local(event);
        // An error in the routine counts as false: no drag begins, and the moves and the release
        // that follow raise nothing.
        dragging_ =
            RaiseGuarded<bool>([&] { return canvas_->Event_MouseDown(p.x(), p.y()); }, false);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint p = local(event);
        if (dragging_)
            RaiseGuarded([&] { canvas_->Event_MouseDrag(p.x(), p.y()); });
        else if (event->buttons() == Qt::NoButton)
            RaiseGuarded([&] { canvas_->Event_MouseMove(p.x(), p.y()); });
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !dragging_)
            return;
        // Cleared before MouseUp is raised, so a mouse move handled while that routine runs is no
        // longer a drag step.
        dragging_ = false;
        const QPoint p = local(event);
        RaiseGuarded([&] { canvas_->Event_MouseUp(p.x(), p.y()); });
    }

    void enterEvent(QEnterEvent*) override {
        RaiseGuarded([&] { canvas_->Event_MouseEnter(); });
    }
    void leaveEvent(QEvent*) override {
        RaiseGuarded([&] { canvas_->Event_MouseExit(); });
    }

private:
    Canvas* canvas_;
    bool dragging_ = false;
};

// Surface only stores the pointer here, as the canvas is not yet fully built. The context asks for
// the image through a callback and not by a fixed reference, so it draws on one of the right size
// after a resize.
Canvas::Canvas(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new Surface(this)),
      graphics_([this]() -> QImage& { return image(); }, [this] { view()->changed(); }) {
    widget()->setFocusPolicy(Qt::NoFocus);
}

Canvas::~Canvas() = default;

Canvas::Surface* Canvas::view() const {
    return static_cast<Surface*>(widget());
}

QImage& Canvas::image() {
    return view()->sizedImage();
}

const QImage& Canvas::surface() const {
    return view()->sizedImage();
}

void Canvas::SetBackdrop(std::shared_ptr<Picture> picture) {
    backdrop_ = std::move(picture);
    widget()->update();
}

void Canvas::SetAcceptFocus(bool accept) {
    acceptFocus_ = accept;
    widget()->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
}

void Canvas::SetLetsMouseThrough(bool through) {
    widget()->setAttribute(Qt::WA_TransparentForMouseEvents, through);
}

void Canvas::Refresh(bool eraseBackground) {
    // Both flags are set before the base's Refresh, so that a paint it brings about finds them.
    view()->needsPaint = true;
    view()->eraseNext = eraseBackground;
    RectControl::Refresh(eraseBackground);
}

void Canvas::RefreshAllWithin(QWidget* root, bool eraseBackground) {
    if (!root)
        return;
    // findChildren goes down through all levels but leaves out `root` itself. The flags are set
    // directly, so a subclass's own Refresh is not called.
    for (QWidget* child : root->findChildren<QWidget*>()) {
        auto* surface = dynamic_cast<Surface*>(child);
        if (!surface)
            continue;
        surface->needsPaint = true;
        surface->eraseNext = eraseBackground;
        surface->update();
    }
}

void Canvas::Resized() {
    view()->needsPaint = true;
}

// Moves the pixels within the region and leaves the uncovered strip transparent. In a region 100
// high, dy = -20 moves rows 20 to 99 up to 0 to 79 and empties rows 80 to 99.
void Canvas::Scroll(int dx, int dy, int left, int top, int width, int height) {
    QImage& img = image();
    const QRect region(left, top, width < 0 ? img.width() - left : width,
                       height < 0 ? img.height() - top : height);
    // Source and target overlap, so the pixels are drawn from a copy.
    const QImage copy = img.copy(region);
    QPainter painter(&img);
    // Source mode replaces pixels; with the default mode, filling with transparent would change
    // nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(region, Qt::transparent);
    painter.setClipRect(region);
    painter.drawImage(region.topLeft() + QPoint(dx, dy), copy);
    painter.end();

    // Gathered first and moved afterwards, so no SetBounds call runs during the walk over the
    // control list. Only direct children are taken, whether or not they lie in the region.
    std::vector<RectControl*> children;
    const auto collect = [&](platform::Control* c) {
        auto* rect = dynamic_cast<RectControl*>(c);
        if (rect && rect->Parent() == this)
            children.push_back(rect);
    };
    if (Window()) {
        for (int i = 0; i < Window()->ControlCount(); ++i)
            collect(Window()->Control(i));
    } else {
        // A canvas in a panel not yet embedded has no window, so its siblings come from the owner.
        for (platform::Control* c : Owner()->OwnControls())
            collect(c);
    }
    for (RectControl* child : children)
        child->SetBounds(child->Left() + dx, child->Top() + dy, child->Width(), child->Height());
    widget()->update();
}

void Canvas::Event_Open() {
    if (Open)
        Open();
}

void Canvas::Event_Close() {
    if (Close)
        Close();
}

void Canvas::Event_Paint(platform::Graphics& g) {
    if (Paint)
        Paint(g);
}

bool Canvas::Event_MouseDown(int x, int y) {
    // With no routine assigned the press is refused, so no drag starts.
    return MouseDown && MouseDown(x, y);
}

void Canvas::Event_MouseDrag(int x, int y) {
    if (MouseDrag)
        MouseDrag(x, y);
}

void Canvas::Event_MouseUp(int x, int y) {
    if (MouseUp)
        MouseUp(x, y);
}

void Canvas::Event_MouseMove(int x, int y) {
    if (MouseMove)
        MouseMove(x, y);
}

void Canvas::Event_MouseEnter() {
    if (MouseEnter)
        MouseEnter();
}

void Canvas::Event_MouseExit() {
    if (MouseExit)
        MouseExit();
}

}  // namespace platform
