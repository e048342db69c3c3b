/*
 * Builds the paths of the library folder and its packages from the program's own folder.
 */
#include "app/LibraryFolder.h"

namespace quarvelt {

platform::FolderItem LibraryFolder() {
    return platform::ApplicationFolder().Child("Data").Child("Library");
}

platform::FolderItem PackageFile(const std::string& filename) {
    return LibraryFolder().Child(filename);
}

}  // namespace quarvelt
