/*
 * Wraps Qt's buttons as controls with a caption and an Action routine. The constructors connect
 * Qt's signals to Action through RaiseGuarded, so an error in a routine is reported and does not
 * pass into Qt's event code.
 */
#include "platform/ui/Buttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/Application.h"

namespace platform {

ButtonControl::ButtonControl(ControlOwner& owner, std::string name, QAbstractButton* button)
    : RectControl(&owner, std::move(name), button) {}

QAbstractButton* ButtonControl::button() const {
    return static_cast<QAbstractButton*>(widget());
}

std::string ButtonControl::Caption() const {
    return button()->text().toStdString();
}

void ButtonControl::SetCaption(const std::string& caption) {
    button()->setText(QString::fromStdString(caption));
}

PushButton::PushButton(ControlOwner& owner, std::string name)
    : ButtonControl(owner, std::move(name), new QPushButton) {
    auto* push = static_cast<QPushButton*>(button());
    // Qt makes push buttons in a dialog auto-default, so Enter would press the one with the focus.
    push->setAutoDefault(false);
    QObject::connect(push, &QPushButton::clicked, Receiver(),
                     [this] { RaiseGuarded([&] { Event_Action(); }); });
}

void PushButton::Event_Action() {
    if (Action)
        Action();
}

void PushButton::Push() {
    // Qt's click does nothing on a disabled button.
    button()->click();
}

ToggleButton::ToggleButton(ControlOwner& owner, std::string name, QAbstractButton* button)
    : ButtonControl(owner, std::move(name), button) {
    // Qt emits toggled only when the state changes, so setting the value a button already has
    // raises nothing. Action is looked up at each signal and may be assigned after construction.
    QObject::connect(button, &QAbstractButton::toggled, Receiver(), [this] {
        if (Action)
            RaiseGuarded(Action);
    });
}

bool ToggleButton::Value() const {
    return button()->isChecked();
}

void ToggleButton::SetValue(bool value) {
    button()->setChecked(value);
}

CheckBox::CheckBox(ControlOwner& owner, std::string name)
    : ToggleButton(owner, std::move(name), new QCheckBox) {}

RadioButton::RadioButton(ControlOwner& owner, std::string name)
    : ToggleButton(owner, std::move(name), new QRadioButton) {}

}  // namespace platform
