#include "engine/MapBackup.h"

#include <cerrno>

#include "engine/ChangeRecords.h"
#include "engine/DataFolder.h"
#include "engine/OpenForReading.h"
#include "engine/SectionReader.h"
#include "platform/files/PosixIo.h"

namespace {

using platform::AtomicFile;
using platform::FolderItem;
using Failed = Status::Failed;

// The longest record read: a path, with room to spare.
constexpr std::size_t LongestRecord = 1 << 16;

// A library may name the backups folder itself as its maps folder; the map would then be
// its own backup, and replacing it would lose the only unmodded copy.
bool is_in_backups(const FolderItem& map) {
    return platform::StatusAt(map.Path().parent_path())
        .IsSameFile(platform::StatusAt(BackupsFolder().Path()));
}

// The map's path as its record holds it, or none when no record can be read.
std::optional<std::string> read_record(const FolderItem& map) {
    Made<std::unique_ptr<platform::BinaryStream>> stream = OpenForReading(RecordOf(map));
    if (!stream) {
        return std::nullopt;
    }
    std::string text = (*stream)->Read(LongestRecord);
    if ((*stream)->ReadError() || text.empty() || text.back() != '\n') {
        return std::nullopt;  // cut short: a record is whole once it has its name
    }
    text.pop_back();
    return text;
}

// Whether the record's path is this map: the same path, or the same name in the same
// folder reached by another path (the library's maps folder given anew through a link).
bool names_map(const std::string& recorded, const FolderItem& map) {
    if (recorded == map.AbsolutePath()) {
        return true;
    }
    FolderItem recorded_map{std::filesystem::path(recorded)};
    return recorded_map.Name() == map.Name() &&
           platform::StatusAt(recorded_map.Path().parent_path())
               .IsSameFile(platform::StatusAt(map.Path().parent_path()));
}

Status write_record(const FolderItem& map) {
    FolderItem record = RecordOf(map);
    platform::IoResult made = platform::IoResult::Done();
    auto file = AtomicFile::Create(record.Path(), &made);
    if (!file) {
        return Status::Of(Failed::BackUp, map, made);
    }
    const std::string text = map.AbsolutePath() + '\n';
    file->Write(text.data(), text.size());
    return Status::Of(Failed::BackUp, map, file->Commit());
}

// The temporary file of the backup, holding the map's bytes: a clone where the file
// system shares blocks, otherwise a copy.
std::unique_ptr<AtomicFile> copy_of(const platform::FileLock& map_lock, const FolderItem& backup,
                                    platform::IoResult& made) {
    auto copy = AtomicFile::CreateClone(backup.Path(), map_lock.Descriptor(), &made);
    if (copy || !platform::CannotClone(made.error())) {
        return copy;
    }
    copy = AtomicFile::Create(backup.Path(), &made);
    if (copy) {
        copy->CopyFrom(map_lock.Descriptor(), 0, platform::StatusOf(map_lock.Descriptor()).length);
    }
    return copy;
}

}  // namespace

FolderItem BackupOf(const FolderItem& map) {
    return BackupsFolder().Child(map.Name());
}

FolderItem RecordOf(const FolderItem& map) {
    return BackupsFolder().Child(map.Name() + ".origin");
}

Made<std::unique_ptr<platform::FileLock>> LockBackups(const FolderItem& map) {
    FolderItem backups = BackupsFolder();
    if (!backups.IsFolder()) {
        return Status::Of(Failed::MissingBackupsFolder, backups);
    }
    if (is_in_backups(map)) {
        return Status::Of(Failed::BackupsFolderIsMapsFolder, backups);
    }
    platform::IoResult opened = platform::IoResult::Done();
    auto lock = platform::FileLock::OpenFolder(backups, &opened);
    if (!lock) {
        return Status::Of(Failed::Open, backups, opened);
    }
    if (!lock->Lock()) {
        return Status::Of(Failed::Busy, backups);
    }
    for (const FolderItem& target : {BackupOf(map), RecordOf(map), map}) {
        AtomicFile::RemoveLeftover(target.Path());
    }
    return lock;
}

