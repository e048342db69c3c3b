/*
 * Builds a panel that shows a tall text through a shorter opening and scrolls it with a bar. The
 * constructor sets the panel's bounds and state, then creates the controls and hooks the bar's
 * change event to the handler. The handler turns each new bar value into a relative move of the
 * text's canvas, with previous_scroll remembering the value of the last move. The bar and
 * previous_scroll both start at 0, and they have to agree for the moves to add up.
 */
#include "app/ScrollText.h"

#include "app/Pictures.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StaticText.h"

namespace quarvelt {

namespace {

// Paragraphs of one line each, an empty line between them; lines end with code 13.
const char* AboutText() {
    return "The Quarvelt\r"
           "\r"
           "The Quarvelt is a creator and an organizer of mod patches in one. Its patch "
           "format holds the changes made to the bitmaps, sounds and ui files as well as "
           "the changes made to the map itself.\r"
           "\r"
           "This program also makes use of a simple library system so that it can organize "
           "mods for multiple map folders. (For example having one library of mods be tied "
           "to your Halo maps folder, while another library is tied to your Halo demo maps "
           "folder.)\r"
           "\r"
           "When making your patches, it is important to identify whether or not it should "
           "replace an existing mapfile or simply patch it. Replacing is highly recommended "
           "for rebuilt maps and converted maps. For simple changes, a patch format would "
           "be more effecient.\r"
           "\r"
           "Important info: changes associated with auxillary files such as bitmaps, sounds "
           "and ui may have overlapping elements with other patches in your library. The "
           "Quarvelt when in secure mode compares the location of all auxillary changes and "
           "will prompt you to undo existing patches in order to not have this overlap. If "
           "you choose to apply the overlap, keep in mind that the built in undo "
           "information in any given patch may revert changes in a still active patch at a "
           "later point in time.";
}

}  // namespace

scroll_text::scroll_text() : ContainerControl("scroll_text") {
    Layout();
    CreateControls();
}

// The panel's place comes from embedding; until then its controls are laid out
// relative to its top-left corner.
void scroll_text::Layout() {
    SetBounds(0, 0, 360, 261);
    SetVisible(true);
    SetEnabled(true);
}

void scroll_text::CreateControls() {
    ScrollBar1 = new platform::ScrollBar(*this, "ScrollBar1");
    // 344 + 16 = 360, so the bar ends at the panel's right edge and spans its full height.
    ScrollBar1->SetBounds(344, 0, 16, 261);
    ScrollBar1->SetMinimum(0);
    // The text is 494 high and the panel 261, so 494 - 261 = 233 is the value at which the text's
    // bottom edge meets the panel's. A change to either height or to the text's length calls for a
    // new maximum.
    ScrollBar1->SetMaximum(233);
    ScrollBar1->SetValue(0);
    ScrollBar1->SetLineStep(1);
    ScrollBar1->SetPageStep(20);
    ScrollBar1->SetLiveScroll(true);
    ScrollBar1->SetAcceptFocus(true);
    // Assigned after the range and value are set, so those calls cannot reach the handler while
    // scroll_canvas is still null.
    ScrollBar1->ValueChanged = [this] { ScrollBar1_ValueChanged(); };

    Background_canvas = new platform::Canvas(*this, "Background_canvas");
    Background_canvas->SetBackdrop(SorvaneAI());
    Background_canvas->SetBounds(0, 0, 342, 261);
    Background_canvas->SetEraseBackground(true);
    Background_canvas->SetAcceptFocus(false);

    scroll_canvas = new platform::Canvas(*this, "scroll_canvas");
    scroll_canvas->SetBounds(0, 0, 186, 516);
    scroll_canvas->SetEraseBackground(false);
    scroll_canvas->SetAcceptFocus(false);

    scroll_statictext = new platform::StaticText(*this, "scroll_statictext");
    // The text belongs to the canvas because the handler scrolls only the canvas.
    scroll_statictext->SetParent(scroll_canvas);
    scroll_statictext->SetBounds(0, 0, 186, 494);
    scroll_statictext->SetMultiLine(true);
    scroll_statictext->SetTextFont("System");
    scroll_statictext->SetTextSize(10);
    scroll_statictext->SetTextColor(platform::RGB(0, 0, 0));
    scroll_statictext->SetTextAlign(0);
    scroll_statictext->SetText(AboutText());
}

void scroll_text::ScrollBar1_ValueChanged() {
    const int value = ScrollBar1->Value();
    // Scroll is given a distance, not a position. Going from 0 to 20 passes 0 - 20 = -20, and
    // going back to 5 passes 20 - 5 = 15, which leaves the text at -5.
    scroll_canvas->Scroll(0, previous_scroll - value);
    previous_scroll = ScrollBar1->Value();
    Refresh(true);
}

}  // namespace quarvelt
