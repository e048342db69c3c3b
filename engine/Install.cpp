#include <memory>
#include <string>
#include <vector>

#include "engine/ChangeRecords.h"
#include "engine/MapBackup.h"
#include "engine/MapContent.h"
#include "engine/OpenForReading.h"
#include "engine/PackageHeader.h"
#include "engine/Patch.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FileLock.h"
#include "platform/files/InPlaceFile.h"

namespace Patch {

namespace {

using platform::BinaryStream;
using platform::FileLock;
using platform::InPlaceFile;

enum class Direction { Install, Uninstall };
using Failed = Status::Failed;

struct OpenPackage {
    std::unique_ptr<BinaryStream> stream;
    PackageHeader header;
    FolderItem map;
};

// The header of the package open as `stream`, or why it could not be read.
Made<PackageHeader> read_header(BinaryStream& stream, const FolderItem& patchFile) {
    PackageHeader header = ReadPackageHeader(stream);
    if (Status read = Status::Of(Failed::Read, patchFile, stream.ReadResult()); !read) {
        return read;
    }
    return header;
}

// The common start of installing and uninstalling: the package read and its map found.
Made<OpenPackage> open_package(const FolderItem& patchFile, const FolderItem& mapsFolder) {
    Made<std::unique_ptr<BinaryStream>> stream = OpenForReading(patchFile);
    if (!stream) {
        return stream.status();
    }
    Made<PackageHeader> header = read_header(**stream, patchFile);
    if (!header) {
        return header.status();
    }
    auto map_name = MapFileName(header->name_field);
    if (!map_name) {
        return Status::Of(Failed::NoValidMapName, patchFile);
    }
    FolderItem map = mapsFolder.Child(*map_name);
    if (!map.Exists()) {
        return Status::Of(Failed::MissingMap, map);
    }
    return OpenPackage{std::move(*stream), *header, map};
}

// The files one call writes. Each is locked before anything is written and stays locked
// to the call's end, so that another program that locks them too never writes one at the
// same time, and a file found locked leaves the others unwritten. Two names of one file
// (the map "ui" and ui.map) share one entry, so the call never finds a file locked by
// itself.
class Targets {
public:
    Status lock(const FolderItem& file) {
        Target* target = nullptr;
        return lock(file, target);
    }

    // Locks `file` and opens it for writing records into it in place; `in_place` is set
    // when that succeeds.
    Status open_in_place(const FolderItem& file, InPlaceFile*& in_place) {
        Target* target = nullptr;
        if (Status locked = lock(file, target); !locked) {
            return locked;
        }
        if (!target->in_place) {
            platform::IoResult opened = platform::IoResult::Done();
            target->in_place = InPlaceFile::Open(file, &opened);
            if (!target->in_place) {
                return Status::Of(Failed::Open, file, opened);
            }
            // Opened by name a second time: the name may lead elsewhere by now.
            if (!target->lock->IsFile(target->in_place->Status())) {
                return Status::Of(Failed::Swapped, file);
            }
        }
        in_place = target->in_place.get();
        return Status::Done();
    }

    // Whether `a` and `b` name one of the locked files.
    bool same_file(const FolderItem& a, const FolderItem& b) {
        Target* first = nullptr;
        Target* second = nullptr;
        return lock(a, first).ok() && lock(b, second).ok() && first == second;
    }

    // The lock on `file`, which must be locked.
    const FileLock& lock_of(const FolderItem& file) {
        Target* target = nullptr;
        static_cast<void>(lock(file, target));
        return *target->lock;
    }

    // Whether every file still stands under the name it was locked by: another program
    // that locks nothing may have renamed another file over one meanwhile, whose writes
    // would then go into a file that no name leads to, and whose rename would replace a
    // file that was never looked at.
    Status still_named() const {
        for (const auto& target : targets_) {
            if (!target->lock->StillNamedBy(target->file)) {
                return Status::Of(Failed::Swapped, target->file);
            }
        }
        return Status::Done();
    }

    // Puts what was written into the files opened in place on disk; fails on the first
    // file whose writes could not all be put there.
    Status sync_in_place() {
        for (const auto& target : targets_) {
            if (target->in_place) {
                if (Status synced =
                        Status::Of(Failed::WriteInto, target->file, target->in_place->Sync());
                    !synced) {
                    return synced;
                }
            }
        }
        return Status::Done();
    }

    // Closes the files opened in place, keeping the locks; fails on the first file that
    // could not be closed cleanly, whose last writes may then be lost.
    Status close_in_place() {
        Status closed = Status::Done();
        for (const auto& target : targets_) {
            if (target->in_place) {
                Status own = Status::Of(Failed::WriteInto, target->file, target->in_place->Close());
                if (closed) {
                    closed = own;
                }
            }
        }
        return closed;
    }

