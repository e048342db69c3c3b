/*
 * Checks how a Canvas passes on mouse events, scrolls its child controls and decides when to
 * paint. Each test gets a fresh window with one canvas, already exposed. The drag tests hand
 * events to the canvas's widget through send() and record what the handlers receive; the painting
 * tests count calls of Paint or read pixels of the surface. They call repaint() so that Qt paints
 * at once and the result can be checked on the next line.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "platform/ui/Canvas.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

struct CanvasFixture : testing::Test {
    Window window;
    Canvas* canvas = new Canvas(window, "canvas");

    CanvasFixture() {
        window.SetSize(300, 300);
        canvas->SetBounds(20, 100, 200, 9);
        window.Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.widget()));
    }

    // Sends a mouse event at a point of the window's content area, to the canvas's
    // widget as Qt does while the button that went down on it is held.
    void send(QEvent::Type type, QPoint inWindow, Qt::MouseButtons held) {
        // Goes through global coordinates, so that a canvas that has moved since the last event
        // gets the point relative to where it stands now.
        const QPoint global = window.ContentWidget()->mapToGlobal(inWindow);
        const QPoint local = canvas->widget()->mapFromGlobal(global);
        // Qt gives a move no button of its own; the held buttons show that it is a drag.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas->widget(), &event);
    }
};

TEST_F(CanvasFixture, DragCoordinatesFollowTheCanvasWhileItMoves) {
    std::vector<QPoint> drags;
    QPoint up;
    int downY = 0;
    canvas->MouseDown = [&](int, int y) {
        downY = y;
        return true;
    };
    canvas->MouseDrag = [&](int x, int y) {
        drags.push_back({x, y});
        // y counts from the canvas, which itself moves, so the present top is added and the
        // gripped point downY taken off.
        canvas->SetTop(canvas->Top() + y - downY);  // follows the mouse, as a splitter does
    };
    canvas->MouseUp = [&](int x, int y) { up = {x, y}; };

    send(QEvent::MouseButtonPress, {25, 104}, Qt::LeftButton);
    send(QEvent::MouseMove, {25, 134}, Qt::LeftButton);
    send(QEvent::MouseMove, {25, 144}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {26, 144}, Qt::NoButton);

    // The press at 104 falls 4 below the top of 100. The move to 134 reads 34 and sets the top to
    // 100 + 34 - 4 = 130; the move to 144 then reads 14 and sets it to 130 + 14 - 4 = 140.
    EXPECT_EQ(drags, (std::vector<QPoint>{{5, 34}, {5, 14}}));
    EXPECT_EQ(canvas->Top(), 140);
    EXPECT_EQ(up, QPoint(6, 4));
}

// The result of MouseDown decides about the whole gesture: after false, neither the move nor the
// release reaches its handler.
TEST_F(CanvasFixture, MouseDownReturningFalseGetsNoDragOrUp) {
    int drags = 0;
    int ups = 0;
    canvas->MouseDown = [](int, int) { return false; };
    canvas->MouseDrag = [&](int, int) { ++drags; };
    canvas->MouseUp = [&](int, int) { ++ups; };
    send(QEvent::MouseButtonPress, {25, 104}, Qt::LeftButton);
    send(QEvent::MouseMove, {25, 134}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {25, 134}, Qt::NoButton);
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(ups, 0);
}

TEST_F(CanvasFixture, ScrollMovesTheChildControlsBackAndForthExactly) {
    canvas->SetBounds(0, 0, 186, 516);
    auto* label = new StaticText(window, "label");
    label->SetParent(canvas);
    label->SetBounds(0, 0, 186, 494);
    canvas->Scroll(0, -233);
    EXPECT_EQ(label->Top(), -233);
    // Going back one pixel at a time would show a rounding error that adds up over the 233 steps.
    for (int step = 0; step < 233; ++step)
        canvas->Scroll(0, 1);
    EXPECT_EQ(label->Top(), 0);
    EXPECT_EQ(label->widget()->pos(), QPoint(0, 0));
}

TEST_F(CanvasFixture, PaintDrawsOnTheCanvasSurface) {
    canvas->SetBounds(0, 0, 10, 10);
    canvas->Paint = [](Graphics& g) {
        g.ForeColor = RGB(255, 0, 0);
        g.FillRect(0, 0, 4, 4);
    };
    canvas->Refresh(true);
    canvas->widget()->repaint();
    EXPECT_EQ(canvas->surface().pixelColor(1, 1), QColor(255, 0, 0));
    // Outside the filled 4 by 4 square the surface stays transparent, not white.
    EXPECT_EQ(canvas->surface().pixelColor(6, 6).alpha(), 0);
    canvas->Graphics().ClearRect(0, 0, 2, 2);
    EXPECT_EQ(canvas->surface().pixelColor(1, 1).alpha(), 0) << "drawing outside Paint stays";
    EXPECT_EQ(canvas->surface().pixelColor(3, 3), QColor(255, 0, 0));
}

TEST_F(CanvasFixture, ShowingACanvasAgainPaintsIt) {
    int paints = 0;
    canvas->Paint = [&](Graphics&) { ++paints; };
    canvas->Refresh(true);
    canvas->widget()->repaint();
    // Paints up to here do not matter; hiding and showing must add exactly one.
    const int before = paints;
    canvas->SetVisible(false);
    canvas->SetVisible(true);
    canvas->widget()->repaint();
    EXPECT_EQ(paints, before + 1);
}

TEST_F(CanvasFixture, ACanvasThatLetsTheMouseThroughLeavesItToTheControlBeneath) {
    auto* overlay = new Canvas(window, "overlay");
    overlay->SetBounds(0, 0, 300, 300);
    const QPoint onCanvas(25, 104);
    // The overlay covers the canvas, so childAt finds it until it lets the mouse through.
    EXPECT_EQ(window.ContentWidget()->childAt(onCanvas), overlay->widget());
    overlay->SetLetsMouseThrough(true);
    EXPECT_EQ(window.ContentWidget()->childAt(onCanvas), canvas->widget());
}

TEST_F(CanvasFixture, ACanvasIsPaintedAnewWhenItsLookMayChange) {
    int paints = 0;
    canvas->Paint = [&](Graphics&) { ++paints; };
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.widget()));
    // Brings the canvas up to date after the activation, so that the first change is counted from
    // a settled state.
    canvas->widget()->repaint();
    const auto paintedAgain = [&](const std::function<void()>& change) {
        const int before = paints;
        change();
        canvas->widget()->repaint();
        return paints == before + 1;
    };
    Window other;
    EXPECT_TRUE(paintedAgain([&] {
        other.Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(other.widget()));
    })) << "its window became inactive";
    EXPECT_TRUE(paintedAgain([&] {
        window.widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.widget()));
    })) << "its window became active";
    EXPECT_TRUE(paintedAgain([&] { canvas->SetEnabled(false); })) << "disabled";
    EXPECT_TRUE(paintedAgain([&] { canvas->SetTop(canvas->Top() + 5); })) << "moved";
}

}  // namespace
