#pragma once

#include <string>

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

    // The text form, used as a dialog filter: "Name (*.ext)".
    std::string Text() const;
};

}  // namespace platform
