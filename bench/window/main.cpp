// Measures the main window while it works. Run on demand: quarvelt_window_bench
// Exits non-zero when a bound is missed.
#include <QApplication>

#include "app/App.h"
#include "app/Pictures.h"
#include "bench/window/CreateTabCase.h"
#include "platform/dialogs/ScriptedDialogService.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication runtime(argc, argv);
    quarvelt::RegisterPictureResources();
    quarvelt::App app;
    platform::ScriptedDialogService dialogs;

    bool met = true;
    met = CreateTabResponsiveness(dialogs) && met;
    return met ? 0 : 1;
}
