#include "platform/ui/PopupMenu.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QListView>
#include <QStyleOptionComboBox>
#include <QToolTip>

#include "platform/ui/Application.h"
#include "platform/ui/CutTextDelegate.h"

namespace platform {

// Qt's combo box clips the selected row at the right of its face, so paths that share
// their first folders look alike there: the face cuts it in the middle instead, and its
// tooltip shows it whole. The list of rows cuts and explains them likewise.
class PopupMenu::Face : public QComboBox {
public:
    Face() {
        view()->setTextElideMode(Qt::ElideMiddle);
        setItemDelegate(new CutTextDelegate(view()));
        // The list is laid out anew for the width it opens with, which the rows may not
        // exceed.
        if (auto* list = qobject_cast<QListView*>(view()))
            list->setResizeMode(QListView::Adjust);
    }

    QString shownText() const {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return option.currentText;
    }

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override {
        QComboBox::initStyleOption(option);
        // The style draws the text inside the edit field, a pixel in from either side.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, option,
                                                    QStyle::SC_ComboBoxEditField, this);
        option->currentText =
            fontMetrics().elidedText(option->currentText, Qt::ElideMiddle, field.width() - 2);
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return QComboBox::event(event);
        if (shownText() != currentText())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                               WholeTextTip(currentText()), this);
        else
            QToolTip::hideText();
        return true;
    }
};

PopupMenu::PopupMenu(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new Face) {
    QObject::connect(combo(), &QComboBox::currentIndexChanged, Receiver(), [this] {
        if (!quiet_)
            raiseChangeIfMoved();
    });
}

PopupMenu::Face* PopupMenu::combo() const {
    return static_cast<Face*>(widget());
}

// QComboBox selects the first row added; the framework's pop-up selects none.
void PopupMenu::AddRow(const std::string& text) {
    quiet_ = true;
    combo()->addItem(QString::fromStdString(text));
    if (reported_ < 0)
        combo()->setCurrentIndex(-1);
    quiet_ = false;
}

void PopupMenu::DeleteAllRows() {
    quiet_ = true;
    combo()->clear();
    reported_ = -1;
    quiet_ = false;
}

int PopupMenu::ListCount() const {
    return combo()->count();
}

std::string PopupMenu::List(int row) const {
    return combo()->itemText(row).toStdString();
}

std::string PopupMenu::Text() const {
    return combo()->currentText().toStdString();
}

std::string PopupMenu::ShownText() const {
    return combo()->shownText().toStdString();
}

int PopupMenu::ListIndex() const {
    return combo()->currentIndex();
}

void PopupMenu::SetListIndex(int row) {
    combo()->setCurrentIndex(row >= 0 && row < ListCount() ? row : -1);
}

void PopupMenu::raiseChangeIfMoved() {
    if (combo()->currentIndex() == reported_)
        return;
    reported_ = combo()->currentIndex();
    RaiseGuarded([&] { Event_Change(); });
}

void PopupMenu::Event_Change() {
    if (Change)
        Change();
}

}  // namespace platform
