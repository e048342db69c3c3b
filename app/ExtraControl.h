#pragma once

#include "platform/ui/ContainerControl.h"

namespace platform {
class CheckBox;
class EditField;
class PushButton;
class StaticText;
}  // namespace platform

namespace quarvelt {

class main;

// The auxiliary-file panel of the "Create" tab: an "Enabled" box and a picker each for
// the modded and the original copy of one of bitmaps.map, sounds.map and ui.map. The
// group box around it says which. The pickers write the chosen files into the main
// window; everything else stays in the controls until the window reads them.
class extra_control : public platform::ContainerControl {
public:
    extra_control();

    // The window that embedded the panel; it is set right after embedding.
    main* parent = nullptr;

    platform::PushButton* extra_orig_push = nullptr;
    platform::PushButton* extra_mod_push = nullptr;
    platform::EditField* extra_mod_edit = nullptr;
    platform::EditField* extra_orig_edit = nullptr;
    platform::StaticText* StaticText1 = nullptr;
    platform::StaticText* StaticText2 = nullptr;
    platform::CheckBox* extra_enabled_check = nullptr;

    // Pick the original or the modded file; a cancelled dialog keeps the earlier choice.
    void extra_orig_push_Action();
    void extra_mod_push_Action();

private:
    void Layout();
    void CreateControls();
};

}  // namespace quarvelt
