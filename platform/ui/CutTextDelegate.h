#pragma once

#include <QStyledItemDelegate>

namespace platform {

// Draws a view's items as Qt's own delegate does, for rows whose text may not fit: an
// item is never wider than the view shows, so the view cuts its text as its elide mode
// says instead of clipping it at the edge, and a cut item's tooltip gives the whole
// text. An item whose text fits has no tooltip, so one always tells something new.
class CutTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    bool isCut(const QStyleOptionViewItem& item, const QWidget* view) const;
};

// `text` as a tooltip gives it whole: wrapped inside the screen, a word without a blank
// included.
QString WholeTextTip(const QString& text);

}  // namespace platform
