/*
 * Paints the style's focus rectangle over a widget's full area, with its state and palette taken
 * from the widget itself.
 */
#include "platform/ui/FocusFrame.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace platform {

void DrawFocusFrame(QWidget& widget) {
    QStylePainter painter(&widget);
    QStyleOptionFocusRect option;
    option.initFrom(&widget);
    option.backgroundColor = widget.palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

}  // namespace platform
