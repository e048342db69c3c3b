#pragma once

#include <string>

#include "platform/files/FolderItem.h"

namespace quarvelt {

// The package file that a library entry names in the library folder, built anew at
// every use.
platform::FolderItem PackageFile(const std::string& filename);

}  // namespace quarvelt
