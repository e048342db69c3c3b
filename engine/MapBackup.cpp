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

// The new content goes to a temporary file that replaces the map in one rename, so the
// map is never missing or half written.
bool write_replacement(platform::BinaryStream& package, PackageSection section,
                       const FolderItem& map) {
    auto replacement = platform::AtomicFile::Create(map.Path());
    if (!replacement) {
        return false;
    }
    SectionReader reader(package, section, SectionReader::WordSize);
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        replacement->Write(chunk.data(), chunk.size());
    }
    return replacement->Commit();
}

// A library may name the backups folder itself as its maps folder; the map would then be
// its own backup, and replacing it would lose the only unmodded copy.
bool is_in_backups(const FolderItem& map, const FolderItem& backups) {
    std::error_code ignored;
    return std::filesystem::equivalent(map.Path().parent_path(), backups.Path(), ignored);
}

const char* const MapsFolderIsBackups = "The maps folder is the backups folder: ";

}  // namespace

bool ReplaceMapFromPackage(platform::BinaryStream& package, PackageSection section,
                           const FolderItem& map) {
    FolderItem backups = backups_folder();
    if (!backups.IsFolder()) {
        errorbox("Could not find the backups folder: " + backups.AbsolutePath());
        return false;
    }
    if (is_in_backups(map, backups)) {
        errorbox(MapsFolderIsBackups + backups.AbsolutePath());
        return false;
    }
    FolderItem backup = backups.Child(map.Name());
    bool backed_up_now = false;
    if (!backup.Exists()) {
        if (!map.CopyFileTo(backups) || !backup.Exists()) {
            errorbox("Could not back up the map into the backups folder: " + map.AbsolutePath());
            return false;
        }
        backed_up_now = true;
    }
    if (!write_replacement(package, section, map)) {
        if (backed_up_now) {
            backup.Delete();
        }
        errorbox("Could not write the file: " + map.AbsolutePath());
        return false;
    }
    return true;
}

bool RestoreMapBackup(const FolderItem& map) {
    FolderItem backups = backups_folder();
    if (is_in_backups(map, backups)) {
        errorbox(MapsFolderIsBackups + backups.AbsolutePath());
        return false;
    }
    FolderItem backup = backups.Child(map.Name());
    if (!backup.Exists()) {
        errorbox("Could not find a backup version of the modded map");
        return false;
    }
    // The copy replaces the map in one step, so a failed copy leaves the map as it was.
    if (!backup.CopyFileTo(*map.Parent())) {
        errorbox("Could not restore the backup into the maps folder: " + backup.AbsolutePath());
        return false;
    }
    if (!backup.Delete()) {
        errorbox("Could not delete the backup: " + backup.AbsolutePath());
    }
    return true;
}
