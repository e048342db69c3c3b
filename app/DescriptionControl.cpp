/*
 * Builds the description panel in its constructor, the design size first and then an "Enabled" box
 * with a text field below it. No handlers are attached, so the window fills and reads both
 * controls directly.
 */
#include "app/DescriptionControl.h"

#include "app/PanelControl.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/EditField.h"

namespace quarvelt {

description_control::description_control() : ContainerControl("description_control") {
    Layout();
    CreateControls();
}

// The window embeds the panel somewhere else; the design size stays.
void description_control::Layout() {
    SetBounds(0, 0, 340, 79);
    SetVisible(true);
    SetEnabled(true);
    SetUseFocusRing(false);
}

void description_control::CreateControls() {
    // The box above is 20 high, so the field starts at 21, and 21 + 58 = 79 ends it at the panel's
    // bottom edge.
    EditField1 = PanelControl<platform::EditField>(*this, "EditField1", 0, 21, 340, 58);
    EditField1->SetMultiLine(true);
    EditField1->SetScrollBarVertical(true);
    EditField1->SetScrollBarHorizontal(false);

    extra_enabled_check =
        PanelControl<platform::CheckBox>(*this, "extra_enabled_check", 0, 0, 69, 20);
    extra_enabled_check->SetCaption("Enabled");
}

}  // namespace quarvelt
