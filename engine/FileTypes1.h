#pragma once

#include "platform/files/FileType.h"

// The two kinds of file the program knows by type.
namespace FileTypes1 {

// Creates and registers both types; called once at start-up.
void Initialize_();
// The registered types: the same objects for the whole run.
platform::FileType& Qvs();
platform::FileType& HaloMapFile();
// Releases both types, as at exit.
void Release();

}  // namespace FileTypes1
