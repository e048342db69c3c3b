#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Status.h"
#include "platform/files/FolderItem.h"

// One entry of a library.
class patch_class {
public:
    std::string filename;     // the package's file name in the library folder
    bool applied = false;     // installed in the library's maps folder
    std::string description;  // read from the package
    std::string target;       // internal map name, read from the package header
};

// One patch library: a maps folder and the packages kept for it.
class Library {
public:
    std::vector<patch_class> patches;
    std::optional<platform::FolderItem> address;  // none when the stored path no longer resolves
    std::optional<platform::FolderItem> my_file;

    // Reads the library file `f`; false when it cannot be read as a library.
    [[nodiscard]] bool load(const platform::FolderItem& f);
    // Rewrites my_file atomically; shows the error alert and returns false when that
    // fails, leaving the old file as it was.
    [[nodiscard]] bool write();

    // The maps folder's path as the library file holds it: `address`'s absolute path, or,
    // while `address` is none, the path text that `load` read, which is written back
    // unchanged so that the library keeps its maps folder until the user chooses another.
    std::string address_text() const;

private:
    Status write_file() const;

    std::string stored_address_;
};
