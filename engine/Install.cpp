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

// What the alert of a failed call adds when the writes could not all be taken back. Both
// operations are safe to repeat on such files, and the entry counts as installed either
// way, so that "Uninstall" is offered.
const char* const PartlyInstalled =
    ". The files could not all be changed back either, so they are now partly patched. The "
    "patch counts as installed: uninstall it once the disk has room to put them right.";
const char* const PartlyUninstalled =
    ". The files could not all be changed back either, so they are now partly patched. The "
    "patch still counts as installed: uninstall it again once the disk has room to put them "
    "right.";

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

enum class Access { Granted, Busy, CannotOpen };

std::string access_error(Access access, const FolderItem& file) {
    return (access == Access::Busy ? "The file is being changed by another program: "
                                   : "Could not open the file: ") +
           file.AbsolutePath();
}

// The files one call writes. Each is locked before anything is written and stays locked
// to the call's end, so that another program that locks them too never writes one at the
// same time, and a file found locked leaves the others unwritten. Two names of one file
// (the map "ui" and ui.map) share one entry, so the call never finds a file locked by
// itself.
class Targets {
public:
    Access lock(const FolderItem& file) {
        Target* target = nullptr;
        return lock(file, target);
    }

    // Locks `file` and opens it for writing records into it in place; `in_place` is set
    // when access is granted.
    Access open_in_place(const FolderItem& file, InPlaceFile*& in_place) {
        Target* target = nullptr;
        Access access = lock(file, target);
        if (access != Access::Granted) {
            return access;
        }
        if (!target->in_place) {
            target->in_place = InPlaceFile::Open(file);
            if (!target->in_place) {
                return Access::CannotOpen;
            }
        }
        in_place = target->in_place.get();
        return Access::Granted;
    }

    // Whether `file`, under whatever name, is one of the files opened in place.
    bool is_in_place(const FolderItem& file) {
        Target* target = nullptr;
        return lock(file, target) == Access::Granted && target->in_place;
    }

    // Puts what was written into the files opened in place on disk; the first file whose
    // writes could not all be put there.
    std::optional<FolderItem> sync_in_place() {
        for (const auto& target : targets_) {
            if (target->in_place && !target->in_place->Sync()) {
                return target->file;
            }
        }
        return std::nullopt;
    }

    // Closes the files opened in place, keeping the locks; the first file that could not
    // be closed cleanly, whose last writes may then be lost.
    std::optional<FolderItem> close_in_place() {
        std::optional<FolderItem> failed;
        for (const auto& target : targets_) {
            if (target->in_place && !target->in_place->Close() && !failed) {
                failed = target->file;
            }
        }
        return failed;
    }

    void release() { targets_.clear(); }

private:
    struct Target {
        FolderItem file;
        std::unique_ptr<FileLock> lock;
        std::unique_ptr<InPlaceFile> in_place;
    };

