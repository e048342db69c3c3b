#pragma once

#include "engine/PackageHeader.h"
#include "engine/Status.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"

// What a map holds, compared with what a "Replace" install would leave or with its
// backup: how an install or uninstall that finds a backup, or none, tells how far an
// earlier one that was cut short got. Each fails when a file could not be read.

// Whether `map` holds exactly what a "Replace" install of `section` of `package`, the
// file `package_file`, leaves: the section's whole words, with the records of `on_top`
// (the ui section of a package for ui.map), when present, written over them.
Made<bool> HoldsReplacement(const platform::FolderItem& map, platform::BinaryStream& package,
                            const platform::FolderItem& package_file, PackageSection section,
                            PackageSection on_top);
// Whether the two files hold the same bytes.
Made<bool> HoldSameBytes(const platform::FolderItem& a, const platform::FolderItem& b);
