#include <algorithm>
#include <array>
#include <memory>
#include <variant>
#include <vector>

#include "engine/DifferenceBuilder.h"
#include "engine/MapHeader.h"
#include "engine/OpenForReading.h"
#include "engine/PackageHeader.h"
#include "engine/Patch.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FileLock.h"

namespace Patch {

namespace {

using platform::AtomicFile;
using platform::BinaryStream;

// Record offsets are signed 32-bit values: a file of up to 2 GiB keeps every word's
// offset within them.
constexpr std::int64_t MaxInputLength = std::int64_t{1} << 31;
const char* const NoDescription = "No description available for this map";

// The snapshot's pair of files for one changed file, and whether the package has a
// section for it (the map's it always has).
struct InputPair {
    bool included;
    const std::optional<FolderItem>& modded;
    const std::optional<FolderItem>& unmodded;
};

InputPair input_pair(const CreationSnapshot& snapshot, ChangedFile file) {
    const std::array<InputPair, 4> pairs{{
        {true, snapshot.map_target_f, snapshot.map_orig_f},
        {snapshot.bitmaps, snapshot.bitmap_target_f, snapshot.bitmap_orig_f},
        {snapshot.sounds, snapshot.sounds_target_f, snapshot.sounds_orig_f},
        {snapshot.ui, snapshot.ui_target_f, snapshot.ui_orig_f},
    }};
    return pairs[PackageOrder(file)];
}

using Failed = Status::Failed;

Made<std::unique_ptr<BinaryStream>> open_input(const std::optional<FolderItem>& file,
                                               const std::string& role) {
    if (!file) {
        return Status::Of(Failed::NotChosen, std::nullopt, role);
    }
    Made<std::unique_ptr<BinaryStream>> stream = OpenForReading(*file);
    if (stream && (*stream)->Length() > MaxInputLength) {
        return Status::Of(Failed::InputTooLarge, *file);
    }
    return stream;
}

// True when `f` is one of the files the snapshot reads: creating the package would wipe
// that input out before it is read.
bool is_input(const CreationSnapshot& snapshot, const FolderItem& f) {
    const platform::FileStatus destination = platform::StatusAt(f.Path());
    const auto is_f = [&destination](const std::optional<FolderItem>& input) {
        return input && platform::StatusAt(input->Path()).IsSameFile(destination);
    };
    return std::any_of(ChangedFiles.begin(), ChangedFiles.end(), [&](ChangedFile file) {
        const InputPair pair = input_pair(snapshot, file);
        return pair.included && (is_f(pair.modded) || is_f(pair.unmodded));
    });
}

// Shared locks on every input, held for the whole run: an install or uninstall, which
// locks what it writes exclusively, then refuses to change an input while it is read.
// Fails, naming the file, when an input is locked for writing. An input that cannot be
// opened is left to the read that reports it.
Made<std::vector<std::unique_ptr<platform::FileLock>>> lock_inputs(
    const CreationSnapshot& snapshot) {
    std::vector<std::unique_ptr<platform::FileLock>> locks;
    for (ChangedFile file : ChangedFiles) {
        const InputPair pair = input_pair(snapshot, file);
        if (!pair.included) {
            continue;
        }
        for (const std::optional<FolderItem>* input : {&pair.modded, &pair.unmodded}) {
            if (!*input) {
                continue;
            }
            auto lock = platform::FileLock::Open(**input);
            if (!lock) {
                continue;
            }
            if (!lock->Lock(platform::LockKind::Shared)) {
                return Status::Of(Failed::Busy, **input);
            }
            locks.push_back(std::move(lock));
        }
    }
    return locks;
}

Made<std::string> read_name_field(const FolderItem& map) {
    Made<std::unique_ptr<BinaryStream>> stream = OpenForReading(map);
    if (!stream) {
        return stream.status();
    }
    std::optional<std::string> field = ReadInternalNameField(**stream);
    // A header that could not be read is no header that is missing.
    if (Status read = Status::Of(Failed::Read, map, (*stream)->ReadResult()); !read) {
        return read;
    }
    if (!field) {
        return Status::Of(Failed::NoMapName);
    }
    return *field;
}

using MainSection = std::variant<RecordSection, ReplaceSection>;

struct Sections {
    MainSection main;
    std::array<std::optional<RecordSection>, 3> auxiliary;  // in the order of AuxiliaryFiles
};

template <typename Section>
Made<MainSection> as_main(Made<Section> section) {
    if (!section) {
        return section.status();
    }
    return MainSection{std::move(*section)};
}

Made<MainSection> build_main_section(const CreationSnapshot& snapshot, const PackageRoom& room) {
    switch (snapshot.replace_enum) {
        case 0:
            return as_main(create_map_patch_quick(snapshot, room));
        case 1:
            return as_main(create_map_replace(snapshot, room));
        default:
            return MainSection{RecordSection{}};
    }
}

std::int64_t size_of(const MainSection& main) {
    if (const auto* replace = std::get_if<ReplaceSection>(&main)) {
        return replace->Size();
    }
    return std::get<RecordSection>(main).Size();
}

// Each section gets the room that the sections before it left.
Made<Sections> build_sections(const CreationSnapshot& snapshot, PackageRoom room) {
    Made<MainSection> main = build_main_section(snapshot, room);
    if (!main) {
        return main.status();
    }
    Sections sections{std::move(*main), {}};
    room.bytes -= size_of(sections.main);
    for (std::size_t i = 0; i < AuxiliaryFiles.size(); ++i) {
        if (!input_pair(snapshot, AuxiliaryFiles[i]).included) {
            continue;
        }
        Made<RecordSection> section = create_uni_patch_quick(snapshot, AuxiliaryFiles[i], room);
        if (!section) {
            return section.status();
        }
        sections.auxiliary[i] = std::move(*section);
        room.bytes -= sections.auxiliary[i]->Size();
    }
    return sections;
}

std::optional<PackageHeader> lay_out(const std::string& name_field, std::int32_t patch_type,
                                     const Sections& sections) {
    std::array<std::optional<std::int64_t>, 3> sizes;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sections.auxiliary[i]) {
            sizes[i] = sections.auxiliary[i]->Size();
        }
    }
    return LayOutPackage(name_field, patch_type, size_of(sections.main), sizes);
}

