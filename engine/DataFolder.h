#pragma once

#include <string>

#include "platform/files/FolderItem.h"

// The program's data folder, "Data" in the folder that holds the application, and what it
// holds: the library folder "Library" (the master list "index.xml", every library file
// and every package file, side by side), the backups folder "Backups", and the lock file
// ".quarvelt.lock" that keeps a second copy of the program out. Each is reached afresh at
// every use, so that tests can point the application's folder elsewhere.

// The master list's file name.
inline constexpr char MasterListName[] = "index.xml";

platform::FolderItem DataFolder();
platform::FolderItem LibraryFolder();
platform::FolderItem BackupsFolder();
platform::FolderItem MasterListFile();
// The package file that a library entry names, in the library folder.
platform::FolderItem PackageFile(const std::string& filename);
platform::FolderItem DataFolderLockFile();
