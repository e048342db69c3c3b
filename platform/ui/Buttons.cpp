#include "platform/ui/Buttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/Application.h"

namespace platform {

PushButton::PushButton(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new QPushButton) {
    auto* push = static_cast<QPushButton*>(button());
    push->setAutoDefault(false);
    QObject::connect(push, &QPushButton::clicked,
                     [this] { RaiseGuarded([&] { Event_Action(); }); });
}

QAbstractButton* PushButton::button() const {
    return static_cast<QAbstractButton*>(widget());
}

std::string PushButton::Caption() const {
    return button()->text().toStdString();
}

void PushButton::SetCaption(const std::string& caption) {
    button()->setText(QString::fromStdString(caption));
}

void PushButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    static_cast<QPushButton*>(button())->setDefault(isDefault);
}

void PushButton::Event_Action() {
    if (Action)
        Action();
}

void PushButton::Push() {
    button()->click();
}

CheckBox::CheckBox(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new QCheckBox) {
    QObject::connect(button(), &QAbstractButton::toggled, [this] {
        if (Action)
            RaiseGuarded(Action);
    });
}

QAbstractButton* CheckBox::button() const {
    return static_cast<QAbstractButton*>(widget());
}

std::string CheckBox::Caption() const {
    return button()->text().toStdString();
}

void CheckBox::SetCaption(const std::string& caption) {
    button()->setText(QString::fromStdString(caption));
}

bool CheckBox::Value() const {
    return button()->isChecked();
}

void CheckBox::SetValue(bool value) {
    button()->setChecked(value);
}

RadioButton::RadioButton(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new QRadioButton) {
    QObject::connect(button(), &QAbstractButton::toggled, [this] {
        if (Action)
            RaiseGuarded(Action);
    });
}

QAbstractButton* RadioButton::button() const {
    return static_cast<QAbstractButton*>(widget());
}

std::string RadioButton::Caption() const {
    return button()->text().toStdString();
}

void RadioButton::SetCaption(const std::string& caption) {
    button()->setText(QString::fromStdString(caption));
}

bool RadioButton::Value() const {
    return button()->isChecked();
}

void RadioButton::SetValue(bool value) {
    button()->setChecked(value);
}

}  // namespace platform
