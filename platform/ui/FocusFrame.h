#pragma once

class QWidget;

namespace platform {

// Draws the style's focus frame around the whole of `widget`, from its paint event, for
// a widget whose own look does not show the focus (or hardly does): Tab must never seem
// to stop nowhere.
void DrawFocusFrame(QWidget& widget);

}  // namespace platform
