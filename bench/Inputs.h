#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/FolderItem.h"

// The benchmark's files, all in one temporary folder: an unmodded map of random bytes
// with a map header, modded copies of it, packages made from them, and the maps folders
// they are installed into.
class BenchFolder {
public:
    static constexpr std::int64_t MapSize = std::int64_t{256} << 20;
    static constexpr const char* MapName = "benchmap";

    explicit BenchFolder(platform::FolderItem folder) : folder_(std::move(folder)) {}

    // Writes the maps, copies the unmodded map into the maps folders and creates the
    // packages to install.
    void make() const;

    platform::FolderItem unmodded() const { return file("original.map"); }
    platform::FolderItem identical() const { return file("identical.map"); }
    platform::FolderItem sparse() const {
        return file("sparse.map");
    }                                                                 // 0.01% of the words changed
    platform::FolderItem dense() const { return file("dense.map"); }  // 1% of the words changed
    platform::FolderItem every_word() const { return file("every-word.map"); }  // all changed
    platform::FolderItem sparse_package() const { return file("sparse.qv"); }
    platform::FolderItem dense_package() const { return file("dense.qv"); }
    platform::FolderItem every_word_package() const { return file("every-word.qv"); }
    platform::FolderItem replace_package() const { return file("replace.qv"); }  // of dense()
    platform::FolderItem sparse_maps() const { return file("maps-sparse"); }
    platform::FolderItem dense_maps() const { return file("maps-dense"); }
    platform::FolderItem every_word_maps() const { return file("maps-every-word"); }
    platform::FolderItem replace_maps() const { return file("maps-replace"); }
    // The program's folder while "Replace" packages are installed: its backups folder
    // shares the maps folders' file system.
    platform::FolderItem replace_program() const { return file("replace-program"); }
    platform::FolderItem output() const { return file("output"); }

    const platform::FolderItem& folder() const { return folder_; }
    platform::FolderItem file(const std::string& name) const { return folder_.Child(name); }

private:
    platform::FolderItem folder_;
};

// Sets the patch-creation state to a pair of maps and a patch type, as the Create tab does.
void choose_maps(const platform::FolderItem& modded, const platform::FolderItem& unmodded,
                 std::int32_t patch_type);

// Writes an unmodded map of random words with a map header, and a modded copy of it with
// `changed_words` words changed at random places.
void make_map_pair(const platform::FolderItem& unmodded, const platform::FolderItem& modded,
                   std::size_t changed_words);
