#include "engine/MapBackup.h"

#include <cerrno>

#include "engine/Patch.h"
#include "engine/SectionReader.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PosixIo.h"

namespace {

using Patch::errorbox;
using platform::FolderItem;

FolderItem backups_folder() {
    return platform::ApplicationFolder().Child("Data").Child("Backups");
}

// A library may name the backups folder itself as its maps folder; the map would then be
// its own backup, and replacing it would lose the only unmodded copy.
bool is_in_backups(const FolderItem& map) {
    return platform::StatusAt(map.Path().parent_path())
        .IsSameFile(platform::StatusAt(backups_folder().Path()));
}

bool refuse_backups_as_maps_folder(const FolderItem& map) {
    if (!is_in_backups(map)) {
        return false;
    }
    errorbox("The maps folder is the backups folder: " + backups_folder().AbsolutePath());
    return true;
}

// What stands under the backup's name.
enum class Standing {
    Nothing,
    // A second name of the map's file, left by an install killed before it replaced the
    // map: the map is still the original.
    TheMapItself,
    Copy,  // a file of its own
    // A folder, a symbolic link or some other thing: putting it back, or counting it as
    // the copy, could lose the map.
    NoFile,
};

Standing standing(const FolderItem& backup, const FolderItem& map) {
    using Kind = platform::FileStatus::Kind;
    platform::FileStatus status = platform::StatusAt(backup.Path(), false);
    if (status.kind == Kind::None) {
        return Standing::Nothing;
    }
    if (status.kind != Kind::Regular) {
        return Standing::NoFile;
    }
    return status.IsSameFile(platform::StatusAt(map.Path())) ? Standing::TheMapItself
                                                             : Standing::Copy;
}

void not_a_separate_copy(const FolderItem& backup) {
    errorbox("The backup is not a separate copy of the map: " + backup.AbsolutePath());
}

// What link() answers where the map cannot have a second name in the backups folder but
// a copy can go there: another file system, one without hard links, a map with as many
// names as it may have, or a map that the user may read but not link (protected hard
// links).
bool cannot_link_here(int error) {
    return error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP;
}

// Gives the map's file the backup's name too.
platform::IoResult link_backup(const FolderItem& map, const FolderItem& backup) {
    // A copy that a killed run left half made would otherwise stay for good.
    platform::AtomicFile::RemoveLeftover(backup.Path());
    platform::IoResult linked = platform::LinkFile(map.Path(), backup.Path());
    // On disk before the map's rename, so that no power cut keeps the rename and loses
    // the backup's name; a folder that cannot be synced still has it.
    if (linked) {
        static_cast<void>(platform::SyncFolder(backups_folder().Path()));
    }
    return linked;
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
    switch (standing(backup, map)) {
        case Standing::Nothing:
            return true;
        case Standing::TheMapItself:
            // Only the second name goes; should it stay, backing up fails and says so.
            static_cast<void>(backup.Delete());
            return true;
        case Standing::NoFile:
            not_a_separate_copy(backup);
            return false;
        case Standing::Copy:
            break;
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
    switch (standing(backup, map)) {
        case Standing::Nothing:
            errorbox("Could not find a backup version of the modded map");
            return false;
        case Standing::NoFile:
            not_a_separate_copy(backup);
            return false;
        case Standing::TheMapItself:
        case Standing::Copy:
            return true;
    }
    return false;
}

StepError BackUp(const FolderItem& map, bool written_in_place) {
    FolderItem backup = BackupOf(map);
    platform::IoResult linked =
        written_in_place ? platform::IoResult::Failed(EXDEV) : link_backup(map, backup);
    if (linked) {
        return std::nullopt;
    }
    bool may_copy = written_in_place || cannot_link_here(linked.error());
    if (may_copy && map.CopyFileTo(backups_folder()) && backup.Exists()) {
        return std::nullopt;
    }
    return "Could not back up the map into the backups folder: " + map.AbsolutePath();
}

// The new content goes to a temporary file that replaces the map in one rename, so the
// map is never missing or half written. A backup that is a second name of the map keeps
// the old file.
StepError WriteReplacement(platform::BinaryStream& package, PackageSection section,
                           const FolderItem& map) {
    auto replacement = platform::AtomicFile::Create(map.Path());
    if (replacement) {
        SectionReader reader(package, section, SectionReader::WordSize);
        // A failure is kept, and Commit reports it.
        static_cast<void>(replacement->Allocate(
            reader.units() * static_cast<std::int64_t>(SectionReader::WordSize)));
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
    if (platform::StatusAt(backup.Path()).IsSameFile(platform::StatusAt(map.Path()))) {
        if (!backup.Delete()) {
            return "Could not delete the backup: " + backup.AbsolutePath();
        }
        return std::nullopt;
    }
    platform::AtomicFile::RemoveLeftover(map.Path());
    platform::IoResult renamed = platform::RenameFile(backup.Path(), map.Path());
    if (renamed) {
        // Folders that cannot be synced still hold the new names.
        static_cast<void>(platform::SyncFolder(map.Path().parent_path()));
        static_cast<void>(platform::SyncFolder(backups_folder().Path()));
        return std::nullopt;
    }
    if (renamed.error() == EXDEV && backup.CopyFileTo(*map.Parent())) {
        // The map stands again, so the backup is no longer needed.
        if (!backup.Delete()) {
            errorbox("Could not delete the backup: " + backup.AbsolutePath());
        }
        return std::nullopt;
    }
    return "Could not restore the backup into the maps folder: " + backup.AbsolutePath();
}