void write_records(AtomicFile& package, const RecordSection& section) {
    for (const RecordSection::Block& block : section.Blocks()) {
        package.Write(block.data(), block.size());
    }
}

// Writes the whole package and renames it over `f`.
Status write_package(AtomicFile& package, const FolderItem& f, const PackageHeader& header,
                     Sections& sections, const std::string& description) {
    const std::int64_t length =
        std::int64_t{header.description_offset} + static_cast<std::int64_t>(description.size()) + 1;
    if (Status allocated = Status::Of(Failed::Write, f, package.Allocate(length)); !allocated) {
        return allocated;
    }
    const std::string header_bytes = EncodePackageHeader(header);
    package.Write(header_bytes.data(), header_bytes.size());
    if (auto* replace = std::get_if<ReplaceSection>(&sections.main)) {
        if (Status read = Status::Of(Failed::Read, replace->File(), replace->CopyTo(package));
            !read) {
            return read;
        }
    } else {
        write_records(package, std::get<RecordSection>(sections.main));
    }
    for (const auto& section : sections.auxiliary) {
        if (section) {
            write_records(package, *section);
        }
    }
    // The string's own terminator is the description's 0 byte.
    package.Write(description.c_str(), description.size() + 1);
    return Status::Of(Failed::Write, f, package.Commit());
}

// Makes the package `f` from the snapshot.
Status create(const CreationSnapshot& snapshot, const FolderItem& f, std::int64_t room) {
    if (!snapshot.map_orig_f || !snapshot.map_target_f) {
        return Status::Of(Failed::NoMaps);
    }
    if (is_input(snapshot, f)) {
        return Status::Of(Failed::OverAnInput, f);
    }
    Made<std::vector<std::unique_ptr<platform::FileLock>>> held = lock_inputs(snapshot);
    if (!held) {
        return held.status();
    }
    // Until the package is whole it is a temporary file beside `f`, which goes away on
    // every failure: `f` keeps what it held, or stays absent.
    platform::IoResult created = platform::IoResult::Done();
    auto package = AtomicFile::Create(f.Path(), &created);
    if (!package) {
        return Status::Of(Failed::Create, f, created);
    }
    Made<std::string> name_field = read_name_field(*snapshot.map_orig_f);
    if (!name_field) {
        return name_field.status();
    }
    Made<Sections> sections = build_sections(snapshot, {room, f});
    if (!sections) {
        return sections.status();
    }
    auto header = lay_out(*name_field, snapshot.replace_enum, *sections);
    if (!header) {
        return Status::Of(Failed::PackageTooLarge, f);
    }
    // The description ends at its 0 byte, so a 0 inside the text would cut it short.
    std::string text = snapshot.description ? snapshot.description_text : NoDescription;
    std::erase(text, '\0');
    return write_package(*package, f, *header, *sections, text);
}

}  // namespace

void create_patch(const FolderItem& f, std::int64_t room) {
    if (Status created = create(take_snapshot(), f, room); !created) {
        errorbox(AlertText(created));
        return;
    }
    platform::MsgBox("Patch Created Succesfully");
}

Made<RecordSection> create_uni_patch_quick(const CreationSnapshot& snapshot, ChangedFile kind,
                                           const PackageRoom& room) {
    const InputPair pair = input_pair(snapshot, kind);
    auto modded = open_input(pair.modded, std::string("modded ") + NameOf(kind));
    if (!modded) {
        return modded.status();
    }
    auto unmodded = open_input(pair.unmodded, std::string("original ") + NameOf(kind));
    if (!unmodded) {
        return unmodded.status();
    }
    auto records = BuildDifferences(**modded, **unmodded, room.bytes);
    for (const auto& [stream, file] :
         {std::pair{modded->get(), pair.modded}, std::pair{unmodded->get(), pair.unmodded}}) {
        if (Status read = Status::Of(Failed::Read, *file, stream->ReadResult()); !read) {
            return read;
        }
    }
    if (!records) {
        return Status::Of(Failed::PackageTooLarge, room.package);
    }
    return std::move(*records);
}

Made<RecordSection> create_map_patch_quick(const CreationSnapshot& snapshot,
                                           const PackageRoom& room) {
    return create_uni_patch_quick(snapshot, ChangedFile::Map, room);
}

Made<ReplaceSection> create_map_replace(const CreationSnapshot& snapshot, const PackageRoom& room) {
    auto modded = open_input(snapshot.map_target_f, "modded map");
    if (!modded) {
        return modded.status();
    }
    ReplaceSection section(*snapshot.map_target_f, std::move(*modded));
    if (section.Size() > room.bytes) {
        return Status::Of(Failed::PackageTooLarge, room.package);
    }
    return section;
}

}  // namespace Patch