Standing StandingBackup(const FolderItem& map, std::string& recorded) {
    using Kind = platform::FileStatus::Kind;
    platform::FileStatus status = platform::StatusAt(BackupOf(map).Path(), false);
    if (status.kind == Kind::None) {
        return Standing::Nothing;
    }
    if (status.kind != Kind::Regular) {
        return Standing::NoFile;
    }
    std::optional<std::string> record = read_record(map);
    if (!record) {
        return Standing::Unknown;
    }
    recorded = *record;
    return names_map(recorded, map) ? Standing::Ours : Standing::Other;
}

Status BackUp(const FolderItem& map, const platform::FileLock& map_lock) {
    if (Status recorded = write_record(map); !recorded) {
        return recorded;
    }
    FolderItem backup = BackupOf(map);
    platform::IoResult made = platform::IoResult::Done();
    auto copy = copy_of(map_lock, backup, made);
    if (copy) {
        copy->GivePermissions(platform::StatusOf(map_lock.Descriptor()).mode);
        made = copy->Commit(AtomicFile::Replacing::Refused);
    }
    if (!made) {
        RemoveStaleRecord(map);
    }
    return Status::Of(Failed::BackUp, map, made);
}

Status RemoveBackup(const FolderItem& map) {
    FolderItem backup = BackupOf(map);
    if (Status removed = Status::Of(Failed::DeleteBackup, backup, backup.Delete()); !removed) {
        return removed;
    }
    RemoveStaleRecord(map);
    return Status::Done();
}

void RemoveStaleRecord(const FolderItem& map) {
    // One that stays means nothing while no backup stands beside it.
    static_cast<void>(RecordOf(map).Delete());
}

// The new content goes to a temporary file that replaces the map in one rename, so the
// map is never missing or half written.
Made<std::unique_ptr<AtomicFile>> WriteReplacement(platform::BinaryStream& package,
                                                   const FolderItem& package_file,
                                                   PackageSection section, PackageSection on_top,
                                                   const FolderItem& map) {
    platform::IoResult written = platform::IoResult::Done();
    auto replacement = AtomicFile::Create(map.Path(), &written);
    if (!replacement) {
        return Status::Of(Failed::Write, map, written);
    }
    SectionReader reader(package, section, WordSize);
    // A failure is kept, and PutOnDisk reports it.
    static_cast<void>(replacement->Allocate(reader.units() * static_cast<std::int64_t>(WordSize)));
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        replacement->Write(chunk.data(), chunk.size());
    }
    // A package that could not be read whole leaves the map as it was.
    if (Status read = Status::Of(Failed::Read, package_file, reader.result()); !read) {
        return read;
    }
    if (on_top.present()) {
        platform::IoResult opened = platform::IoResult::Done();
        auto in_place = replacement->OpenInPlace(&opened);
        if (!in_place) {
            return Status::Of(Failed::Write, map, opened);
        }
        RecordWriter records(*in_place, map, package, package_file, on_top, RecordValue::New);
        if (Status recorded = records.Write(); !recorded) {
            return recorded;
        }
        if (Status closed = Status::Of(Failed::Write, map, in_place->Close()); !closed) {
            return closed;
        }
    }
    if (Status on_disk = Status::Of(Failed::Write, map, replacement->PutOnDisk()); !on_disk) {
        return on_disk;
    }
    return replacement;
}

Restored RestoreBackup(const FolderItem& map) {
    FolderItem backup = BackupOf(map);
    platform::IoResult restored = platform::RenameFile(backup.Path(), map.Path());
    if (restored) {
        // Folders that cannot be synced still hold the new names.
        static_cast<void>(platform::SyncFolder(map.Path().parent_path()));
        static_cast<void>(platform::SyncFolder(BackupsFolder().Path()));
        RemoveStaleRecord(map);
        return {Status::Done()};
    }
    if (restored.error() == EXDEV) {
        restored = backup.CopyFileTo(*map.Parent());
        if (restored) {
            // The map stands again, so the backup is no longer needed.
            return {Status::Done(), RemoveBackup(map)};
        }
    }
    return {Status::Of(Failed::Restore, backup, restored)};
}
