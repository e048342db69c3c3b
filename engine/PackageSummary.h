#pragma once

#include <optional>
#include <string>

#include "engine/Status.h"
#include "platform/files/FolderItem.h"

// What the library store and the "Add" button show of a package: its description and
// its internal map name.
struct PackageSummary {
    std::string description;
    std::string target;
};

// Reads the description (through the offset at 72) and the map name (from offset 4, up to
// the first 0 byte, at most 31 bytes). Fails when the package cannot be opened or read.
// Both texts are the package's bytes unchanged: UTF-8 as the writer writes it, and any
// byte that is not valid UTF-8 is kept as it stands for the display to deal with.
Made<PackageSummary> ReadPackageSummary(const platform::FolderItem& package);
