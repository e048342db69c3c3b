/*
 * Turns a failed Status into the text of an alert. first_line picks the sentence for the kind of
 * failure and fills in the file's path, its name or the detail; WithReason adds the system's
 * reason when there is an error number; AlertText joins the two. PartlyPatchedText builds on
 * AlertText for the case where files stay half changed.
 */
#include "engine/Status.h"

#include <system_error>

#include "platform/files/TextOutputStream.h"

namespace {

using Failed = Status::Failed;

// A failure may carry no file, as with NoMaps; the empty string then stands in, so first_line can
// fetch the path before it knows the kind.
std::string path_of(const Status& failure) {
    return failure.file() ? failure.file()->AbsolutePath() : std::string();
}

std::string name_of(const Status& failure) {
    return failure.file() ? failure.file()->Name() : std::string();
}

// `failure` must be a real failure: what() dereferences an empty optional when the status is done.
// The texts that use detail() also rely on the step having set it, since an unset detail leaves a
// gap in the sentence.
std::string first_line(const Status& failure) {
    const std::string path = path_of(failure);
    // There is no default case, so a compiler that checks enum switches can point out a new Failed
    // value without a text. Such a value would otherwise fall through to the bare path at the end.
    switch (failure.what()) {
        case Failed::Open:
            return "Could not open the file: " + path;
        case Failed::Read:
            return "Could not read the file: " + path;
        case Failed::WriteInto:
            return "Could not write into the file: " + path;
        case Failed::Write:
            return "Could not write the file: " + path;
        case Failed::Create:
            return "Could not create the file: " + path;
        case Failed::Busy:
            return "The file is being changed by another program: " + path;
        case Failed::Swapped:
            return "Another program put a different file in the place of the file: " + path;
        case Failed::BackUp:
            return "Could not back up the map into the backups folder: " + path;
        case Failed::Restore:
            return "Could not restore the backup into the maps folder: " + path;
        case Failed::DeleteBackup:
            return "Could not delete the backup: " + path;
        case Failed::WriteLibrary:
            return "Could not write the library file: " + path;
        case Failed::CreateLibrary:
            return "Could not create the library file: " + path;
        case Failed::MissingMap:
            return "Could not find the file: " + name_of(failure);
        // This text and the next report a partial success: the sections before the missing file
        // stay written, and the alert takes the place of the success message.
        case Failed::MissingAuxiliaryInstalling:
            return "Could not find " + name_of(failure) +
                   ", main patch has been successfully applied";
        case Failed::MissingAuxiliaryUninstalling:
            return "Could not find " + name_of(failure) +
                   ", main patch has been successfully unapplied";
        case Failed::NoValidMapName:
            return "The patch package names no valid map file: " + path;
        case Failed::Damaged:
            return "The patch package is damaged or cut short: " + path;
        case Failed::MissingBackup:
            return "Could not find a backup version of the modded map";
        case Failed::MissingBackupsFolder:
            return "Could not find the backups folder: " + path;
        case Failed::BackupsFolderIsMapsFolder:
            return "The maps folder is the backups folder: " + path;
        case Failed::BackupNoSeparateCopy:
            return "The backup is not a separate copy of the map: " + path;
        // One file supplies both the map's name and the backup's path, so the status must carry
        // the backup, and the backup must bear the map's name.
        case Failed::BackupStands:
            return "A \"Replace\" package for " + name_of(failure) +
                   " is already installed from another maps folder, or earlier from this one, "
                   "and must be uninstalled first. Its backup: " +
                   path;
        // Two maps are involved here: the file is the backup, and the detail is the map that it
        // was made of.
        case Failed::BackupOfAnotherMap:
            return "The backup of " + name_of(failure) + " was made of another map, " +
                   failure.detail() + ", and stays for it. The backup: " + path;
        case Failed::NoMaps:
            return "You need to have a modded map and an original version of that map to create "
                   "a patch";
        case Failed::OverAnInput:
            return "The package cannot be saved over one of the files it is made from: " + path;
        case Failed::NotChosen:
            return "No file was chosen for the " + failure.detail();
        case Failed::InputTooLarge:
            return "The file is too large for a patch (more than 2 GiB): " + path;
        // The sections share the Int32 range with the 80-byte header, so they may hold
        // 2,147,483,567 bytes together, slightly less than 2 GiB.
        case Failed::PackageTooLarge:
            return "The patch is too large for a package (more than 2 GiB): " + path;
        case Failed::NoMapName:
            return "Could not find internal map name";
        case Failed::NoLibraryFile:
            return "Could not write the library: it has no library file";
        case Failed::NoXmlText:
            return "Could not write the library file: " + path + " (it cannot hold the name " +
                   failure.detail() + ", which is no UTF-8 text or holds a control character)";
    }
    return path;
}

}  // namespace

std::string WithReason(const std::string& first_line, int error) {
    // Error 0 means that no system call failed or that it gave no number, as after a short read,
    // so a reason line would mislead. With error 2, a failed open reads "Could not open the file:
    // ..." and below it "No such file or directory".
    if (error == 0) {
        return first_line;
    }
    // The system's own text (strerror's), without strerror's shared buffer: creation
    // runs on a thread of its own.
    return first_line + platform::EndOfLine + std::generic_category().message(error);
}

// Refusals made through the Status::Of overload that takes a detail have error 0, so they come out
// as a single line.
std::string AlertText(const Status& failure) {
    return WithReason(first_line(failure), failure.error());
}

// Both operations are safe to repeat on such files, and the entry counts as installed
// either way, so that "Uninstall" is offered.
std::string PartlyPatchedText(const Status& failure, bool installing) {
    // Follows AlertText's one or two lines with one more. `installing` must match the operation:
    // after an install the user is told to uninstall, after a failed uninstall to uninstall again,
    // in step with apply giving true and unapply false.
    return AlertText(failure) + platform::EndOfLine +
           "The files could not all be changed back either, so they are now partly patched. " +
           (installing ? "The patch counts as installed: uninstall it once the disk has room to "
                         "put them right."
                       : "The patch still counts as installed: uninstall it again once the disk "
                         "has room to put them right.");
}
