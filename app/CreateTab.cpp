// The "Create" tab: the map pickers, the "Extra:" panels, "Create" and the run on the
// worker thread. The window's settings and controls are in MainWindow.cpp.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/DescriptionControl.h"
#include "app/ExtraControl.h"
#include "app/MainWindow.h"
#include "app/MapPicker.h"
#include "app/MasterList.h"
#include "engine/FileTypes1.h"
#include "engine/Patch.h"
#include "platform/dialogs/DialogService.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Panels.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Thread.h"

namespace quarvelt {

namespace {

using platform::FolderItem;

// Where the panel of an auxiliary file keeps its pair in the patch-creation state.
struct AuxiliaryKind {
    ChangedFile file;
    const char* caption;
    bool& flag;
    std::optional<FolderItem>& modded;
    std::optional<FolderItem>& original;
};

// The first rows of the "Extra:" pop-up, one per auxiliary file and named by its file
// name; the description's row follows them.
const std::array<AuxiliaryKind, 3> AuxiliaryKinds{{
    {ChangedFile::Bitmaps, "Bitmap Patch Data", Patch::bitmaps, Patch::bitmap_target_f,
     Patch::bitmap_orig_f},
    {ChangedFile::Sounds, "Sounds Patch Data", Patch::sounds, Patch::sounds_target_f,
     Patch::sounds_orig_f},
    {ChangedFile::Ui, "User Interface Patch Data", Patch::ui, Patch::ui_target_f, Patch::ui_orig_f},
}};
constexpr std::int32_t DescriptionRow = AuxiliaryKinds.size();

// The auxiliary file whose panel `row` opens; none for the description's row and for -1,
// no row.
const AuxiliaryKind* auxiliaryKind(std::int32_t row) {
    if (row < 0 || row >= DescriptionRow)
        return nullptr;
    return &AuxiliaryKinds[static_cast<std::size_t>(row)];
}

std::string pathOf(const std::optional<FolderItem>& file) {
    return file ? file->AbsolutePath() : std::string();
}

// The file of the library folder (a package, the master list or a library file) that
// `destination` already is, however the path reaches it: a symbolic or a hard link to one
// counts as that file. Writing over it would change what installed entries uninstall, or
// break the libraries.
std::optional<FolderItem> libraryFileAt(const FolderItem& destination) {
    const platform::FileStatus chosen = platform::StatusAt(destination.Path());
    if (chosen.kind == platform::FileStatus::Kind::None)
        return std::nullopt;
    for (const FolderItem& file : LibraryFolder().Children()) {
        if (platform::StatusAt(file.Path()).IsSameFile(chosen))
            return file;
    }
    return std::nullopt;
}

// Names the library folder's file too when the chosen path is another name of it, which
// lies outside the library folder and would not show why it is refused.
std::string refusalText(const FolderItem& destination, const FolderItem& libraryFile) {
    std::string text = "A package cannot be saved over a file of the library folder: " +
                       destination.AbsolutePath();
    if (libraryFile.AbsolutePath() != destination.AbsolutePath())
        text += " is the same file as " + libraryFile.AbsolutePath();
    return text;
}

}  // namespace

void main::map_mod_push_Action() {
    PickHaloMap(map_mod_f, *map_mod_edit);
}

void main::map_orig_push_Action() {
    PickHaloMap(map_orig_f, *map_orig_edit);
}

void main::extra_popup_Change() {
    if (old_extra_pop >= 0)
        extra_end(old_extra_pop, true);
    old_extra_pop = extra_popup->ListIndex();
    extra_load(old_extra_pop);
}

void main::extra_load(std::int32_t row) {
    if (const AuxiliaryKind* auxiliary = auxiliaryKind(row)) {
        extra_group->SetCaption(auxiliary->caption);
        controller_patch = std::make_shared<extra_control>();
        controller_patch->EmbedWithin(*extra_group, 8, 20);
        controller_patch->parent = this;
        const bool stored = auxiliary->flag;
        controller_patch->extra_enabled_check->SetValue(stored);
        controller_patch->extra_mod_edit->SetText(stored ? pathOf(auxiliary->modded) : "");
        controller_patch->extra_orig_edit->SetText(stored ? pathOf(auxiliary->original) : "");
        extra_mod_f = stored ? auxiliary->modded : std::nullopt;
        extra_orig_f = stored ? auxiliary->original : std::nullopt;
        controller_patch->Refresh(true);
    } else if (row == DescriptionRow) {
        extra_group->SetCaption("Patch Description");
        controller_description = std::make_shared<description_control>();
        controller_description->EmbedWithin(*extra_group, 8, 20);
        controller_description->extra_enabled_check->SetValue(Patch::description);
        if (Patch::description)
            controller_description->EditField1->SetText(Patch::description_text);
        controller_description->Refresh(true);
    }
}

void main::extra_end(std::int32_t row, bool closePanel) {
    if (const AuxiliaryKind* auxiliary = auxiliaryKind(row)) {
        const bool complete =
            controller_patch->extra_enabled_check->Value() && extra_mod_f && extra_orig_f;
        auxiliary->flag = complete;
        if (complete) {
            auxiliary->original = extra_orig_f;
            auxiliary->modded = extra_mod_f;
        }
        if (closePanel)
            controller_patch->Close();
    } else if (row == DescriptionRow) {
        Patch::description = controller_description->extra_enabled_check->Value();
        if (Patch::description)
            Patch::description_text = controller_description->EditField1->Text();
        if (closePanel)
            controller_description->Close();
    }
}

// The order matters: the flags are cleared before the open panel is stored, so the
// file whose panel was open keeps what that panel holds.
void main::patch_init() {
    if (patchRunning_)
        return;
    Patch::bitmaps = Patch::sounds = Patch::ui = false;
    Patch::map_target_f.reset();
    Patch::map_orig_f.reset();
    if (old_extra_pop >= 0)
        extra_end(old_extra_pop, true);
    extra_mod_f.reset();
    extra_orig_f.reset();
    map_mod_f.reset();
    map_orig_f.reset();
    map_mod_edit->SetText("");
    map_orig_edit->SetText("");

    patch_type_popup->DeleteAllRows();
    patch_type_popup->AddRow("Patch");
    patch_type_popup->AddRow("Replace");
    patch_type_popup->SetListIndex(0);

    old_extra_pop = -1;
    extra_popup->DeleteAllRows();
    for (const AuxiliaryKind& auxiliary : AuxiliaryKinds)
        extra_popup->AddRow(NameOf(auxiliary.file));
    extra_popup->AddRow("description");
    extra_popup->SetListIndex(0);  // opens the bitmaps panel through Change
}

void main::patch_create_Action() {
    if (patchRunning_)
        return;
    extra_end(old_extra_pop, false);
    auto destination = platform::GetSaveFolderItem(FileTypes1::Qvs().Text(), "myPatch.qv");
    if (!destination)
        return;
    if (const std::optional<FolderItem> libraryFile = libraryFileAt(*destination)) {
        Patch::errorbox(refusalText(*destination, *libraryFile));
        return;
    }
    Patch::map_orig_f = map_orig_f;
    Patch::map_target_f = map_mod_f;
    Patch::replace_enum = patch_type_popup->ListIndex();
    patch_f = destination;

    patchRunning_ = true;
    setCreateFormEnabled(false);
    ProgressWheel1->SetVisible(true);
    if (!patch_thread->Run()) {
        // Nothing ran and nothing will end the run: the form comes back as the user left
        // it, to try again.
        patchRunning_ = false;
        ProgressWheel1->SetVisible(false);
        setCreateFormEnabled(true);
        Patch::errorbox("Could not start the patch creation");
    }
}

void main::patch_thread_Run() {
    if (patch_f)
        Patch::create_patch(*patch_f);
}

// Runs on the user-interface thread once the worker has returned, however the
// creation ended.
void main::endPatchRun() {
    patchRunning_ = false;
    patch_init();
    ProgressWheel1->SetVisible(false);
    setCreateFormEnabled(true);
}

// The map fields only show paths, but a greyed form reads as one that cannot change.
void main::setCreateFormEnabled(bool enabled) {
    for (platform::RectControl* control : std::initializer_list<platform::RectControl*>{
             map_mod_edit, map_mod_push, map_orig_edit, map_orig_push, patch_type_popup,
             extra_popup, patch_create}) {
        control->SetEnabled(enabled);
    }
    if (platform::ContainerControl* panel = openExtraPanel())
        panel->SetEnabled(enabled);
}

platform::ContainerControl* main::openExtraPanel() const {
    if (auxiliaryKind(old_extra_pop))
        return controller_patch.get();
    if (old_extra_pop == DescriptionRow)
        return controller_description.get();
    return nullptr;
}

}  // namespace quarvelt