    void release() { targets_.clear(); }

private:
    struct Target {
        FolderItem file;
        std::unique_ptr<FileLock> lock;
        std::unique_ptr<InPlaceFile> in_place;
    };

    Status lock(const FolderItem& file, Target*& target) {
        platform::IoResult opened = platform::IoResult::Done();
        auto lock = FileLock::Open(file, &opened);
        if (!lock) {
            return Status::Of(Failed::Open, file, opened);
        }
        for (const auto& held : targets_) {
            if (held->lock->IsSameFile(*lock)) {
                target = held.get();
                return Status::Done();
            }
        }
        if (!lock->Lock()) {
            return Status::Of(Failed::Busy, file);
        }
        targets_.push_back(std::make_unique<Target>(Target{file, std::move(lock), nullptr}));
        target = targets_.back().get();
        return Status::Done();
    }

    std::vector<std::unique_ptr<Target>> targets_;
};

// A section of change records of the package and the file it is written into.
struct SectionTarget {
    PackageSection section;
    FolderItem file;
    InPlaceFile* target;
};

// What a call came to: its result, and what it shows once the caller has heard of it.
struct Report {
    bool result;
    std::vector<std::string> alerts;
    const char* message = nullptr;
};

// One install or uninstall, all or nothing. It opens and locks every file it will write,
// and for a "Replace" package the backups folder, before it looks at a backup or writes
// anything. A "Replace" install then writes the new map beside the old one and puts it on
// disk, backs the old one up, writes the auxiliary sections and renames the new map over
// the old one last; an uninstall writes the auxiliary sections and puts the backup back
// last. A failure anywhere takes back all that was written, last first.
class Call {
public:
    Call(const FolderItem& patchFile, OpenPackage package, Direction direction)
        : patch_file_(patchFile), package_(std::move(package)), direction_(direction) {}

    // Checks and locks what the call needs; fails when it must not start.
    Status prepare(const FolderItem& mapsFolder) {
        if (replaces() && installing() && !main_section().lies_within(package_.stream->Length())) {
            // A cut "Replace" section would leave only part of the map.
            return Status::Of(Failed::Damaged, patch_file_);
        }
        std::optional<SectionTarget> main;
        if (Status prepared = prepare_main(main); !prepared) {
            return prepared;
        }
        if (Status prepared = prepare_auxiliary(mapsFolder); !prepared) {
            return prepared;
        }
        if (main) {
            sections_.push_back(*main);
        }
        if (Status named = targets_.still_named(); !named) {
            return named;
        }
        return replaces() ? prepare_backup() : Status::Done();
    }

    // Writes everything and reports: the result that apply and unapply give. `done` is the
    // message for a call that wrote every section.
    Report run(const char* done) {
        if (Status written = write(); !written) {
            bool taken_back = take_back();
            release();
            return failed(written, taken_back);
        }
        if (Status closed = targets_.close_in_place(); !closed) {
            release();
            return failed(closed, false);
        }
        release();
        Report report{true, {}};
        if (!backup_kept_) {
            report.alerts.push_back(AlertText(backup_kept_));
        }
        if (!stopped_) {
            report.alerts.push_back(AlertText(stopped_));
        } else {
            report.message = done;
        }
        return report;
    }

private:
    bool installing() const { return direction_ == Direction::Install; }
    bool replaces() const { return package_.header.patch_type == 1; }
    PackageSection main_section() const { return package_.header.section(ChangedFile::Map); }

    Status prepare_main(std::optional<SectionTarget>& main) {
        const FolderItem& map = package_.map;
        switch (package_.header.patch_type) {
            case 0: {
                InPlaceFile* target = nullptr;
                Status opened = targets_.open_in_place(map, target);
                if (opened) {
                    main = SectionTarget{main_section(), map, target};
                }
                return opened;
            }
            case 1:
                return targets_.lock(map);
            default:
                // A patch type this program does not know leaves the map alone.
                return Status::Done();
        }
    }

