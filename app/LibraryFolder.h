#pragma once

#include <string>

#include "platform/files/FolderItem.h"

namespace quarvelt {

// The folder "Library" in "Data" beside the program: the master list, the library files
// and the package files of every library, flat.
platform::FolderItem LibraryFolder();

// The package file that a library entry names, built anew at every use.
platform::FolderItem PackageFile(const std::string& filename);

}  // namespace quarvelt
