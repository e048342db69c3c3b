#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ChangedFile.h"
#include "engine/PackageHeader.h"
#include "engine/RecordSection.h"
#include "engine/ReplaceSection.h"
#include "engine/Status.h"
#include "platform/files/FolderItem.h"

// The patch engine: creating packages and installing them into a maps folder.
namespace Patch {

using platform::FolderItem;

// Patch-creation state. The Create tab fills it; create_patch reads a snapshot of it.
extern std::optional<FolderItem> map_orig_f;
extern std::optional<FolderItem> map_target_f;
extern std::int32_t replace_enum;  // 0 "Patch", 1 "Replace"
extern bool bitmaps;
extern std::optional<FolderItem> bitmap_orig_f;
extern std::optional<FolderItem> bitmap_target_f;
extern bool sounds;
extern std::optional<FolderItem> sounds_orig_f;
extern std::optional<FolderItem> sounds_target_f;
extern bool ui;
extern std::optional<FolderItem> ui_orig_f;
extern std::optional<FolderItem> ui_target_f;
extern bool description;
extern std::string description_text;

// The copy of the patch-creation state that one creation works from.
struct CreationSnapshot {
    std::optional<FolderItem> map_orig_f, map_target_f;
    std::int32_t replace_enum = 0;
    bool bitmaps = false;
    std::optional<FolderItem> bitmap_orig_f, bitmap_target_f;
    bool sounds = false;
    std::optional<FolderItem> sounds_orig_f, sounds_target_f;
    bool ui = false;
    std::optional<FolderItem> ui_orig_f, ui_target_f;
    bool description = false;
    std::string description_text;
};
CreationSnapshot take_snapshot();
// Releases the file references and the description text, as at exit.
void release_creation_state();

// Writes the package `f` from the patch-creation state; reports through dialogs. The
// package is written beside `f` and renamed over it once whole, so that after any failure
// `f` holds what it held before. `room` is the bytes its sections may hold together; only
// tests ask for less than a package can address.
void create_patch(const FolderItem& f, std::int64_t room = MaxSectionBytes);

// The bytes that a package's sections still have room for, and the package, which the
// alert names when a section would not fit.
struct PackageRoom {
    std::int64_t bytes;
    const FolderItem& package;
};

// The section builders, reading their files from `snapshot`. Each fails when an input
// cannot be opened or read, or when the section would not fit into `room`; the difference
// builder then stops as soon as its records pass the room. create_uni_patch_quick
// compares the pair of `kind`, the map's pair included.
Made<RecordSection> create_uni_patch_quick(const CreationSnapshot& snapshot, ChangedFile kind,
                                           const PackageRoom& room);
Made<RecordSection> create_map_patch_quick(const CreationSnapshot& snapshot,
                                           const PackageRoom& room);
// The "Replace" section opens the modded map, which the package then copies in blocks.
Made<ReplaceSection> create_map_replace(const CreationSnapshot& snapshot, const PackageRoom& room);

// Installing and uninstalling are all or nothing: every file a call writes is locked
// before the first write, and a read or write that fails takes back all the call wrote. The
// result says whether the library entry now counts as installed (apply) or as
// uninstalled (unapply):
// - true: every section was written, or those before an auxiliary file that is missing
//   or cannot be opened, whose alert then takes the place of the success message;
// - false, after the alert: nothing was changed (the map or the backup is missing, a
//   file is locked by another program, a read or write failed and was taken back, ...);
// - a read or write failed and taking it back failed too (a full copy-on-write disk): the files
//   are partly patched and the alert says so. The entry counts as installed either way,
//   so apply gives true and unapply false, and uninstalling puts the files right.
// `settled`, when given, hears the result once the files are done and before any message
// or alert is shown, so that the caller records the entry's new state first: a program
// killed while a message is up then leaves the library in step with the files.
//
// A call of a "Replace" package takes up what an earlier call of the same entry that was
// cut short left: an install that finds this map's backup beside a map that holds the
// package's bytes writes the other sections again and counts as installed, and beside a
// map that still holds the backup's bytes removes it and installs; an uninstall that
// finds no backup beside a map that no longer holds the package's bytes counts as
// uninstalled without touching a file.
using Settled = std::function<void(bool result)>;
[[nodiscard]] bool apply(const FolderItem& patchFile, const FolderItem& mapsFolder,
                         const Settled& settled = {});
[[nodiscard]] bool unapply(const FolderItem& patchFile, const FolderItem& mapsFolder, bool showDone,
                           const Settled& settled = {});
// The file offsets of the records of the section for `kind`, in package order; empty when
// the package has no such section or cannot be opened. For the map that is also so in
// any package but a "Patch" one, as no other main section holds records. Fails when the
// package could not be read: its offsets are then unknown.
Made<std::vector<std::int32_t>> return_offsets(const FolderItem& patchFile, ChangedFile kind);

// The program's one error alert: icon 1, message "Error", `msg`, one button "Ok".
void errorbox(const std::string& msg);

}  // namespace Patch
