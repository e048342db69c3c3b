#pragma once

#include <memory>

#include "engine/Status.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"

// Opens `file` for reading only, as a little-endian stream, the way the engine reads every
// package, map and backup record; fails with Failed::Open and the system's reason when it
// cannot be opened.
Made<std::unique_ptr<platform::BinaryStream>> OpenForReading(const platform::FolderItem& file);
