#pragma once

#include <memory>
#include <string>

#include "engine/PackageHeader.h"
#include "engine/Status.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FileLock.h"
#include "platform/files/FolderItem.h"

// A "Replace" package swaps a whole map; the map's backup, under its own file name in
// Data/Backups beside the program, brings it back. One backups folder serves every maps
// folder, so a backup that stands belongs to a "Replace" package that is installed, or to
// an install or uninstall that was cut short. Beside it stands its record, "<map
// name>.origin": the absolute path of the map it was taken from, written and put on disk
// before the backup takes its name and removed after the backup is removed, so a record
// without its backup is stale and means nothing. A failed step leaves the files as they
// were.

// The file under the map's name in the backups folder.
platform::FolderItem BackupOf(const platform::FolderItem& map);
// The record beside the backup of `map`.
platform::FolderItem RecordOf(const platform::FolderItem& map);

// Locks the backups folder for a "Replace" install or uninstall of `map`, which holds it
// from before it looks at the backup to its end, so that no other one looks at or changes
// a backup, or its record, meanwhile. Fails when the folder is missing, is the map's own
// folder, or is locked by another call. What killed calls left under the temporary names
// of the backup, its record and the map goes.
Made<std::unique_ptr<platform::FileLock>> LockBackups(const platform::FolderItem& map);

// What stands under the backup's name of a map, and whose it is.
enum class Standing {
    Nothing,
    Ours,     // a file whose record names this map
    Other,    // a file whose record names another map
    Unknown,  // a file without a record (made before records were kept)
    // A folder, a symbolic link or some other thing: putting it back, or counting it as
    // the copy, could lose the map.
    NoFile,
};
// What stands in the backups folder for `map`; for Other, `recorded` is the map that the
// record names. A record names this map when it holds the map's path, or the map's name
// in the map's folder reached by another path; a map in another maps folder that is the
// same file (a symbolic or hard link) is another map, whose own install made the backup.
Standing StandingBackup(const platform::FolderItem& map, std::string& recorded);

// Backs the map up: its record first, then a copy of the bytes of `map`, locked as
// `map_lock`, under a temporary name, put on disk and given the backup's name only while
// nothing stands there. The copy shares the map's blocks where the file system can
// (btrfs, XFS, APFS); a later write into the map never reaches it either way. It gets the
// map's permissions, which uninstalling gives back with it.
Status BackUp(const platform::FolderItem& map, const platform::FileLock& map_lock);
// Removes the backup of `map`, then its record.
Status RemoveBackup(const platform::FolderItem& map);
// Removes a record that stands without its backup.
void RemoveStaleRecord(const platform::FolderItem& map);

// Writes the whole words of `section` of `package`, the file `package_file`, as the new
// content of `map` into a temporary file beside it, puts it on disk and returns it, to be
// committed (renamed over the map) once the backup stands. The records of `on_top` (the ui
// section of a package for ui.map), when present, are written into it first, as they would
// be into the map.
Made<std::unique_ptr<platform::AtomicFile>> WriteReplacement(
    platform::BinaryStream& package, const platform::FolderItem& package_file,
    PackageSection section, PackageSection on_top, const platform::FolderItem& map);
// The outcome of putting a backup back: whether the map stands again, and the failure to
// remove the backup from the backups folder after a copy put it back, which does not
// undo that.
struct Restored {
    Status status;
    Status backup_kept = Status::Done();
};
// Puts the backup of `map` back under the map's name, in one step, and removes it and its
// record from the backups folder: renamed over the map where both folders share a file
// system, otherwise copied over it and then deleted.
[[nodiscard]] Restored RestoreBackup(const platform::FolderItem& map);
