/*
 * Keeps the list of libraries as an XML document in memory, read from one file and written back to
 * that same file. A list is obtained through Load, which demands a root element, so the reading
 * and appending code uses the root without testing it. Append changes only the memory, and Save
 * must follow for the entry to reach the disk.
 */
#include "app/MasterList.h"

#include <algorithm>
#include <string_view>

#include "platform/files/AsciiCase.h"

namespace quarvelt {

namespace {

// A library file's name: the prefix, the library's number and the suffix.
constexpr std::string_view kLibraryPrefix = "Library ";
constexpr std::string_view kLibrarySuffix = ".lib";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "Library " + digits + ".lib", the letters in any case.
bool IsLibraryFileName(std::string_view name) {
    // The length test comes first, so prefix and suffix cannot overlap and the subtraction below
    // cannot wrap. It also refuses "Library .lib", whose empty digit range would pass all_of.
    // "Library 12.lib" has 14 characters, leaving the 2 digits "12" after the prefix's 8 and the
    // suffix's 4.
    if (name.size() <= kLibraryPrefix.size() + kLibrarySuffix.size() ||
        !platform::EqualsIgnoringAsciiCase(name.substr(0, kLibraryPrefix.size()), kLibraryPrefix) ||
        !platform::EqualsIgnoringAsciiCase(name.substr(name.size() - kLibrarySuffix.size()),
                                           kLibrarySuffix)) {
        return false;
    }
    const std::string_view digits = name.substr(
        kLibraryPrefix.size(), name.size() - kLibraryPrefix.size() - kLibrarySuffix.size());
    return std::all_of(digits.begin(), digits.end(), IsDigit);
}

}  // namespace

std::string LibraryFileName(int number) {
    return std::string(kLibraryPrefix) + std::to_string(number) + std::string(kLibrarySuffix);
}

bool IsLibraryFolderFile(const std::string& name) {
    return platform::FolderItem::IsSameName(name, MasterListName) || IsLibraryFileName(name);
}

MasterList::MasterList(platform::XmlDocument document, platform::FolderItem file)
    : document_(std::move(document)), file_(std::move(file)) {}

std::optional<MasterList> MasterList::Load(const platform::FolderItem& file) {
    std::optional<platform::XmlDocument> document = platform::XmlDocument::Load(file);
    if (!document || !document->HasRoot()) {
        return std::nullopt;
    }
    return MasterList(std::move(*document), file);
}

// Returns the names unfiltered, and Names searches them that way, so an entry that LibraryFiles
// drops still counts as naming its file.
std::vector<std::string> MasterList::entryNames() const {
    std::vector<std::string> names;
    const platform::XmlNode root = document_.DocumentElement();
    const int count = root.ChildCount();
    for (int i = 0; i < count; ++i) {
        const platform::XmlNode child = root.Child(i);
        if (!child.IsElement()) {
            continue;
        }
        std::string name = child.GetAttribute("file");
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// A hand-edited entry could otherwise make the program read, and later rewrite, a file
// outside the library folder, or the master list itself as a library.
std::vector<std::string> MasterList::LibraryFiles() const {
    std::vector<std::string> names = entryNames();
    std::erase_if(names, [](const std::string& name) {
        return !platform::FolderItem::IsPlainName(name) ||
               platform::FolderItem::IsSameName(name, MasterListName);
    });
    return names;
}

bool MasterList::Names(const std::string& fileName) const {
    const std::vector<std::string> names = entryNames();
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return platform::FolderItem::IsSameName(name, fileName);
    });
}

void MasterList::Append(const std::string& fileName) {
    platform::XmlNode entry =
        document_.DocumentElement().AppendChild(document_.CreateElement("library"));
    entry.SetAttribute("file", fileName);
}

platform::IoResult MasterList::Save() const {
    return document_.Save(file_);
}

// With 2 libraries loaded the search starts at 3, and goes on to 4 if "Library 3.lib" exists or is
// listed. Both tests are needed: a listed file may be missing, and a file may exist without an
// entry.
int NewLibraryNumber(const MasterList& list, const platform::FolderItem& libraryFolder,
                     int loadedCount) {
    int number = loadedCount + 1;
    while (libraryFolder.Child(LibraryFileName(number)).Exists() ||
           list.Names(LibraryFileName(number))) {
        ++number;
    }
    return number;
}

}  // namespace quarvelt
