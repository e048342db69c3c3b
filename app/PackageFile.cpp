/*
 * Turns a package's file name into its place in the library folder.
 */
#include "app/PackageFile.h"

#include "app/MasterList.h"

namespace quarvelt {

platform::FolderItem PackageFile(const std::string& filename) {
    return LibraryFolder().Child(filename);
}

}  // namespace quarvelt
