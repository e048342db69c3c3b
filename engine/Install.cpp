#include <memory>
#include <vector>

#include "engine/ChangeRecords.h"
#include "engine/MapBackup.h"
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

std::unique_ptr<BinaryStream> open_package_stream(const FolderItem& patchFile,
                                                  platform::IoResult& why) {
    auto stream = BinaryStream::Open(patchFile, false, &why);
    if (stream) {
        stream->LittleEndian = true;
    }
    return stream;
}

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
    platform::IoResult opened = platform::IoResult::Done();
    auto stream = open_package_stream(patchFile, opened);
    if (!stream) {
        return Status::Of(Failed::Open, patchFile, opened);
    }
    Made<PackageHeader> header = read_header(*stream, patchFile);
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
    return OpenPackage{std::move(stream), *header, map};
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
        }
        in_place = target->in_place.get();
        return Status::Done();
    }

    // Whether `file`, under whatever name, is one of the files opened in place.
    bool is_in_place(const FolderItem& file) {
        Target* target = nullptr;
        return lock(file, target).ok() && target->in_place;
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

// A section of records and the file it is written into.
struct RecordSection {
    PackageSection section;
    FolderItem file;
    InPlaceFile* target;
};

// One install or uninstall, all or nothing. It opens and locks every file it will write
// before the first write. Then a "Replace" install backs the map up; the auxiliary
// sections follow, and the main section comes last, so that the one rename of a
// "Replace" map is the last step. A failure anywhere takes back all that was written,
// last first.
class Call {
public:
    Call(const FolderItem& patchFile, OpenPackage package, Direction direction)
        : patch_file_(patchFile), package_(std::move(package)), direction_(direction) {}

    // Checks and locks what the call needs; fails when it must not start.
    Status prepare(const FolderItem& mapsFolder) {
        std::optional<RecordSection> main;
        if (Status prepared = prepare_main(main); !prepared) {
            return prepared;
        }
        if (Status prepared = prepare_auxiliary(mapsFolder); !prepared) {
            return prepared;
        }
        if (main) {
            sections_.push_back(*main);
        }
        return Status::Done();
    }

    // Writes everything and reports; the result that apply and unapply give. `done` is the
    // message for a call that wrote every section.
    bool run(const char* done) {
        if (Status written = write(); !written) {
            bool taken_back = take_back();
            targets_.release();
            return failed(written, taken_back);
        }
        if (Status closed = targets_.close_in_place(); !closed) {
            targets_.release();
            return failed(closed, false);
        }
        targets_.release();
        if (!backup_kept_) {
            errorbox(AlertText(backup_kept_));
        }
        if (!stopped_) {
            errorbox(AlertText(stopped_));
        } else if (done != nullptr) {
            platform::MsgBox(done);
        }
        return true;
    }

private:
    bool installing() const { return direction_ == Direction::Install; }
    bool replaces() const { return package_.header.patch_type == 1; }
    PackageSection main_section() const { return package_.header.section(ChangedFile::Map); }

    Status prepare_main(std::optional<RecordSection>& main) {
        const FolderItem& map = package_.map;
        switch (package_.header.patch_type) {
            case 0: {
                InPlaceFile* target = nullptr;
                Status opened = targets_.open_in_place(map, target);
                if (opened) {
                    main = RecordSection{main_section(), map, target};
                }
                return opened;
            }
            case 1:
                return installing() ? prepare_replacing(map) : prepare_restoring(map);
            default:
                // A patch type this program does not know leaves the map alone.
                return Status::Done();
        }
    }

    Status prepare_replacing(const FolderItem& map) {
        Status may = may_replace();
        return may ? targets_.lock(map) : may;
    }

    Status prepare_restoring(const FolderItem& map) {
        Status may = MayRestore(map);
        if (may) {
            may = targets_.lock(map);
        }
        return may ? targets_.lock(BackupOf(map)) : may;
    }

    // A cut "Replace" section would leave only part of the map.
    Status may_replace() {
        if (!main_section().lies_within(package_.stream->Length())) {
            return Status::Of(Failed::Damaged, patch_file_);
        }
        return MayBackUp(package_.map);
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
            InPlaceFile* target = nullptr;
            Status opened = targets_.open_in_place(file, target);
            if (!opened && opened.what() == Failed::Busy) {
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

    Status write() {
        BinaryStream& package = *package_.stream;
        const FolderItem& map = package_.map;
        if (replaces() && installing()) {
            if (Status backed_up = BackUp(map, targets_.is_in_place(map)); !backed_up) {
                return backed_up;
            }
            backed_up_ = true;
            if (Status locked = targets_.lock(BackupOf(map)); !locked) {
                return locked;
            }
        }
        for (const RecordSection& s : sections_) {
            writers_.push_back(std::make_unique<RecordWriter>(*s.target, s.file));
            if (Status written =
                    writers_.back()->Write(package, patch_file_, s.section,
                                           installing() ? RecordValue::New : RecordValue::Old);
                !written) {
                return written;
            }
        }
        if (!replaces()) {
            return Status::Done();
        }
        if (installing()) {
            return WriteReplacement(package, patch_file_, main_section(), map);
        }
        // Putting the backup back takes its name away, so what the other sections wrote
        // goes to disk first: a file that fails to take it still finds the backup there
        // for the next try.
        if (Status synced = targets_.sync_in_place(); !synced) {
            return synced;
        }
        Restored restored = RestoreBackup(map);
        backup_kept_ = restored.backup_kept;
        return restored.status;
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
            all_back = BackupOf(package_.map).Delete().ok();
        }
        return all_back;
    }

    // Shows the one alert of a failed call and gives its result: whether the entry now
    // counts as installed (apply) or uninstalled (unapply).
    bool failed(const Status& failure, bool taken_back) {
        if (taken_back) {
            errorbox(AlertText(failure));
            return false;
        }
        errorbox(PartlyPatchedText(failure, installing()));
        return installing();
    }

    const FolderItem& patch_file_;
    OpenPackage package_;
    Direction direction_;
    Targets targets_;
    std::vector<RecordSection> sections_;  // in the order they are written
    // An auxiliary file that stopped the rest: its alert takes the place of the message.
    Status stopped_ = Status::Done();
    // A backup that a copy put back and that could not be removed.
    Status backup_kept_ = Status::Done();
    std::vector<std::unique_ptr<RecordWriter>> writers_;
    bool backed_up_ = false;
};

bool perform(const FolderItem& patchFile, const FolderItem& mapsFolder, Direction direction,
             const char* done) {
    Made<OpenPackage> package = open_package(patchFile, mapsFolder);
    if (!package) {
        errorbox(AlertText(package.status()));
        return false;
    }
    Call call(patchFile, std::move(*package), direction);
    if (Status prepared = call.prepare(mapsFolder); !prepared) {
        errorbox(AlertText(prepared));
        return false;
    }
    return call.run(done);
}

}  // namespace

bool apply(const FolderItem& patchFile, const FolderItem& mapsFolder) {
    return perform(patchFile, mapsFolder, Direction::Install, "Patch installed successfully");
}

bool unapply(const FolderItem& patchFile, const FolderItem& mapsFolder, bool showDone) {
    return perform(patchFile, mapsFolder, Direction::Uninstall,
                   showDone ? "Patch uninstalled successfully" : nullptr);
}

Made<std::vector<std::int32_t>> return_offsets(const FolderItem& patchFile, ChangedFile kind) {
    platform::IoResult opened = platform::IoResult::Done();
    auto package = open_package_stream(patchFile, opened);
    if (!package) {
        return std::vector<std::int32_t>{};
    }
    Made<PackageHeader> header = read_header(*package, patchFile);
    if (!header) {
        return header.status();
    }
    if (kind == ChangedFile::Map && header->patch_type != 0) {
        return std::vector<std::int32_t>{};
    }
    return RecordOffsets(*package, patchFile, header->section(kind));
}

}  // namespace Patch
