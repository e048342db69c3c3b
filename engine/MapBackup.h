#pragma once

#include "engine/PackageHeader.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"

// A "Replace" package swaps a whole map; the map's backup, under its own file name in
// Data/Backups beside the program, brings it back.

// Backs `map` up and gives it the whole words of `section` as its new content. A backup
// that already stands is left as it is: it may be the only unmodded copy. False, after
// the error alert, when the map was not changed.
bool ReplaceMapFromPackage(platform::BinaryStream& package, PackageSection section,
                           const platform::FolderItem& map);

// Puts the backup of `map` in its place and deletes the backup. False, after the error
// alert, when there is no backup or it could not be put back; the map and the backup
// then stay as they were.
bool RestoreMapBackup(const platform::FolderItem& map);
