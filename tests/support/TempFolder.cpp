/*
 * Gives tests a folder of their own and helpers that write, read and count what stands in it. The
 * constructor makes the folder, the paths handed out are built from path_, and the destructor
 * removes the whole tree.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarvelt-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error code, remove_all reports a file system failure there instead of throwing,
    // which in a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

platform::FolderItem TempFolder::makeFolder(const std::string& relative) const {
    std::filesystem::path folder = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(folder);
    return platform::FolderItem(folder);
}

void writeFile(const platform::FolderItem& file, std::string_view bytes) {
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::size_t entriesIn(const platform::FolderItem& folder) {
    auto entries = std::filesystem::directory_iterator(folder.Path());
    return static_cast<std::size_t>(std::distance(entries, std::filesystem::directory_iterator()));
}

// Read whole rather than through a character iterator, which takes seconds for a map of
// some MiB in a sanitizer build.
std::string readFile(const platform::FolderItem& file) {
    std::ifstream in(file.Path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::string words(const std::vector<std::int32_t>& values) {
    std::string bytes;
    for (std::int32_t value : values) {
        // Unsigned, so that a negative value shifts in zeros; 258 gives the bytes 2, 1, 0, 0 and
        // -1 gives four of 255.
        auto u = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace testing_support
