#include "platform/ui/Decorations.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "platform/ui/Picture.h"

namespace platform {

namespace {

class Wheel : public QWidget {
public:
    Wheel() {
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % spokes;
            update();
        });
    }

protected:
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
            color.setAlphaF(0.15 + 0.85 * ((i - step_ + spokes) % spokes) / (spokes - 1));
            pen.setColor(color);
            painter.setPen(pen);
            painter.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.45));
            painter.rotate(360.0 / spokes);
        }
    }

private:
    static constexpr int spokes = 8;
    QTimer timer_;
    int step_ = 0;
};

class DiagonalLine : public QWidget {
public:
    QColor color = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(color);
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
    static_cast<QFrame*>(widget())->setFrameShape(Width() >= Height() ? QFrame::HLine
                                                                      : QFrame::VLine);
}

ProgressWheel::ProgressWheel(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new Wheel) {}

Rectangle::Rectangle(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), frame(QFrame::Box, QFrame::Plain)) {}

void Rectangle::SetFillColor(Color color) {
    QPalette palette = widget()->palette();
    palette.setColor(QPalette::Window, QColor(color.Red, color.Green, color.Blue));
    widget()->setPalette(palette);
    widget()->setAutoFillBackground(true);
}

void Rectangle::SetBorderColor(Color color) {
    QPalette palette = widget()->palette();
    palette.setColor(QPalette::WindowText, QColor(color.Red, color.Green, color.Blue));
    widget()->setPalette(palette);
}

Placard::Placard(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), frame(QFrame::Panel, QFrame::Raised)) {}

ImageWell::ImageWell(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new QLabel) {
    auto* label = static_cast<QLabel*>(widget());
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
}

void ImageWell::SetImage(std::shared_ptr<Picture> image) {
    image_ = std::move(image);
    static_cast<QLabel*>(widget())->setPixmap(image_ ? QPixmap::fromImage(image_->Composed())
                                                     : QPixmap());
}

Line::Line(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new DiagonalLine) {}

void Line::SetBorderColor(Color color) {
    static_cast<DiagonalLine*>(widget())->color = QColor(color.Red, color.Green, color.Blue);
    widget()->update();
}

}  // namespace platform