    // The auxiliary sections in the order bitmaps, sounds, ui. A file that is missing or
    // cannot be opened stops the sections from it on; its alert comes once the sections
    // before it are written.
    Status prepare_auxiliary(const FolderItem& mapsFolder) {
        for (ChangedFile auxiliary : AuxiliaryFiles) {
            PackageSection section = package_.header.section(auxiliary);
            if (!section.present()) {
                continue;
            }
            FolderItem file = mapsFolder.Child(NameOf(auxiliary));
            if (!file.Exists()) {
                stopped_ = Status::Of(installing() ? Failed::MissingAuxiliaryInstalling
                                                   : Failed::MissingAuxiliaryUninstalling,
                                      file);
                return Status::Done();
            }
            // The map "ui" of a "Replace" package is ui.map itself. Installing writes the
            // section into the new map before it takes the map's name, as the section comes
            // after the map; uninstalling puts back the whole file as it was, whose words
            // the section would only write again.
            if (replaces() && targets_.same_file(file, package_.map)) {
                on_top_ = section;
                continue;
            }
            InPlaceFile* target = nullptr;
            Status opened = targets_.open_in_place(file, target);
            if (!opened && (opened.what() == Failed::Busy || opened.what() == Failed::Swapped)) {
                return opened;
            }
            if (!opened) {
                stopped_ = opened;
                return Status::Done();
            }
            sections_.push_back({section, file, target});
        }
        return Status::Done();
    }

    // Locks the backups folder, then looks at what stands there for the map. What an
    // earlier call of this map that was cut short left is taken up: a backup beside a map
    // that still holds its bytes goes, and a backup beside a map that holds the package's
    // bytes is an install that only its report lacked.
    Status prepare_backup() {
        Made<std::unique_ptr<FileLock>> backups = LockBackups(package_.map);
        if (!backups) {
            return backups.status();
        }
        backups_lock_ = std::move(*backups);
        const FolderItem& map = package_.map;
        std::string recorded;
        const Standing standing = StandingBackup(map, recorded);
        if (standing == Standing::NoFile) {
            return Status::Of(Failed::BackupNoSeparateCopy, BackupOf(map));
        }
        if (standing == Standing::Nothing) {
            RemoveStaleRecord(map);
        }
        return installing() ? may_back_up(standing) : may_restore(standing, recorded);
    }

    Status may_back_up(Standing standing) {
        const FolderItem& map = package_.map;
        if (standing == Standing::Nothing) {
            return Status::Done();
        }
        // Replacing another map's backup, or one whose map is unknown, would lose the
        // original it keeps; keeping it would give this map another map's original.
        const Status stands = Status::Of(Failed::BackupStands, BackupOf(map));
        if (standing != Standing::Ours) {
            return stands;
        }
        Made<bool> finished = holds_replacement();
        if (!finished) {
            return finished.status();
        }
        if (*finished) {
            finished_ = true;
            return Status::Done();
        }
        Made<bool> unchanged = HoldSameBytes(map, BackupOf(map));
        if (!unchanged) {
            return unchanged.status();
        }
        return *unchanged ? RemoveBackup(map) : stands;
    }

    Status may_restore(Standing standing, const std::string& recorded) {
        const FolderItem& map = package_.map;
        switch (standing) {
            case Standing::Nothing: {
                // Without a backup, a map that no longer holds the package's bytes was put
                // back by an uninstall that its report lacked.
                Made<bool> installed = holds_replacement();
                if (!installed) {
                    return installed.status();
                }
                if (*installed) {
                    return Status::Of(Failed::MissingBackup);
                }
                restored_already_ = true;
                return Status::Done();
            }
            case Standing::Other:
                return Status::Of(Failed::BackupOfAnotherMap, BackupOf(map), recorded);
            default:
                return targets_.lock(BackupOf(map));
        }
    }

    Made<bool> holds_replacement() {
        return HoldsReplacement(package_.map, *package_.stream, patch_file_, main_section(),
                                on_top_);
    }

    Status write() {
        const FolderItem& map = package_.map;
        if (replaces() && installing() && !finished_) {
            if (Status replaced = prepare_replacement(); !replaced) {
                return replaced;
            }
        }
        BinaryStream& package = *package_.stream;
        for (const SectionTarget& s : sections_) {
            writers_.push_back(
                std::make_unique<RecordWriter>(*s.target, s.file, package, patch_file_, s.section,
                                               installing() ? RecordValue::New : RecordValue::Old));
            if (Status written = writers_.back()->Write(); !written) {
                return written;
            }
        }
        if (!replaces() || finished_ || restored_already_) {
            return targets_.still_named();
        }
        // The last step takes a name away, the map's or the backup's, so what the other
        // sections wrote goes to disk first: either state then stands whole.
        if (Status synced = targets_.sync_in_place(); !synced) {
            return synced;
        }
        if (Status named = targets_.still_named(); !named) {
            return named;
        }
        if (installing()) {
            return Status::Of(Failed::Write, map, replacement_->Commit());
        }
        Restored restored = RestoreBackup(map);
        backup_kept_ = restored.backup_kept;
        return restored.status;
    }

