// The "Patches" tab: the libraries and their pop-up, the patch list and the buttons
// "New", "Folder", "Add" and "Remove".
#include <algorithm>

#include "app/MainWindow.h"
#include "app/MasterList.h"
#include "app/Pictures.h"
#include "engine/FileTypes1.h"
#include "engine/PackageSummary.h"
#include "engine/Patch.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/Xml.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/PopupMenu.h"

namespace quarvelt {

namespace {

constexpr char kDownArrow = 31;
constexpr char kUpArrow = 30;

// Reads the file anew at each call and shows the alert itself, so a caller that gets none just
// returns.
std::optional<MasterList> LoadMasterList() {
    std::optional<MasterList> list = MasterList::Load(MasterListFile());
    if (!list) {
        Patch::errorbox("Could not read the library list: " + MasterListFile().AbsolutePath() +
                        " (it is missing or is not a well-formed XML file)");
    }
    return list;
}

// Refuses -1, which stands for no row, as well as rows past the end: with three patches, rows 0 to
// 2 pass.
bool HoldsRow(const Library& library, int row) {
    return row >= 0 && row < static_cast<int>(library.patches.size());
}

// The caption follows the entry's state, so an applied patch offers "Uninstall" and another one
// "Install".
void ShowRow(main& window, const patch_class& entry) {
    window.install_push->SetEnabled(true);
    window.install_push->SetCaption(entry.applied ? "Uninstall" : "Install");
    window.patch_descript->SetText(entry.description);
}

void ClearRow(main& window) {
    window.install_push->SetCaption("Install");
    window.install_push->SetEnabled(false);
    window.patch_descript->SetText("");
}

// One row per library, showing its maps folder; a folder that no longer resolves shows
// the path its library file holds, so that rows stay equal to indexes.
void FillLibraryPopup(main& window) {
    window.library_popup->DeleteAllRows();
    for (const Library& library : window.libraries) {
        window.library_popup->AddRow(library.address_text());
    }
}

// Looks through all the libraries, not just the selected one, because their packages share a
// single folder.
bool AnyEntryNames(const std::vector<Library>& libraries, const std::string& fileName) {
    return std::any_of(libraries.begin(), libraries.end(), [&](const Library& library) {
        return std::any_of(library.patches.begin(), library.patches.end(),
                           [&](const patch_class& entry) {
                               return platform::FolderItem::IsSameName(entry.filename, fileName);
                           });
    });
}

bool IsALibrarysFile(const std::vector<Library>& libraries, const std::string& fileName) {
    return std::any_of(libraries.begin(), libraries.end(), [&](const Library& library) {
        return library.my_file &&
               platform::FolderItem::IsSameName(library.my_file->Name(), fileName);
    });
}

// The master list and the library files are never a package, whatever a hand-edited
// library file says.
bool IsNoPackage(const std::vector<Library>& libraries, const std::string& fileName) {
    // A file that a loaded library was read from is refused too, even when its name lacks the
    // usual "Library " and number form.
    return !platform::FolderItem::IsPlainName(fileName) || IsLibraryFolderFile(fileName) ||
           IsALibrarysFile(libraries, fileName);
}

}  // namespace

// Row i of the pop-up shows libraries[i].
int main::selectedLibrary() const {
    // A list index of -1 passes the comparison and is returned as it is. An index at or past the
    // end, such as 2 with two libraries, becomes -1.
    const int index = library_popup->ListIndex();
    return index < static_cast<int>(libraries.size()) ? index : -1;
}

// Row r of the list shows patches[r] of the selected library.
int main::selectedPatch() const {
    const int index = selectedLibrary();
    const int row = patch_list->ListIndex();
    // The library index is tested first, since libraries[index] may not be evaluated with -1.
    return index >= 0 && HoldsRow(libraries[index], row) ? row : -1;
}

void main::load_libraries() {
    // Emptied before the list is read, so a failed read leaves no libraries, and the refill below
    // empties the pop-up to match.
    libraries.clear();
    const std::optional<MasterList> list = LoadMasterList();
    if (!list) {
        FillLibraryPopup(*this);
        return;
    }
    const platform::FolderItem folder = LibraryFolder();
    for (const std::string& name : list->LibraryFiles()) {
        const platform::FolderItem file = folder.Child(name);
        // An entry whose file is missing is passed over without an alert, and it stays in the
        // master list.
        if (!file.Exists()) {
            continue;
        }
        Library library;
        // Only libraries that load are kept, and the pop-up is filled from the vector, not from
        // the list. If the second of three files fails to load, the third library gets index 1 and
        // row 1.
        if (library.load(file)) {
            libraries.push_back(std::move(library));
        }
    }
    FillLibraryPopup(*this);
    if (!libraries.empty()) {
        library_popup->SetListIndex(0);
    }
}

void main::library_popup_Change() {
    const int index = selectedLibrary();
    if (index >= 0) {
        update_patch_list(index);
    }
}

void main::new_lib_push_Action() {
    const std::optional<platform::FolderItem> maps =
        platform::SelectFolder("Maps Folder", "Select the maps folder for this library", "Select");
    if (!maps) {
        return;
    }
    // Read before the library file is written, so an unreadable list ends the action with nothing
    // created.
    std::optional<MasterList> list = LoadMasterList();
    if (!list) {
        return;
    }
    const platform::FolderItem folder = LibraryFolder();
    const std::string fileName =
        LibraryFileName(NewLibraryNumber(*list, folder, static_cast<int>(libraries.size())));

    Library library;
    library.address = maps;
    library.my_file = folder.Child(fileName);
    // The library file must exist before the list names it: a failed write returns here, leaving
    // the master list as it was.
    if (!library.write() || !library.my_file->Exists()) {
        return;
    }
    list->Append(fileName);
    if (const platform::IoResult saved = list->Save(); !saved) {
        Patch::errorbox(WithReason(
            "Could not save the library list: " + list->file().AbsolutePath(), saved.error()));
    }
    // Runs after a failed save too, so the window shows the libraries that the list on disk names
    // and not the unsaved entry.
    load_libraries();
}

void main::folder_lib_push_Action() {
    const int index = selectedLibrary();
    if (index < 0) {
        return;
    }
    const std::optional<platform::FolderItem> maps = platform::SelectFolder(
        "Maps Folder", "Select the new maps folder for this library", "Select");
    if (!maps) {
        return;
    }
    libraries[index].address = maps;
    static_cast<void>(libraries[index].write());  // it shows its own alert
    FillLibraryPopup(*this);
    // The refill replaced the rows, so the selection is set again. The index still fits, because
    // the libraries kept their order.
    library_popup->SetListIndex(index);
}

// Rebuilds the list in the order of the library's patches, which keeps row r equal to patches[r].
// It must run after any change to that vector, or the buttons would act on another entry than the
// one shown. An index out of range leaves the list empty.
void main::update_patch_list(int index) {
    patch_list->DeleteAllRows();
    const std::shared_ptr<platform::Picture> red = icon_red_small2();
    const std::shared_ptr<platform::Picture> green = icon_green_small2();
    const std::shared_ptr<platform::Picture> mask = icon_mask_small2();
    // A picture may be null, so each is tested before it takes the shared mask.
    if (red) {
        red->SetMask(mask);
    }
    if (green) {
        green->SetMask(mask);
    }
    if (index >= 0 && index < static_cast<int>(libraries.size())) {
        std::vector<platform::Listbox::Row> rows;
        rows.reserve(libraries[index].patches.size());
        for (const patch_class& entry : libraries[index].patches)
            rows.push_back({{entry.filename, entry.target}, entry.applied ? green : red});
        patch_list->AddRows(rows);
    }
    // The text and button described a row of the old list, so they are reset along with it.
    ClearRow(*this);
}

bool main::patch_list_CellClick(int row, [[maybe_unused]] int column, [[maybe_unused]] int x,
                                [[maybe_unused]] int y) {
    const int index = selectedLibrary();
    // A click outside the patches' rows clears the display and returns true; a click on a patch
    // shows it and returns false.
    if (index < 0 || !HoldsRow(libraries[index], row)) {
        ClearRow(*this);
        return true;
    }
    ShowRow(*this, libraries[index].patches[row]);
    return false;
}

// Works out the row that an arrow key leads to from the current selection and shows that patch.
// With row 2 of 5 selected, Down shows row 3. On row 4, 4 + 1 is not below 5, so the row stays -1
// and the display is left alone. Other keys, and an empty key, do the same.
bool main::patch_list_KeyDown(const std::string& key) {
    const int index = selectedLibrary();
    if (index < 0) {
        ClearRow(*this);
        return true;
    }
    const char code = key.empty() ? '\0' : key.front();
    int row = -1;
    if (code == kDownArrow && patch_list->ListIndex() + 1 < patch_list->ListCount()) {
        row = patch_list->ListIndex() + 1;
    } else if (code == kUpArrow && patch_list->ListIndex() - 1 > -1) {
        row = patch_list->ListIndex() - 1;
    }
    if (HoldsRow(libraries[index], row)) {
        ShowRow(*this, libraries[index].patches[row]);
    }
    return false;
}

// "Install" and "Remove" act on the selected row, so the row display follows the
// selection however it changed: a drag, a modifier click, a click below the rows, Home,
// End, the page keys, typing. The display can then never describe another row than the
// one the buttons act on.
void main::patch_list_Change() {
    // A row of 0 or more means that a library is selected too, so its index can be used without
    // another test.
    if (const int row = selectedPatch(); row >= 0) {
        ShowRow(*this, libraries[selectedLibrary()].patches[row]);
    } else {
        ClearRow(*this);
    }
}

void main::add_push_Action() {
    const int index = selectedLibrary();
    if (index < 0) {
        return;
    }
    const std::optional<platform::FolderItem> chosen =
        platform::GetOpenFolderItem(FileTypes1::Qvs().Text());
    if (!chosen) {
        return;
    }
    const std::string name = chosen->Name();
    // Tested before anything is copied, since the package takes this name in the folder that also
    // holds the master list and the library files.
    if (IsNoPackage(libraries, name)) {
        Patch::errorbox("Could not add " + name +
                        ": the library folder keeps its own files under that name");
        return;
    }
    // Checked before the copy, which would otherwise stay in the library folder unlisted.
    if (!platform::IsXmlText(name)) {
        Patch::errorbox("Could not add " + name +
                        ": a library file cannot hold that name, which is no UTF-8 text or "
                        "holds a control character");
        return;
    }
    const platform::FolderItem folder = LibraryFolder();
    const platform::FolderItem destination = folder.Child(name);
    // A package already in the library folder is never overwritten: the new entry names
    // it as it stands, so the row shows what an install would use.
    if (!destination.Exists()) {
        platform::IoResult copied = chosen->CopyFileTo(folder);
        // A copy that reports success but leaves no file at the destination is turned into a
        // failure, so the alert below covers both cases.
        if (copied && !destination.Exists()) {
            copied = platform::IoResult::Failed(0);
        }
        if (!copied) {
            Patch::errorbox(WithReason("Could not copy the patch file into the library folder: " +
                                           destination.AbsolutePath(),
                                       copied.error()));
            return;
        }
    }
    // Read before the entry is made, so a package that cannot be read gets no row and the library
    // file is not rewritten.
    const Made<PackageSummary> summary = ReadPackageSummary(destination);
    if (!summary) {
        Patch::errorbox(WithReason("Could not read the patch file: " + destination.AbsolutePath(),
                                   summary.status().error()));
        return;
    }
    patch_class entry;
    entry.filename = name;
    entry.description = summary->description;
    entry.target = summary->target;
    libraries[index].patches.push_back(std::move(entry));
    static_cast<void>(libraries[index].write());  // it shows its own alert
    update_patch_list(index);
}

void main::remove_push_Action() {
    const int row = selectedPatch();
    if (row < 0) {
        return;
    }
    const int index = selectedLibrary();
    std::vector<patch_class>& patches = libraries[index].patches;
    // The record that a patch is applied lives in its entry, so erasing the entry would lose it.
    if (patches[row].applied) {
        Patch::errorbox("The patch " + patches[row].filename +
                        " is installed: uninstall it before removing it");
        return;
    }
    // Copied, not referenced: after the erase, patches[row] is the next entry or lies past the
    // end.
    const std::string fileName = patches[row].filename;
    patches.erase(patches.begin() + row);
    const platform::FolderItem package = PackageFile(fileName);
    // Asked after the erase, so the removed entry itself does not count. A package listed in two
    // libraries keeps its file at the first removal and loses it at the second. An entry that
    // names "index.xml" loses its row, but the file stays.
    if (!AnyEntryNames(libraries, fileName) && !IsNoPackage(libraries, fileName) &&
        package.Exists()) {
        // A failed deletion only shows an alert: the entry is gone already, and the library is
        // still written without it.
        if (const platform::IoResult deleted = package.Delete(); !deleted) {
            Patch::errorbox(WithReason("Could not delete the patch file: " + package.AbsolutePath(),
                                       deleted.error()));
        }
    }
    static_cast<void>(libraries[index].write());  // it shows its own alert
    update_patch_list(index);
}

}  // namespace quarvelt
