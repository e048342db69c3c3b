#pragma once

#include "engine/PackageHeader.h"
#include "engine/Status.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"

// A "Replace" package swaps a whole map; the map's backup, under its own file name in
// Data/Backups beside the program, brings it back. One backups folder serves every maps
// folder, so a backup that stands belongs to a "Replace" package that is installed.
// A failed step leaves the files as they were.

// The file under the map's name in the backups folder.
platform::FolderItem BackupOf(const platform::FolderItem& map);

// Whether a "Replace" install may back `map` up: the backups folder stands, is not the
// map's folder, and holds nothing under the map's name. A second name of the map there (a
// killed install left it; the map is still the original) is removed.
Status MayBackUp(const platform::FolderItem& map);
// Whether a "Replace" uninstall finds a backup of `map` to put back: a file, not a folder
// or a symbolic link.
Status MayRestore(const platform::FolderItem& map);

// Backs `map` up into the backups folder: as a second name of the map's file where both
// folders share a file system (the map's new content then goes to a new file), otherwise
// as a copy. A map that the call also writes in place before replacing it (the map "ui"
// is ui.map) is always copied: a second name would take those writes too.
Status BackUp(const platform::FolderItem& map, bool written_in_place);
// Gives `map` the whole words of `section` of `package`, the file `package_file`, as its
// new content, in one rename.
Status WriteReplacement(platform::BinaryStream& package, const platform::FolderItem& package_file,
                        PackageSection section, const platform::FolderItem& map);
// The outcome of putting a backup back: whether the map stands again, and the failure to
// remove the backup from the backups folder after a copy put it back, which does not
// undo that.
struct Restored {
    Status status;
    Status backup_kept = Status::Done();
};
// Puts the backup of `map` back under the map's name, in one step, and removes it from
// the backups folder: renamed over the map where both folders share a file system,
// otherwise copied over it and then deleted. A backup that is the map itself (the map is
// still the original) only loses that name.
[[nodiscard]] Restored RestoreBackup(const platform::FolderItem& map);
