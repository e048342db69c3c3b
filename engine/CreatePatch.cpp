#include <algorithm>
#include <array>
#include <memory>
#include <variant>

#include "engine/DifferenceBuilder.h"
#include "engine/MapHeader.h"
#include "engine/PackageHeader.h"
#include "engine/Patch.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryStream.h"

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

std::unique_ptr<BinaryStream> open_input(const std::optional<FolderItem>& file,
                                         const std::string& role) {
    if (!file) {
        errorbox("No file was chosen for the " + role);
        return nullptr;
    }
    auto stream = BinaryStream::Open(*file, false);
    if (!stream) {
        errorbox("Could not open the file: " + file->AbsolutePath());
        return nullptr;
    }
    if (stream->Length() > MaxInputLength) {
        errorbox("The file is too large for a patch (more than 2 GiB): " + file->AbsolutePath());
        return nullptr;
    }
    stream->LittleEndian = true;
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

std::optional<std::string> read_name_field(const FolderItem& map) {
    auto stream = BinaryStream::Open(map, false);
    if (!stream) {
        errorbox("Could not open the file: " + map.AbsolutePath());
        return std::nullopt;
    }
    stream->LittleEndian = true;
    auto field = ReadInternalNameField(*stream);
    if (!field) {
        errorbox("Could not find internal map name");
    }
    return field;
}

std::string too_large(const FolderItem& package) {
    return "The patch is too large for a package (more than 2 GiB): " + package.AbsolutePath();
}

using MainSection = std::variant<RecordSection, ReplaceSection>;

struct Sections {
    MainSection main;
    std::array<std::optional<RecordSection>, 3> auxiliary;  // in the order of AuxiliaryFiles
};

template <typename Section>
std::optional<MainSection> as_main(std::optional<Section> section) {
    if (!section) {
        return std::nullopt;
    }
    return MainSection{std::move(*section)};
}

std::optional<MainSection> build_main_section(const CreationSnapshot& snapshot,
                                              const PackageRoom& room) {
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
std::optional<Sections> build_sections(const CreationSnapshot& snapshot, PackageRoom room) {
    auto main = build_main_section(snapshot, room);
    if (!main) {
        return std::nullopt;
    }
    Sections sections{std::move(*main), {}};
    room.bytes -= size_of(sections.main);
    for (std::size_t i = 0; i < AuxiliaryFiles.size(); ++i) {
        if (!input_pair(snapshot, AuxiliaryFiles[i]).included) {
            continue;
        }
        sections.auxiliary[i] = create_uni_patch_quick(snapshot, AuxiliaryFiles[i], room);
        if (!sections.auxiliary[i]) {
            return std::nullopt;
        }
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

// Writes the whole package and renames it over `f`; the text of the failure, if any.
std::optional<std::string> write_package(AtomicFile& package, const FolderItem& f,
                                         const PackageHeader& header, Sections& sections,
                                         const std::string& description) {
    const std::string write_failure = "Could not write the file: " + f.AbsolutePath();
    const std::int64_t length =
        std::int64_t{header.description_offset} + static_cast<std::int64_t>(description.size()) + 1;
    if (!package.Allocate(length)) {
        return write_failure;
    }
    const std::string header_bytes = EncodePackageHeader(header);
    package.Write(header_bytes.data(), header_bytes.size());
    if (auto* replace = std::get_if<ReplaceSection>(&sections.main)) {
        if (!replace->CopyTo(package)) {
            return "Could not read the file: " + replace->File().AbsolutePath();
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
    if (!package.Commit()) {
        return write_failure;
    }
    return std::nullopt;
}

}  // namespace

void create_patch(const FolderItem& f, std::int64_t room) {
    const CreationSnapshot snapshot = take_snapshot();
    if (!snapshot.map_orig_f || !snapshot.map_target_f) {
        errorbox(
            "You need to have a modded map and an original version of that map to create a patch");
        return;
    }
    if (is_input(snapshot, f)) {
        errorbox("The package cannot be saved over one of the files it is made from: " +
                 f.AbsolutePath());
        return;
    }
    // Until the package is whole it is a temporary file beside `f`, which goes away on
    // every failure: `f` keeps what it held, or stays absent.
    auto package = AtomicFile::Create(f.Path());
    if (!package) {
        errorbox("Could not create the file: " + f.AbsolutePath());
        return;
    }
    auto name_field = read_name_field(*snapshot.map_orig_f);
    if (!name_field) {
        return;
    }
    auto sections = build_sections(snapshot, {room, f});
    if (!sections) {
        return;
    }
    auto header = lay_out(*name_field, snapshot.replace_enum, *sections);
    if (!header) {
        errorbox(too_large(f));
        return;
    }
    // The description ends at its 0 byte, so a 0 inside the text would cut it short.
    std::string text = snapshot.description ? snapshot.description_text : NoDescription;
    std::erase(text, '\0');
    if (auto failure = write_package(*package, f, *header, *sections, text)) {
        errorbox(*failure);
        return;
    }
    platform::MsgBox("Patch Created Succesfully");
}

std::optional<RecordSection> create_uni_patch_quick(const CreationSnapshot& snapshot,
                                                    ChangedFile kind, const PackageRoom& room) {
    const InputPair pair = input_pair(snapshot, kind);
    auto modded = open_input(pair.modded, std::string("modded ") + NameOf(kind));
    if (!modded) {
        return std::nullopt;
    }
    auto unmodded = open_input(pair.unmodded, std::string("original ") + NameOf(kind));
    if (!unmodded) {
        return std::nullopt;
    }
    auto records = BuildDifferences(*modded, *unmodded, room.bytes);
    for (const auto& [stream, file] :
         {std::pair{modded.get(), pair.modded}, std::pair{unmodded.get(), pair.unmodded}}) {
        if (stream->ReadError()) {
            errorbox("Could not read the file: " + file->AbsolutePath());
            return std::nullopt;
        }
    }
    if (!records) {
        errorbox(too_large(room.package));
    }
    return records;
}

std::optional<RecordSection> create_map_patch_quick(const CreationSnapshot& snapshot,
                                                    const PackageRoom& room) {
    return create_uni_patch_quick(snapshot, ChangedFile::Map, room);
}

std::optional<ReplaceSection> create_map_replace(const CreationSnapshot& snapshot,
                                                 const PackageRoom& room) {
    auto modded = open_input(snapshot.map_target_f, "modded map");
    if (!modded) {
        return std::nullopt;
    }
    ReplaceSection section(*snapshot.map_target_f, std::move(modded));
    if (section.Size() > room.bytes) {
        errorbox(too_large(room.package));
        return std::nullopt;
    }
    return section;
}

}  // namespace Patch
