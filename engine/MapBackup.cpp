#include "engine/MapBackup.h"

#include <filesystem>

#include "engine/Patch.h"
#include "engine/SectionReader.h"
#include "platform/files/AtomicFile.h"

namespace {

using Patch::errorbox;
using platform::FolderItem;

FolderItem backups_folder() {
    return platform::ApplicationFolder().Child("Data").Child("Backups");
}

// A library may name the backups folder itself as its maps folder; the map would then be
// its own backup, and replacing it would lose the only unmodded copy.
bool is_in_backups(const FolderItem& map) {
    std::error_code ignored;
    return std::filesystem::equivalent(map.Path().parent_path(), backups_folder().Path(), ignored);
}

bool refuse_backups_as_maps_folder(const FolderItem& map) {
    if (!is_in_backups(map)) {
        return false;
    }
    errorbox("The maps folder is the backups folder: " + backups_folder().AbsolutePath());
    return true;
}

// Whether anything stands under the backup's name, a link to nothing included.
bool stands(const FolderItem& backup) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(backup.Path(), ignored));
}

// A folder, or a link to the map, stands where a copy of the map is expected: putting it
// back, or counting it as the copy, would lose the map.
bool is_separate_copy(const FolderItem& backup, const FolderItem& map) {
    std::error_code error;
    bool regular = std::filesystem::is_regular_file(backup.Path(), error);
    bool same = std::filesystem::equivalent(backup.Path(), map.Path(), error);
    return regular && !same && !error;
}

void not_a_separate_copy(const FolderItem& backup) {
    errorbox("The backup is not a separate copy of the map: " + backup.AbsolutePath());
}

}  // namespace

FolderItem BackupOf(const FolderItem& map) {
    return backups_folder().Child(map.Name());
}

bool MayBackUp(const FolderItem& map) {
    FolderItem backups = backups_folder();
    if (!backups.IsFolder()) {
        errorbox("Could not find the backups folder: " + backups.AbsolutePath());
        return false;
    }
    if (refuse_backups_as_maps_folder(map)) {
        return false;
    }
    FolderItem backup = BackupOf(map);
    if (!stands(backup)) {
        return true;
    }
    if (!is_separate_copy(backup, map)) {
        not_a_separate_copy(backup);
        return false;
    }
    // Replacing that backup would lose the original it keeps; keeping it would give this
    // map another map's original when uninstalled.
    errorbox("A \"Replace\" package for " + map.Name() +
             " is already installed from another maps folder, or earlier from this one, and "
             "must be uninstalled first. Its backup: " +
             backup.AbsolutePath());
    return false;
}

bool MayRestore(const FolderItem& map) {
    if (refuse_backups_as_maps_folder(map)) {
        return false;
    }
    FolderItem backup = BackupOf(map);
    if (!stands(backup)) {
        errorbox("Could not find a backup version of the modded map");
        return false;
    }
    if (!is_separate_copy(backup, map)) {
        not_a_separate_copy(backup);
        return false;
    }
    return true;
}

StepError BackUp(const FolderItem& map) {
    if (!map.CopyFileTo(backups_folder()) || !BackupOf(map).Exists()) {
        return "Could not back up the map into the backups folder: " + map.AbsolutePath();
    }
    return std::nullopt;
}

// The new content goes to a temporary file that replaces the map in one rename, so the
// map is never missing or half written.
StepError WriteReplacement(platform::BinaryStream& package, PackageSection section,
                           const FolderItem& map) {
    auto replacement = platform::AtomicFile::Create(map.Path());
    if (replacement) {
        SectionReader reader(package, section, SectionReader::WordSize);
        for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
            replacement->Write(chunk.data(), chunk.size());
        }
    }
    if (!replacement || !replacement->Commit()) {
        return "Could not write the file: " + map.AbsolutePath();
    }
    return std::nullopt;
}

StepError RestoreBackup(const FolderItem& map) {
    FolderItem backup = BackupOf(map);
    if (!backup.CopyFileTo(*map.Parent())) {
        return "Could not restore the backup into the maps folder: " + backup.AbsolutePath();
    }
    return std::nullopt;
}
