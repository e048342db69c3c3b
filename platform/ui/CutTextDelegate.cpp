#include "platform/ui/CutTextDelegate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

#include "platform/ui/BreakableText.h"

namespace platform {

// A tooltip wider than the screen wraps; a name without a blank may break anywhere.
QString WholeTextTip(const QString& text) {
    const QFontMetrics metrics(QToolTip::font());
    return BreakableText(text, metrics, metrics.averageCharWidth() * 40);
}

QSize CutTextDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        size.setWidth(std::min(size.width(), view->viewport()->width()));
    return size;
}

bool CutTextDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (index.isValid() && isCut(item, view))
        QToolTip::showText(event->globalPos(), WholeTextTip(item.text), view->viewport(),
                           option.rect);
    else
        QToolTip::hideText();
    return true;
}

// The text gets the width the style leaves beside the icon, less the margin that item
// views keep on each side of their text.
bool CutTextDelegate::isCut(const QStyleOptionViewItem& item, const QWidget* view) const {
    if (item.text.isEmpty())
        return false;
    const QStyle* style = view->style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return item.fontMetrics.horizontalAdvance(item.text) > text.width() - 2 * margin;
}

}  // namespace platform
