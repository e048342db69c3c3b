#include "app/ConflictChecks.h"
#include "app/MainWindow.h"
#include "app/MasterList.h"
#include "app/Pictures.h"
#include "engine/Patch.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/PopupMenu.h"

namespace quarvelt {

namespace {

// How the alert names a library's maps folder: its path, or the stored path text while
// that no longer resolves.
std::string MapsFolderText(const Library& library) {
    return library.address ? library.address->AbsolutePath() : library.stored_address();
}

}  // namespace

void main::install_push_Action() {
    const int li = library_popup->ListIndex();
    if (li < 0 || static_cast<std::size_t>(li) >= libraries.size()) {
        return;
    }
    Library& library = libraries[static_cast<std::size_t>(li)];
    const int pi = patch_list->ListIndex();
    if (pi < 0 || static_cast<std::size_t>(pi) >= library.patches.size()) {
        return;
    }
    const auto index = static_cast<std::size_t>(pi);
    const InstallMode mode =
        library.patches[index].applied ? InstallMode::Uninstalling : InstallMode::Installing;

    if (!library.address || !library.address->Exists()) {
        Patch::errorbox("Could not find the folder: " + MapsFolderText(library));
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

    // The checks never change the selected entry, so its flag still gives the mode.
    patch_class& entry = library.patches[index];
    if (entry.applied) {
        if (Patch::unapply(package, maps, true)) {
            entry.applied = false;
            patch_list->SetRowPicture(pi, icon_red_small2());
            install_push->SetCaption("Install");
        }
    } else if (Patch::apply(package, maps)) {
        entry.applied = true;
        patch_list->SetRowPicture(pi, icon_green_small2());
        install_push->SetCaption("Uninstall");
    }
    static_cast<void>(library.write());  // it shows its own alert
}

}  // namespace quarvelt
