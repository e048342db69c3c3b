#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QAbstractButton;

namespace platform {

class PushButton : public RectControl {
public:
    PushButton(ControlOwner& owner, std::string name);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // The window's default (Return) or cancel (Escape) button.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool isCancel) { cancel_ = isCancel; }

    // Raised when the user presses the button.
    std::function<void()> Action;
    virtual void Event_Action();
    // Presses the button as the user does (raises Action when enabled).
    void Push();

private:
    QAbstractButton* button() const;
    bool default_ = false;
    bool cancel_ = false;
};

class CheckBox : public RectControl {
public:
    CheckBox(ControlOwner& owner, std::string name);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Value() const;
    // Setting the value from code raises Action, as a click does.
    void SetValue(bool value);

    std::function<void()> Action;

private:
    QAbstractButton* button() const;
};

// Exists for class tests; the program creates none.
class RadioButton : public RectControl {
public:
    RadioButton(ControlOwner& owner, std::string name);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Value() const;
    void SetValue(bool value);

    std::function<void()> Action;

private:
    QAbstractButton* button() const;
};

}  // namespace platform
