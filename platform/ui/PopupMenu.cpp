#include "platform/ui/PopupMenu.h"

#include <QComboBox>

#include "platform/ui/Application.h"

namespace platform {

PopupMenu::PopupMenu(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new QComboBox) {
    QObject::connect(combo(), &QComboBox::currentIndexChanged, Receiver(), [this] {
        if (!quiet_)
            raiseChangeIfMoved();
    });
}

QComboBox* PopupMenu::combo() const {
    return static_cast<QComboBox*>(widget());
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
