/*
 * Builds simple display controls by handing RectControl a Qt widget: a frame, a label or one of
 * two widgets painted here. RectControl then owns, places and shows that widget. Only the
 * separator reacts to its size, and the wheel animates itself with a timer tied to its show and
 * hide events.
 */
#include "platform/ui/Decorations.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace platform {

namespace {

class Wheel : public QWidget {
public:
    Wheel() {
        // Eight steps of 80 ms make one turn in 640 ms.
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % spokes;
            update();
        });
    }

protected:
    // A hidden wheel asks for no repaints; step_ is kept, so it goes on where it stopped.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height());
        painter.translate(width() / 2.0, height() / 2.0);
        QPen pen(palette().color(QPalette::WindowText), std::max(1.0, side / 10));
        pen.setCapStyle(Qt::RoundCap);
        for (int i = 0; i < spokes; ++i) {
            QColor color = pen.color();
            // Adding spokes keeps the remainder from going negative. At step 0, spoke 0 has alpha
            // 0.15 and spoke 7 has 1.0; at step 7, spoke 0 gives 1 and alpha 0.27.
            color.setAlphaF(0.15 + 0.85 * ((i - step_ + spokes) % spokes) / (spokes - 1));
            pen.setColor(color);
            painter.setPen(pen);
            painter.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.45));
            // The turns add up around the centre, 45 degrees a pass, so the same line draws each
            // spoke.
            painter.rotate(360.0 / spokes);
        }
    }

private:
    static constexpr int spokes = 8;
    QTimer timer_;
    int step_ = 0;
};

class DiagonalLine : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawLine(0, 0, width() - 1, height() - 1);
    }
};

QFrame* frame(QFrame::Shape shape, QFrame::Shadow shadow) {
    auto* f = new QFrame;
    f->setFrameShape(shape);
    f->setFrameShadow(shadow);
    return f;
}

}  // namespace

Separator::Separator(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), frame(QFrame::HLine, QFrame::Sunken)) {}

void Separator::Resized() {
    // The cast holds because the constructor passes a QFrame. Equal sides give a horizontal line.
    static_cast<QFrame*>(widget())->setFrameShape(Width() >= Height() ? QFrame::HLine
                                                                      : QFrame::VLine);
}

ProgressWheel::ProgressWheel(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new Wheel) {}

Rectangle::Rectangle(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), frame(QFrame::Box, QFrame::Plain)) {}

Placard::Placard(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), frame(QFrame::Panel, QFrame::Raised)) {}

ImageWell::ImageWell(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new QLabel) {
    auto* label = static_cast<QLabel*>(widget());
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
}

Line::Line(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new DiagonalLine) {}

}  // namespace platform
