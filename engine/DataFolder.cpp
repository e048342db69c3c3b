/*
 * Builds each path on the function for its parent folder, so changing a folder's name here moves
 * everything below it.
 */
#include "engine/DataFolder.h"

platform::FolderItem DataFolder() {
    return platform::ApplicationFolder().Child("Data");
}

platform::FolderItem LibraryFolder() {
    return DataFolder().Child("Library");
}

platform::FolderItem BackupsFolder() {
    return DataFolder().Child("Backups");
}

platform::FolderItem MasterListFile() {
    return LibraryFolder().Child(MasterListName);
}

// The filename "index.xml" gives the same path as MasterListFile.
platform::FolderItem PackageFile(const std::string& filename) {
    return LibraryFolder().Child(filename);
}

platform::FolderItem DataFolderLockFile() {
    return DataFolder().Child(".quarvelt.lock");
}
