#pragma once

#include <array>
#include <cstddef>

// The files a package changes: the map, and the three auxiliary files that every map of a
// maps folder shares. They are listed in the order of their sections in a package.
enum class ChangedFile { Map, Bitmaps, Sounds, Ui };

// Every changed file, and the auxiliary ones alone, in package order.
inline constexpr std::array<ChangedFile, 4> ChangedFiles{ChangedFile::Map, ChangedFile::Bitmaps,
                                                         ChangedFile::Sounds, ChangedFile::Ui};
inline constexpr std::array<ChangedFile, 3> AuxiliaryFiles{ChangedFile::Bitmaps,
                                                           ChangedFile::Sounds, ChangedFile::Ui};

// The place of a file's section in a package, 0 for the map's (the main section).
constexpr std::size_t PackageOrder(ChangedFile file) {
    return static_cast<std::size_t>(file);
}

// How the program names a file: "map" for the map, whose file name each package gives,
// and an auxiliary file by its file name in a maps folder ("bitmaps.map", ...).
constexpr const char* NameOf(ChangedFile file) {
    constexpr std::array<const char*, 4> names{"map", "bitmaps.map", "sounds.map", "ui.map"};
    return names[PackageOrder(file)];
}
