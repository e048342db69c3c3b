#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Patch.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "tests/support/TempFolder.h"

namespace patch_testing {

using platform::FolderItem;
using testing_support::readFile;
using testing_support::words;
using testing_support::writeFile;

// A map of `length` bytes (at least 64) with "daeh" at 0 and `name` at 32; the other bytes
// follow a pattern so that no two words are alike.
inline std::string map_bytes(const std::string& name, std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>(i * 7 + 3);
    }
    bytes.replace(0, 4, "daeh");
    bytes.replace(32, 30, std::string(30, '\0'));
    bytes.replace(32, name.size(), name);
    return bytes;
}

struct Record {
    std::int32_t offset, new_value, old_value;
};

inline std::string records(const std::vector<Record>& list) {
    std::string bytes;
    for (const Record& r : list) {
        bytes += words({r.offset, r.new_value, r.old_value});
    }
    return bytes;
}

// A package built field by field, independently of the engine's writer.
struct PackageSpec {
    std::string name = "abc";
    std::int32_t patch_type = 0;
    std::string main{};
    std::optional<std::string> bitmaps{}, sounds{}, ui{};
    std::string description = "text";
};

inline std::string package_bytes(const PackageSpec& spec) {
    std::string name_field = spec.name;
    name_field.resize(32, '\0');
    std::vector<std::int32_t> fields{spec.patch_type, 80,
                                     static_cast<std::int32_t>(spec.main.size())};
    std::string sections = spec.main;
    for (const auto* section : {&spec.bitmaps, &spec.sounds, &spec.ui}) {
        if (*section) {
            fields.push_back(80 + static_cast<std::int32_t>(sections.size()));
            fields.push_back(static_cast<std::int32_t>((*section)->size()));
            sections += **section;
        } else {
            fields.push_back(-1);
            fields.push_back(0);
        }
    }
    fields.push_back(80 + static_cast<std::int32_t>(sections.size()));
    return "head" + name_field + words(fields) + "foot" + sections + spec.description + '\0';
}

// The little-endian word at `offset`.
inline std::int32_t word_at(const std::string& bytes, std::size_t offset) {
    auto byte = [&](std::size_t i) {
        return std::uint32_t{static_cast<std::uint8_t>(bytes.at(offset + i))};
    };
    return static_cast<std::int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

// Writes `value` at `offset`, growing `bytes` with 0 bytes where needed.
inline void set_word(std::string& bytes, std::size_t offset, std::int32_t value) {
    if (bytes.size() < offset + 4) {
        bytes.resize(offset + 4, '\0');
    }
    bytes.replace(offset, 4, words({value}));
}

inline std::string with_word(std::string bytes, std::size_t offset, std::int32_t value) {
    set_word(bytes, offset, value);
    return bytes;
}

// The ten Int32 fields of a package header, from offset 36 to 75.
inline std::vector<std::int32_t> header_fields(const std::string& package) {
    std::vector<std::int32_t> fields;
    for (std::size_t at = 36; at < 76; at += 4) {
        fields.push_back(word_at(package, at));
    }
    return fields;
}

// A temporary application folder with Data/Backups, a maps folder, a folder for inputs
// and packages, and a scripted dialog service; resets the patch-creation state.
class PatchTest : public ::testing::Test {
public:
    PatchTest() {
        platform::SetApplicationFolder(temp.makeFolder("app"));
        temp.makeFolder("app/Data/Backups");
        reset_creation_state();
    }
    ~PatchTest() override {
        reset_creation_state();
        platform::SetApplicationFolder(std::nullopt);
    }

    static void reset_creation_state() {
        Patch::release_creation_state();
        Patch::replace_enum = 0;
        Patch::bitmaps = Patch::sounds = Patch::ui = Patch::description = false;
    }

    FolderItem file(const std::string& name, const std::string& bytes) const {
        FolderItem item = work.Child(name);
        writeFile(item, bytes);
        return item;
    }
    FolderItem map(const std::string& name, const std::string& bytes) const {
        FolderItem item = maps.Child(name);
        writeFile(item, bytes);
        return item;
    }
    FolderItem backup(const std::string& name) const {
        return temp.child("app").Child("Data").Child("Backups").Child(name);
    }

    testing_support::TempFolder temp;
    platform::ScriptedDialogService dialogs;
    FolderItem maps = temp.makeFolder("maps");
    FolderItem work = temp.makeFolder("work");
};

}  // namespace patch_testing