    // The new map is on disk under its temporary name before the backup is made, so that
    // a backup stands beside an unchanged map for no longer than the sections take. The
    // backup comes before the sections: a call that cannot take them back (a full disk)
    // counts as installed, and the uninstall that puts them right needs the backup.
    Status prepare_replacement() {
        const FolderItem& map = package_.map;
        Made<std::unique_ptr<platform::AtomicFile>> replacement =
            WriteReplacement(*package_.stream, patch_file_, main_section(), on_top_, map);
        if (!replacement) {
            return replacement.status();
        }
        replacement_ = std::move(*replacement);
        if (Status backed_up = BackUp(map, targets_.lock_of(map)); !backed_up) {
            return backed_up;
        }
        backed_up_ = true;
        return Status::Done();
    }

    // Takes back every write of the call, the last first; false when not all could be.
    bool take_back() {
        bool all_back = true;
        for (auto writer = writers_.rbegin(); writer != writers_.rend(); ++writer) {
            all_back = (*writer)->TakeBack() && all_back;
        }
        // While anything stays changed the entry counts as installed, and uninstalling it
        // needs the backup.
        if (backed_up_ && all_back) {
            all_back = RemoveBackup(package_.map).ok();
        }
        return all_back;
    }

    // The locks go, and the new map that was not renamed, before the caller hears of it.
    void release() {
        targets_.release();
        backups_lock_.reset();
        replacement_.reset();
    }

    // The report of a failed call: its one alert, and whether the entry now counts as
    // installed (apply) or uninstalled (unapply).
    Report failed(const Status& failure, bool taken_back) {
        if (taken_back) {
            return {false, {AlertText(failure)}};
        }
        return {installing(), {PartlyPatchedText(failure, installing())}};
    }

    const FolderItem& patch_file_;
    OpenPackage package_;
    Direction direction_;
    Targets targets_;
    std::unique_ptr<FileLock> backups_lock_;
    std::vector<SectionTarget> sections_;  // in the order they are written
    // The section of a "Replace" package for the map itself (the map "ui"): no file of its
    // own is written for it.
    PackageSection on_top_;
    // An auxiliary file that stopped the rest: its alert takes the place of the message.
    Status stopped_ = Status::Done();
    // A backup that a copy put back and that could not be removed.
    Status backup_kept_ = Status::Done();
    std::vector<std::unique_ptr<RecordWriter>> writers_;
    std::unique_ptr<platform::AtomicFile> replacement_;
    bool backed_up_ = false;
    // An earlier install of this package replaced the map: only the sections are written.
    bool finished_ = false;
    // An earlier uninstall of this package put the map back, or the map was put back by
    // hand: only the sections are written, which is harmless where they were already.
    bool restored_already_ = false;
};

Report perform(const FolderItem& patchFile, const FolderItem& mapsFolder, Direction direction,
               const char* done) {
    Made<OpenPackage> package = open_package(patchFile, mapsFolder);
    if (!package) {
        return {false, {AlertText(package.status())}};
    }
    Call call(patchFile, std::move(*package), direction);
    if (Status prepared = call.prepare(mapsFolder); !prepared) {
        return {false, {AlertText(prepared)}};
    }
    return call.run(done);
}

// Tells the caller first, then shows what the call has to show.
bool settle(const Report& report, const Settled& settled) {
    if (settled) {
        settled(report.result);
    }
    for (const std::string& alert : report.alerts) {
        errorbox(alert);
    }
    if (report.message != nullptr) {
        platform::MsgBox(report.message);
    }
    return report.result;
}

}  // namespace

bool apply(const FolderItem& patchFile, const FolderItem& mapsFolder, const Settled& settled) {
    return settle(
        perform(patchFile, mapsFolder, Direction::Install, "Patch installed successfully"),
        settled);
}

bool unapply(const FolderItem& patchFile, const FolderItem& mapsFolder, bool showDone,
             const Settled& settled) {
    return settle(perform(patchFile, mapsFolder, Direction::Uninstall,
                          showDone ? "Patch uninstalled successfully" : nullptr),
                  settled);
}

Made<std::vector<std::int32_t>> return_offsets(const FolderItem& patchFile, ChangedFile kind) {
    Made<std::unique_ptr<BinaryStream>> package = OpenForReading(patchFile);
    if (!package) {
        return std::vector<std::int32_t>{};
    }
    Made<PackageHeader> header = read_header(**package, patchFile);
    if (!header) {
        return header.status();
    }
    if (kind == ChangedFile::Map && header->patch_type != 0) {
        return std::vector<std::int32_t>{};
    }
    return RecordOffsets(**package, patchFile, header->section(kind));
}

}  // namespace Patch
