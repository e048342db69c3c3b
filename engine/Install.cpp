#include <memory>

#include "engine/ChangeRecords.h"
#include "engine/MapBackup.h"
#include "engine/PackageHeader.h"
#include "engine/Patch.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/InPlaceFile.h"

namespace Patch {

namespace {

using platform::BinaryStream;

enum class Direction { Install, Uninstall };

struct OpenPackage {
    std::unique_ptr<BinaryStream> stream;
    PackageHeader header;
    FolderItem map;
};

std::unique_ptr<BinaryStream> open_package_stream(const FolderItem& patchFile) {
    auto stream = BinaryStream::Open(patchFile, false);
    if (stream) {
        stream->LittleEndian = true;
    }
    return stream;
}

// The common start of installing and uninstalling: the package read and its map found.
std::optional<OpenPackage> open_package(const FolderItem& patchFile, const FolderItem& mapsFolder) {
    auto stream = open_package_stream(patchFile);
    if (!stream) {
        errorbox("Could not open the file: " + patchFile.AbsolutePath());
        return std::nullopt;
    }
    PackageHeader header = ReadPackageHeader(*stream);
    auto map_name = MapFileName(header.name_field);
    if (!map_name) {
        errorbox("The patch package names no valid map file: " + patchFile.AbsolutePath());
        return std::nullopt;
    }
    FolderItem map = mapsFolder.Child(*map_name);
    if (!map.Exists()) {
        errorbox("Could not find the file: " + *map_name);
        return std::nullopt;
    }
    return OpenPackage{std::move(stream), header, map};
}

RecordValue value_for(Direction direction) {
    return direction == Direction::Install ? RecordValue::New : RecordValue::Old;
}

// Writes one section's values into `file`; false, after the alert, when the file could
// not be opened or written.
bool write_section(BinaryStream& package, PackageSection section, const FolderItem& file,
                   Direction direction) {
    auto target = platform::InPlaceFile::Open(file);
    if (!target) {
        errorbox("Could not open the file: " + file.AbsolutePath());
        return false;
    }
    bool written = WriteRecordValues(package, section, *target, value_for(direction));
    if (!target->Close() || !written) {
        errorbox("Could not write into the file: " + file.AbsolutePath());
        return false;
    }
    return true;
}

// The auxiliary sections in the order bitmaps, sounds, ui. False when a missing or
// failing file stopped the rest.
bool process_auxiliary(const OpenPackage& package, const FolderItem& mapsFolder,
                       Direction direction) {
    for (std::size_t i = 0; i < package.header.auxiliary.size(); ++i) {
        PackageSection section = package.header.auxiliary[i];
        if (!section.present()) {
            continue;
        }
        std::string name = AuxiliaryFileNames[i];
        FolderItem file = mapsFolder.Child(name);
        if (!file.Exists()) {
            const char* done = direction == Direction::Install ? "applied" : "unapplied";
            errorbox("Could not find " + name + ", main patch has been successfully " + done);
            return false;
        }
        if (!write_section(*package.stream, section, file, direction)) {
            return false;
        }
    }
    return true;
}

bool process_main(const OpenPackage& package, Direction direction) {
    switch (package.header.patch_type) {
        case 0:
            return write_section(*package.stream, package.header.main, package.map, direction);
        case 1:
            return direction == Direction::Install
                       ? ReplaceMapFromPackage(*package.stream, package.header.main, package.map)
                       : RestoreMapBackup(package.map);
        default:
            return true;  // a patch type this program does not know leaves the map alone
    }
}

// True when the main section was processed, whatever became of the auxiliary sections;
// `done` is the message for a run that processed every section.
bool run(const FolderItem& patchFile, const FolderItem& mapsFolder, Direction direction,
         const char* done) {
    auto package = open_package(patchFile, mapsFolder);
    if (!package || !process_main(*package, direction)) {
        return false;
    }
    if (process_auxiliary(*package, mapsFolder, direction) && done != nullptr) {
        platform::MsgBox(done);
    }
    return true;
}

}  // namespace

bool apply(const FolderItem& patchFile, const FolderItem& mapsFolder) {
    return run(patchFile, mapsFolder, Direction::Install, "Patch installed successfully");
}

bool unapply(const FolderItem& patchFile, const FolderItem& mapsFolder, bool showDone) {
    return run(patchFile, mapsFolder, Direction::Uninstall,
               showDone ? "Patch uninstalled successfully" : nullptr);
}

std::vector<std::int32_t> return_offsets(const FolderItem& patchFile, std::int32_t kind) {
    auto package = open_package_stream(patchFile);
    if (!package || kind < 1 || kind > 3) {
        return {};
    }
    PackageHeader header = ReadPackageHeader(*package);
    return RecordOffsets(*package, header.auxiliary[static_cast<std::size_t>(kind) - 1]);
}

}  // namespace Patch
