#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/PatchFixture.h"

namespace patch_testing {

// The auxiliary files as a maps folder holds them before anything is installed.
inline const std::string AuxiliaryOriginal = map_bytes("", 256);

// What a package made through the engine changes: word 100 of its map, and the words at
// the given offsets of each auxiliary file (none: no such section).
struct PackageChanges {
    std::string map = "abc";
    std::int32_t value = 1000;  // the new value of every changed word
    std::vector<std::int32_t> bitmaps{}, sounds{}, ui{};
    bool replace = false;
    std::string description{};  // none: the package says it has no description
};

namespace package_detail {

inline bool auxiliary_pair(const FolderItem& work, const PackageChanges& changes,
                           const std::vector<std::int32_t>& offsets, const std::string& prefix,
                           std::optional<FolderItem>& orig, std::optional<FolderItem>& target) {
    if (offsets.empty()) {
        return false;
    }
    std::string modded = AuxiliaryOriginal;
    for (std::int32_t offset : offsets) {
        set_word(modded, static_cast<std::size_t>(offset), changes.value);
    }
    orig = work.Child(prefix + "-orig.map");
    target = work.Child(prefix + "-mod.map");
    writeFile(*orig, AuxiliaryOriginal);
    writeFile(*target, modded);
    return true;
}

}  // namespace package_detail

// Makes `package` with Patch::create_patch from small maps written into `work`, as a user
// on the Create tab would; leaves the patch-creation state cleared.
inline void make_package(const FolderItem& work, const FolderItem& package,
                         const PackageChanges& changes) {
    using package_detail::auxiliary_pair;
    std::string original = map_bytes(changes.map, 256);
    Patch::map_orig_f = work.Child("orig.map");
    Patch::map_target_f = work.Child("mod.map");
    writeFile(*Patch::map_orig_f, original);
    writeFile(*Patch::map_target_f, with_word(original, 100, changes.value));
    Patch::replace_enum = changes.replace ? 1 : 0;
    Patch::description = !changes.description.empty();
    Patch::description_text = changes.description;
    Patch::bitmaps = auxiliary_pair(work, changes, changes.bitmaps, "b", Patch::bitmap_orig_f,
                                    Patch::bitmap_target_f);
    Patch::sounds = auxiliary_pair(work, changes, changes.sounds, "s", Patch::sounds_orig_f,
                                   Patch::sounds_target_f);
    Patch::ui =
        auxiliary_pair(work, changes, changes.ui, "u", Patch::ui_orig_f, Patch::ui_target_f);
    Patch::create_patch(package);
    PatchTest::reset_creation_state();
}

}  // namespace patch_testing
