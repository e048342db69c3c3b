/*
 * Reports a screen's size and depth; a negative index also gives the primary screen, and having no
 * screen gives all zeros.
 */
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

ScreenInfo Screen(int index) {
    const auto screens = QGuiApplication::screens();
    QScreen* screen =
        index >= 0 && index < screens.size() ? screens.at(index) : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect size = screen->geometry();
    return {size.width(), size.height(), screen->depth()};
}

}  // namespace platform
