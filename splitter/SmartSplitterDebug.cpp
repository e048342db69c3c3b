// Debug mode: the splitter shows its limits, offsets and attached controls on the
// window's CanvasSmartSplitterDebugger.

#include "platform/dialogs/DialogService.h"
#include "platform/ui/Window.h"
#include "splitter/CanvasSmartSplitterDebugger.h"
#include "splitter/SmartSplitter.h"

namespace splitter {

void SmartSplitter::setDebug(bool value) {
    initializeSmartSplitter();
    Debug = value;
    if (!value) {
        if (debugCanvas) {
            debugCanvas->debug = false;
            refreshDebugCanvas(true);
        }
        debugCanvas = nullptr;
        return;
    }
    if (platform::Window* window = Window()) {
        for (int i = 0; i < window->ControlCount(); ++i) {
            if (auto* overlay = dynamic_cast<CanvasSmartSplitterDebugger*>(window->Control(i))) {
                debugCanvas = overlay;
                debugCanvas->debug = true;
                break;
            }
        }
    }
    if (!debugCanvas) {
        platform::MsgBox("SmartSplitter '" + Name() +
                         "' needs a CanvasSmartSplitterDebugger to be present in the window for "
                         "debug mode to work.");
        Debug = false;
    }
    refreshDebugCanvas(true);
}

// Hiding and showing the overlay again makes it repaint from its picture.
void SmartSplitter::refreshDebugCanvas(bool clear) {
    if (!debugCanvas)
        return;
    if (clear)
        debugCanvas->clearP();
    debugCanvas->markSplitter(*this, MinLimit, MaxLimit, isVertical);
    debugCanvas->SetVisible(false);
    debugCanvas->SetVisible(true);
}

}  // namespace splitter
