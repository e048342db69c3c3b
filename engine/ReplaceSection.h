#pragma once

#include <cstdint>
#include <memory>

#include "engine/ChangeRecord.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"

// The main section of a "Replace" package: the whole modded map as consecutive words,
// its partial last word filled up with 0 bytes. The map is opened when the section is
// built and copied into the package in blocks when the package is written, so that it
// is never held in memory whole.
class ReplaceSection {
public:
    ReplaceSection(platform::FolderItem file, std::unique_ptr<platform::BinaryStream> map);

    const platform::FolderItem& File() const { return file_; }
    // The map's length at opening, rounded up to whole words.
    std::int64_t Size() const { return WholeWords(length_); }
    // Appends the section to `package`; fails when the map could not be read, or no longer
    // held all its bytes.
    platform::IoResult CopyTo(platform::AtomicFile& package);

private:
    platform::FolderItem file_;
    std::unique_ptr<platform::BinaryStream> map_;
    std::int64_t length_;
};
