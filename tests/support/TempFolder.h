#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FolderItem.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    platform::FolderItem item() const { return platform::FolderItem(path_); }
    platform::FolderItem child(const std::string& name) const { return item().Child(name); }
    // Makes a subfolder (and its parents) and returns it.
    platform::FolderItem makeFolder(const std::string& relative) const;

private:
    std::string path_;
};

void writeFile(const platform::FolderItem& file, std::string_view bytes);
// How many files and folders stand directly in `folder`.
std::size_t entriesIn(const platform::FolderItem& folder);
std::string readFile(const platform::FolderItem& file);

// Little-endian words as bytes, for building fixtures.
std::string words(const std::vector<std::int32_t>& values);

}  // namespace testing_support
