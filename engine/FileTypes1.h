#pragma once

#include "platform/files/FileType.h"

// The two kinds of file the program knows by type.
namespace FileTypes1 {

// Creates both types; called once at start-up. On the file systems the program runs on a
// file's extension alone marks its type, so there is nothing to register with the system.
void Initialize_();
// The two types: the same objects for the whole run.
platform::FileType& Qvs();
platform::FileType& HaloMapFile();
// Releases both types, as at exit.
void Release();

}  // namespace FileTypes1
