/*
 * Builds the panel that picks a modded and an original file and passes the picks on to the window.
 * The constructor sets the design size and creates the controls; the two "Select" handlers then
 * give PickHaloMap a file slot of the parent window together with the matching field of this
 * panel. The window itself reads the box and those slots when it stores the panel.
 */
#include "app/ExtraControl.h"

#include "app/MainWindow.h"
#include "app/MapPicker.h"
#include "app/PanelControl.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/EditField.h"
#include "platform/ui/StaticText.h"

namespace quarvelt {

extra_control::extra_control() : ContainerControl("extra_control") {
    Layout();
    CreateControls();
}

// The window embeds the panel somewhere else; the design size stays.
void extra_control::Layout() {
    SetBounds(32, 32, 340, 79);
    SetVisible(true);
    SetEnabled(true);
    SetUseFocusRing(false);
}

void extra_control::CreateControls() {
    extra_orig_push = PanelControl<platform::PushButton>(*this, "extra_orig_push", 280, 61, 60, 18);
    extra_orig_push->SetCaption("Select");
    extra_orig_push->Action = [this] { extra_orig_push_Action(); };

    extra_mod_push = PanelControl<platform::PushButton>(*this, "extra_mod_push", 280, 31, 60, 18);
    extra_mod_push->SetCaption("Select");
    extra_mod_push->Action = [this] { extra_mod_push_Action(); };

    extra_mod_edit = PanelControl<platform::EditField>(*this, "extra_mod_edit", 62, 31, 206, 18);
    extra_orig_edit = PanelControl<platform::EditField>(*this, "extra_orig_edit", 62, 61, 206, 18);

    StaticText1 = PanelControl<platform::StaticText>(*this, "StaticText1", 0, 61, 45, 17);
    StaticText1->SetText("Original:");

    StaticText2 = PanelControl<platform::StaticText>(*this, "StaticText2", 0, 32, 45, 17);
    StaticText2->SetText("Modded:");

    extra_enabled_check =
        PanelControl<platform::CheckBox>(*this, "extra_enabled_check", 0, 0, 69, 20);
    extra_enabled_check->SetCaption("Enabled");
}

void extra_control::extra_orig_push_Action() {
    // Needs parent to be set before the button can be pressed. The file is kept in the window
    // rather than here, and extra_end counts the pair as complete when both slots are filled and
    // the box is ticked.
    PickHaloMap(parent->extra_orig_f, *extra_orig_edit);
}

void extra_control::extra_mod_push_Action() {
    PickHaloMap(parent->extra_mod_f, *extra_mod_edit);
}

}  // namespace quarvelt
