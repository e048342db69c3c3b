#pragma once

#include "platform/ui/ContainerControl.h"

namespace quarvelt {

// Creates a control of an embeddable panel at panel coordinates, in the font "System"
// at size 10, as every control of the Create tab's panels is.
template <class Kind>
Kind* PanelControl(platform::ContainerControl& panel, const char* name, int left, int top,
                   int width, int height) {
    auto* control = new Kind(panel, name);
    control->SetBounds(left, top, width, height);
    control->SetTextFont("System");
    control->SetTextSize(10);
    return control;
}

}  // namespace quarvelt
