#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/PosixIo.h"

namespace platform {

// A reference to a file or folder by its absolute path. The file need not exist.
// "No file" is never a FolderItem: APIs that may refer to nothing use
// std::optional<FolderItem>, so a none reference is always explicit.
class FolderItem {
public:
    explicit FolderItem(std::filesystem::path path);

    // The item at an absolute path, or none when the text is not an absolute path or
    // nothing exists there (a path that "no longer resolves").
    static std::optional<FolderItem> FromAbsolutePath(const std::string& path);

    // The item `name` inside this folder; a name holding '/' is a relative path from it.
    FolderItem Child(const std::string& name) const;
    // Whether `name` names an item directly inside a folder: not empty, no '/' (the only
    // separator here: '\' is an ordinary character of a name), not "." or "..".
    static bool IsPlainName(const std::string& name);
    // Whether two names name one file on the file systems of macOS and Windows, which
    // ignore ASCII letter case (EqualsIgnoringAsciiCase). Used wherever taking two names
    // for one can only keep a file or warn once more.
    static bool IsSameName(std::string_view a, std::string_view b);
    std::optional<FolderItem> Parent() const;
    // The items directly inside this folder, in no particular order; none when it cannot
    // be read.
    std::vector<FolderItem> Children() const;

    std::string Name() const;
    // The platform's absolute path text; FromAbsolutePath turns it back into this item.
    std::string AbsolutePath() const;
    const std::filesystem::path& Path() const { return path_; }

    bool Exists() const;
    bool IsFolder() const;
    // Length in bytes of a file; 0 for a folder or a missing file.
    std::int64_t Length() const;

    // Deletes the file (or empty folder); a symbolic link goes as a name.
    IoResult Delete() const;
    // Copies this file into `folder` under the same name, replacing a file of that name,
    // in the kernel where it can. Fails when the copy did (the file shrank while it was
    // copied, for one); a failed copy leaves no partial file behind.
    IoResult CopyFileTo(const FolderItem& folder) const;

    bool operator==(const FolderItem& other) const = default;

private:
    std::filesystem::path path_;
};

// The folder that holds the application (where the executable lies).
FolderItem ApplicationFolder();
// Points ApplicationFolder() at another folder, for tests; none restores the default.
void SetApplicationFolder(std::optional<FolderItem> folder);

}  // namespace platform
