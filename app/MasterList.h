#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/DataFolder.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Xml.h"

namespace quarvelt {

// "Library " + number + ".lib".
std::string LibraryFileName(int number);

// The library folder's own files, which are never a package: "index.xml" and the names
// of library files ("Library " + digits + ".lib"), in any letter case.
bool IsLibraryFolderFile(const std::string& name);

// The master list "index.xml": one element per library, naming its library file in
// the attribute "file". The program only ever appends to it.
class MasterList {
public:
    // None when the file is missing, unreadable or not well-formed XML.
    static std::optional<MasterList> Load(const platform::FolderItem& file);

    const platform::FolderItem& file() const { return file_; }

    // The library files the entries name, in document order: children that are not
    // elements, or have no or an empty "file", are no entries. Names that would leave
    // the library folder, or name the master list itself, are left out.
    std::vector<std::string> LibraryFiles() const;
    // Whether an entry names `fileName` (in any letter case), whether or not it exists.
    bool Names(const std::string& fileName) const;

    // Appends <library file="fileName"/> as the root's last child.
    void Append(const std::string& fileName);
    // Writes the whole document over the file atomically.
    platform::IoResult Save() const;

private:
    MasterList(platform::XmlDocument document, platform::FolderItem file);
    std::vector<std::string> entryNames() const;

    platform::XmlDocument document_;
    platform::FolderItem file_;
};

// The number of a new library: from `loadedCount` + 1 up, the first whose file neither
// stands in `libraryFolder` nor is named by an entry of `list`.
int NewLibraryNumber(const MasterList& list, const platform::FolderItem& libraryFolder,
                     int loadedCount);

}  // namespace quarvelt
