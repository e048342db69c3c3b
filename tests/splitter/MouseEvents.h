#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "platform/ui/Window.h"

// Sends a mouse event at a point of the window's content area to `target`, as Qt does
// while the button that went down on it is held.
inline void sendMouse(platform::Window& window, platform::RectControl& target, QEvent::Type type,
                      QPoint inWindow, Qt::MouseButtons held) {
    const QPoint global = window.ContentWidget()->mapToGlobal(inWindow);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, target.widget()->mapFromGlobal(global), global, button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target.widget(), &event);
}
