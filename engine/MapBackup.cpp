#include "engine/MapBackup.h"

#include <cerrno>

#include "engine/SectionReader.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PosixIo.h"

namespace {

using platform::FolderItem;
using Failed = Status::Failed;

FolderItem backups_folder() {
    return platform::ApplicationFolder().Child("Data").Child("Backups");
}

// A library may name the backups folder itself as its maps folder; the map would then be
// its own backup, and replacing it would lose the only unmodded copy.
bool is_in_backups(const FolderItem& map) {
    return platform::StatusAt(map.Path().parent_path())
        .IsSameFile(platform::StatusAt(backups_folder().Path()));
}

Status not_the_backups_folder(const FolderItem& map) {
    return is_in_backups(map) ? Status::Of(Failed::BackupsFolderIsMapsFolder, backups_folder())
                              : Status::Done();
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

Status MayBackUp(const FolderItem& map) {
    FolderItem backups = backups_folder();
    if (!backups.IsFolder()) {
        return Status::Of(Failed::MissingBackupsFolder, backups);
    }
    if (Status refused = not_the_backups_folder(map); !refused) {
        return refused;
    }
    FolderItem backup = BackupOf(map);
    switch (standing(backup, map)) {
        case Standing::Nothing:
            return Status::Done();
        case Standing::TheMapItself:
            // Only the second name goes; should it stay, backing up fails and says so.
            static_cast<void>(backup.Delete());
            return Status::Done();
        case Standing::NoFile:
            return Status::Of(Failed::BackupNoSeparateCopy, backup);
        case Standing::Copy:
            break;
    }
    // Replacing that backup would lose the original it keeps; keeping it would give this
    // map another map's original when uninstalled.
    return Status::Of(Failed::BackupStands, backup);
}

Status MayRestore(const FolderItem& map) {
    if (Status refused = not_the_backups_folder(map); !refused) {
        return refused;
    }
    FolderItem backup = BackupOf(map);
    switch (standing(backup, map)) {
        case Standing::Nothing:
            return Status::Of(Failed::MissingBackup);
        case Standing::NoFile:
            return Status::Of(Failed::BackupNoSeparateCopy, backup);
        case Standing::TheMapItself:
        case Standing::Copy:
            break;
    }
    return Status::Done();
}

Status BackUp(const FolderItem& map, bool written_in_place) {
    FolderItem backup = BackupOf(map);
    platform::IoResult made =
        written_in_place ? platform::IoResult::Failed(EXDEV) : link_backup(map, backup);
    if (made) {
        return Status::Done();
    }
    if (written_in_place || cannot_link_here(made.error())) {
        made = map.CopyFileTo(backups_folder());
        if (made && !backup.Exists()) {
            made = platform::IoResult::Failed(0);
        }
    }
    return Status::Of(Failed::BackUp, map, made);
}

// The new content goes to a temporary file that replaces the map in one rename, so the
// map is never missing or half written. A backup that is a second name of the map keeps
// the old file.
Status WriteReplacement(platform::BinaryStream& package, const FolderItem& package_file,
                        PackageSection section, const FolderItem& map) {
    platform::IoResult written = platform::IoResult::Done();
    auto replacement = platform::AtomicFile::Create(map.Path(), &written);
    if (!replacement) {
        return Status::Of(Failed::Write, map, written);
    }
    SectionReader reader(package, section, SectionReader::WordSize);
    // A failure is kept, and Commit reports it.
    static_cast<void>(
        replacement->Allocate(reader.units() * static_cast<std::int64_t>(SectionReader::WordSize)));
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        replacement->Write(chunk.data(), chunk.size());
    }
    // A package that could not be read whole leaves the map as it was.
    if (Status read = Status::Of(Failed::Read, package_file, reader.result()); !read) {
        return read;
    }
    return Status::Of(Failed::Write, map, replacement->Commit());
}

Restored RestoreBackup(const FolderItem& map) {
    FolderItem backup = BackupOf(map);
    if (platform::StatusAt(backup.Path()).IsSameFile(platform::StatusAt(map.Path()))) {
        return {Status::Of(Failed::DeleteBackup, backup, backup.Delete())};
    }
    platform::AtomicFile::RemoveLeftover(map.Path());
    platform::IoResult restored = platform::RenameFile(backup.Path(), map.Path());
    if (restored) {
        // Folders that cannot be synced still hold the new names.
        static_cast<void>(platform::SyncFolder(map.Path().parent_path()));
        static_cast<void>(platform::SyncFolder(backups_folder().Path()));
        return {Status::Done()};
    }
    if (restored.error() == EXDEV) {
        restored = backup.CopyFileTo(*map.Parent());
        if (restored) {
            // The map stands again, so the backup is no longer needed.
            return {Status::Done(), Status::Of(Failed::DeleteBackup, backup, backup.Delete())};
        }
    }
    return {Status::Of(Failed::Restore, backup, restored)};
}
