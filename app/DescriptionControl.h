#pragma once

#include "platform/ui/ContainerControl.h"

namespace platform {
class CheckBox;
class EditField;
}  // namespace platform

namespace quarvelt {

// The description panel of the "Create" tab: an "Enabled" box over a multi-line field
// for the package's description. The window reads both when it stores the panel.
class description_control : public platform::ContainerControl {
public:
    description_control();

    platform::EditField* EditField1 = nullptr;
    platform::CheckBox* extra_enabled_check = nullptr;

private:
    void Layout();
    void CreateControls();
};

}  // namespace quarvelt
