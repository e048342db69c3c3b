#include "app/ConflictChecks.h"
#include "app/MainWindow.h"
#include "app/MasterList.h"
#include "app/Pictures.h"
#include "engine/Patch.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/PopupMenu.h"

namespace quarvelt {

void main::install_push_Action() {
    const int pi = selectedPatch();
    if (pi < 0) {
        return;
    }
    Library& library = libraries[static_cast<std::size_t>(selectedLibrary())];
    const auto index = static_cast<std::size_t>(pi);
    const InstallMode mode =
        library.patches[index].applied ? InstallMode::Uninstalling : InstallMode::Installing;

    if (!library.address || !library.address->Exists()) {
        Patch::errorbox("Could not find the folder: " + library.address_text());
        return;
    }
    const platform::FolderItem maps = *library.address;
    const platform::FolderItem package = PackageFile(library.patches[index].filename);
    if (!package.Exists()) {
        Patch::errorbox("Could not find the patch file: " + package.AbsolutePath());
        return;
    }

    const bool go_on =
        RunConflictChecks(library, index, mode, secure_check->Value(), [this](std::size_t row) {
            patch_list->SetRowPicture(static_cast<int>(row), icon_red_small2());
        });
    if (!go_on) {
        return;
    }

    // The checks never change the selected entry, so its flag still gives the mode. The
    // entry's new state is shown and saved as soon as the files are done, before the
    // engine's message: a program killed while that is up keeps the library in step.
    patch_class& entry = library.patches[index];
    const bool installing = !entry.applied;
    const auto record = [&](bool done) {
        if (done) {
            entry.applied = installing;
            patch_list->SetRowPicture(pi, installing ? icon_green_small2() : icon_red_small2());
            install_push->SetCaption(installing ? "Uninstall" : "Install");
        }
        static_cast<void>(library.write());  // it shows its own alert
    };
    if (installing) {
        static_cast<void>(Patch::apply(package, maps, record));
    } else {
        static_cast<void>(Patch::unapply(package, maps, true, record));
    }
}

}  // namespace quarvelt
