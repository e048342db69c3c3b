#pragma once

#include <string>
#include <vector>

namespace platform {

// A kind of file known by name and extension. Where the file system keeps no type and
// creator codes (everywhere but classic Mac OS), the extension identifies the type; the
// codes are kept for what the program shows and compares.
class FileType {
public:
    std::string Name;
    std::string Extensions;  // one extension with its leading dot, e.g. ".qv"
    std::string MacType;
    std::string MacCreator;

    // The text form, used as a dialog filter: "Name (*.ext)". Taking it registers the
    // type with the platform's list of known types.
    std::string Text() const;

    bool operator==(const FileType& other) const = default;
};

// The types registered so far, in the order of their first registration; a type taken
// again as text replaces the entry of the same name.
std::vector<FileType> KnownFileTypes();

}  // namespace platform
