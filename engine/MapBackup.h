#pragma once

#include <optional>
#include <string>

#include "engine/PackageHeader.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"

// A "Replace" package swaps a whole map; the map's backup, under its own file name in
// Data/Backups beside the program, brings it back. One backups folder serves every maps
// folder, so a backup that stands belongs to a "Replace" package that is installed.

// Why a step failed, in the words of its alert; none when it succeeded. A failed step
// leaves the files as they were.
using StepError = std::optional<std::string>;

// The file under the map's name in the backups folder.
platform::FolderItem BackupOf(const platform::FolderItem& map);

// Whether a "Replace" install may back `map` up: the backups folder stands, is not the
// map's folder, and holds nothing under the map's name. False after the error alert.
bool MayBackUp(const platform::FolderItem& map);
// Whether a "Replace" uninstall finds a backup of `map` to put back: a file of its own,
// not a folder and not the map under another name. False after the error alert.
bool MayRestore(const platform::FolderItem& map);

// Copies `map` into the backups folder.
StepError BackUp(const platform::FolderItem& map);
// Gives `map` the whole words of `section` as its new content, in one rename.
StepError WriteReplacement(platform::BinaryStream& package, PackageSection section,
                           const platform::FolderItem& map);
// Copies the backup of `map` over it in one step; the backup stays.
StepError RestoreBackup(const platform::FolderItem& map);