    Access lock(const FolderItem& file, Target*& target) {
        auto lock = FileLock::Open(file);
        if (!lock) {
            return Access::CannotOpen;
        }
        for (const auto& held : targets_) {
            if (held->lock->IsSameFile(*lock)) {
                target = held.get();
                return Access::Granted;
            }
        }
        if (!lock->Lock()) {
            return Access::Busy;
        }
        targets_.push_back(std::make_unique<Target>(Target{file, std::move(lock), nullptr}));
        target = targets_.back().get();
        return Access::Granted;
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

    // Checks and locks what the call needs; false after the alert when it must not start.
    bool prepare(const FolderItem& mapsFolder) {
        std::optional<RecordSection> main;
        if (!prepare_main(main) || !prepare_auxiliary(mapsFolder)) {
            return false;
        }
        if (main) {
            sections_.push_back(*main);
        }
        return true;
    }

    // Writes everything and reports; the result that apply and unapply give. `done` is the
    // message for a call that wrote every section.
    bool run(const char* done) {
        if (StepError error = write()) {
            bool taken_back = take_back();
            targets_.release();
            return failed(*error, taken_back);
        }
        if (auto unclosed = targets_.close_in_place()) {
            targets_.release();
            return failed("Could not write into the file: " + unclosed->AbsolutePath(), false);
        }
        targets_.release();
        if (stopped_) {
            errorbox(*stopped_);
        } else if (done != nullptr) {
            platform::MsgBox(done);
        }
        return true;
    }

private:
    bool replaces() const { return package_.header.patch_type == 1; }
    PackageSection main_section() const { return package_.header.section(ChangedFile::Map); }

    bool lock(const FolderItem& file) {
        Access access = targets_.lock(file);
        if (access != Access::Granted) {
            errorbox(access_error(access, file));
        }
        return access == Access::Granted;
    }

    bool prepare_main(std::optional<RecordSection>& main) {
        const FolderItem& map = package_.map;
        switch (package_.header.patch_type) {
            case 0: {
                InPlaceFile* target = nullptr;
                Access access = targets_.open_in_place(map, target);
                if (access != Access::Granted) {
                    errorbox(access_error(access, map));
                    return false;
                }
                main = RecordSection{main_section(), map, target};
                return true;
            }
            case 1:
                if (direction_ == Direction::Install) {
                    return may_replace() && lock(map);
                }
                return MayRestore(map) && lock(map) && lock(BackupOf(map));
            default:
                return true;  // a patch type this program does not know leaves the map alone
        }
    }

    // A cut "Replace" section would leave only part of the map.
    bool may_replace() {
        if (!main_section().lies_within(package_.stream->Length())) {
            errorbox("The patch package is damaged or cut short: " + patch_file_.AbsolutePath());
            return false;
        }
        return MayBackUp(package_.map);
    }

    // The auxiliary sections in the order bitmaps, sounds, ui. A file that is missing or
    // cannot be opened stops the sections from it on; its alert comes once the sections
    // before it are written.
    bool prepare_auxiliary(const FolderItem& mapsFolder) {
        for (ChangedFile auxiliary : AuxiliaryFiles) {
            PackageSection section = package_.header.section(auxiliary);
            if (!section.present()) {
                continue;
            }
            std::string name = NameOf(auxiliary);
            FolderItem file = mapsFolder.Child(name);
            if (!file.Exists()) {
                const char* done = direction_ == Direction::Install ? "applied" : "unapplied";
                stopped_ = "Could not find " + name + ", main patch has been successfully " + done;
                return true;
            }
            InPlaceFile* target = nullptr;
            Access access = targets_.open_in_place(file, target);
            if (access == Access::Busy) {
                errorbox(access_error(access, file));
                return false;
            }
            if (access == Access::CannotOpen) {
                stopped_ = access_error(access, file);
                return true;
            }
            sections_.push_back({section, file, target});
        }
        return true;
    }

    StepError write() {
        BinaryStream& package = *package_.stream;
        const FolderItem& map = package_.map;
        bool installing = direction_ == Direction::Install;
        if (replaces() && installing) {
            if (StepError error = BackUp(map, targets_.is_in_place(map))) {
                return error;
            }
            backed_up_ = true;
            if (Access access = targets_.lock(BackupOf(map)); access != Access::Granted) {
                return access_error(access, BackupOf(map));
            }
        }
        for (const RecordSection& s : sections_) {
            writers_.push_back(std::make_unique<RecordWriter>(*s.target));
            if (!writers_.back()->Write(package, s.section,
                                        installing ? RecordValue::New : RecordValue::Old)) {
                return "Could not write into the file: " + s.file.AbsolutePath();
            }
        }
        if (!replaces()) {
            return std::nullopt;
        }
        if (installing) {
            return WriteReplacement(package, main_section(), map);
        }
        // Putting the backup back takes its name away, so what the other sections wrote
        // goes to disk first: a file that fails to take it still finds the backup there
        // for the next try.
        if (auto unsynced = targets_.sync_in_place()) {
            return "Could not write into the file: " + unsynced->AbsolutePath();
        }
        return RestoreBackup(map);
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
    bool failed(const std::string& error, bool taken_back) {
        bool installing = direction_ == Direction::Install;
        if (taken_back) {
            errorbox(error);
            return false;
        }
        errorbox(error + (installing ? PartlyInstalled : PartlyUninstalled));
        return installing;
    }

    const FolderItem& patch_file_;
    OpenPackage package_;
    Direction direction_;
    Targets targets_;
    std::vector<RecordSection> sections_;  // in the order they are written
    std::optional<std::string> stopped_;   // the alert of an auxiliary file that stopped the rest
    std::vector<std::unique_ptr<RecordWriter>> writers_;
    bool backed_up_ = false;
};

bool perform(const FolderItem& patchFile, const FolderItem& mapsFolder, Direction direction,
             const char* done) {
    auto package = open_package(patchFile, mapsFolder);
    if (!package) {
        return false;
    }
    Call call(patchFile, std::move(*package), direction);
    return call.prepare(mapsFolder) && call.run(done);
}

}  // namespace

bool apply(const FolderItem& patchFile, const FolderItem& mapsFolder) {
    return perform(patchFile, mapsFolder, Direction::Install, "Patch installed successfully");
}

bool unapply(const FolderItem& patchFile, const FolderItem& mapsFolder, bool showDone) {
    return perform(patchFile, mapsFolder, Direction::Uninstall,
                   showDone ? "Patch uninstalled successfully" : nullptr);
}

std::vector<std::int32_t> return_offsets(const FolderItem& patchFile, ChangedFile kind) {
    auto package = open_package_stream(patchFile);
    if (!package) {
        return {};
    }
    PackageHeader header = ReadPackageHeader(*package);
    if (kind == ChangedFile::Map && header.patch_type != 0) {
        return {};
    }
    return RecordOffsets(*package, header.section(kind));
}

}  // namespace Patch
