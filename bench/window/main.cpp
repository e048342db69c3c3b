// Measures what the user waits for in the main window, on Qt's offscreen platform.
// Run on demand: quarvelt_window_bench [runs]
#include <algorithm>
#include <cstdlib>

#include <QApplication>

#include "app/Pictures.h"
#include "bench/window/Cases.h"
#include "platform/dialogs/ScriptedDialogService.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication runtime(argc, argv);
    quarvelt::RegisterPictureResources();
    platform::ScriptedDialogService dialogs;
    const int runs = argc == 2 ? std::max(5, std::atoi(argv[1])) : 7;

    bool kept = true;
    kept = choose_patches_tab(runs) && kept;
    kept = create_tab_responsiveness(runs) && kept;
    return kept ? 0 : 1;
}
