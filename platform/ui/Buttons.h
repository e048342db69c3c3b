#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QAbstractButton;

namespace platform {

// What every button shares: a caption on a Qt button.
class ButtonControl : public RectControl {
public:
    std::string Caption() const;
    void SetCaption(const std::string& caption);

protected:
    ButtonControl(ControlOwner& owner, std::string name, QAbstractButton* button);
    QAbstractButton* button() const;
};

class PushButton : public ButtonControl {
public:
    PushButton(ControlOwner& owner, std::string name);

    // Raised when the user presses the button.
    std::function<void()> Action;
    virtual void Event_Action();
    // Presses the button as the user does (raises Action when enabled).
    void Push();
};

// A button with an on/off value: check boxes and radio buttons.
class ToggleButton : public ButtonControl {
public:
    bool Value() const;
    // Setting the value from code raises Action, as a click does.
    void SetValue(bool value);

    std::function<void()> Action;

protected:
    ToggleButton(ControlOwner& owner, std::string name, QAbstractButton* button);
};

class CheckBox : public ToggleButton {
public:
    CheckBox(ControlOwner& owner, std::string name);
};

// Exists for class tests; the program creates none.
class RadioButton : public ToggleButton {
public:
    RadioButton(ControlOwner& owner, std::string name);
};

}  // namespace platform
