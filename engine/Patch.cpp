/*
 * Holds the patch-creation state as globals, copies it into a snapshot for one creation, and shows
 * the error alert. The section builders work from the snapshot, so later edits to the globals do
 * not reach a creation under way.
 */
#include "engine/Patch.h"

#include "platform/dialogs/MessageDialog.h"

namespace Patch {

std::optional<FolderItem> map_orig_f;
std::optional<FolderItem> map_target_f;
std::int32_t replace_enum = 0;
bool bitmaps = false;
std::optional<FolderItem> bitmap_orig_f;
std::optional<FolderItem> bitmap_target_f;
bool sounds = false;
std::optional<FolderItem> sounds_orig_f;
std::optional<FolderItem> sounds_target_f;
bool ui = false;
std::optional<FolderItem> ui_orig_f;
std::optional<FolderItem> ui_target_f;
bool description = false;
std::string description_text;

// Takes no lock, so nothing may write the globals during the copy. The initializers must keep the
// order of CreationSnapshot's members, and a member left out here silently gets its default.
CreationSnapshot take_snapshot() {
    return {.map_orig_f = map_orig_f,
            .map_target_f = map_target_f,
            .replace_enum = replace_enum,
            .bitmaps = bitmaps,
            .bitmap_orig_f = bitmap_orig_f,
            .bitmap_target_f = bitmap_target_f,
            .sounds = sounds,
            .sounds_orig_f = sounds_orig_f,
            .sounds_target_f = sounds_target_f,
            .ui = ui,
            .ui_orig_f = ui_orig_f,
            .ui_target_f = ui_target_f,
            .description = description,
            .description_text = description_text};
}

// The flags and `replace_enum` keep their values, so a snapshot taken afterwards can have
// `bitmaps` set with no bitmap files.
void release_creation_state() {
    for (auto* file : {&map_orig_f, &map_target_f, &bitmap_orig_f, &bitmap_target_f, &sounds_orig_f,
                       &sounds_target_f, &ui_orig_f, &ui_target_f}) {
        file->reset();
    }
    description_text.clear();
}

void errorbox(const std::string& msg) {
    platform::MessageDialog dialog;
    dialog.Icon = 1;
    dialog.ActionButton.Caption = "Ok";
    dialog.ActionButton.Visible = true;
    dialog.CancelButton.Visible = false;
    dialog.AlternateButton.Visible = false;
    dialog.Message = "Error";
    dialog.Explanation = msg;
    dialog.ShowModal();
}

}  // namespace Patch
