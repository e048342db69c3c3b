#include "app/ConflictChecks.h"

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/MasterList.h"
#include "engine/Patch.h"
#include "platform/dialogs/MessageDialog.h"
#include "platform/files/TextOutputStream.h"
#include "platform/threads/RunOnThreads.h"

namespace quarvelt {

namespace {

using platform::FolderItem;

struct CheckTexts {
    const char* message;
    const char* header;
};

constexpr CheckTexts SameMapTexts{"Alert: Some of your active mods are also applied to this map",
                                  "The following mods are also applied to this map:"};

// The overlap checks of secure mode, in the order they run: one per auxiliary file.
struct OverlapCheck {
    ChangedFile file;
    CheckTexts texts;
};

constexpr std::array<OverlapCheck, 3> OverlapChecks{{
    {ChangedFile::Bitmaps,
     {"Alert: Some of your active mods have overlapping bitmap data",
      "The following mods are using the same bitmap data:"}},
    {ChangedFile::Sounds,
     {"Alert: Some of your active mods have overlapping sounds data",
      "The following mods are using the same sound data:"}},
    {ChangedFile::Ui,
     {"Alert: Some of your active mods have overlapping UI data",
      "The following mods are using the same UI data:"}},
}};

const char* FirstLine(InstallMode mode) {
    return mode == InstallMode::Installing
               ? "You can choose to uninstall the already installed mods or continue and "
                 "overwrite with the current mod. Remember that if you do overwrite, "
                 "uninstalling either of the mods may unintentionally uninstall parts of the "
                 "other."
               : "You can choose to uninstall the already installed mods or continue and "
                 "overwrite with the current uninstall. Remember that if you do overwrite, the "
                 "other applied mods may unintentionally be uninstalled.";
}

using Conflicts = std::vector<std::size_t>;
using OffsetSet = absl::flat_hash_set<std::int32_t>;

// With eight workers a secure press over a hundred packages takes about as long as
// reading them; more gain little and only take cores from the rest of the system.
constexpr unsigned MaxWorkers = 8;

// Whether each package changes one of `offsets` in its section for `file`; fails on the
// first package, in library order, that could not be read. A secure press reads every
// applied package of the library three times, so the packages are read and tested on
// several cores side by side; each stops testing at its first shared offset.
Made<std::vector<char>> ShareAnOffset(const std::vector<FolderItem>& packages, ChangedFile file,
                                      const OffsetSet& offsets) {
    std::vector<char> shares(packages.size(), 0);
    std::vector<std::optional<Status>> unread(packages.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < packages.size();) {
            const Made<std::vector<std::int32_t>> theirs = Patch::return_offsets(packages[i], file);
            if (!theirs) {
                unread[i] = theirs.status();
                continue;
            }
            shares[i] = std::any_of(theirs->begin(), theirs->end(),
                                    [&](std::int32_t offset) { return offsets.contains(offset); });
        }
    };
    platform::RunOnThreads(platform::ThreadsFor(packages.size(), MaxWorkers), work,
                           [&] { next = packages.size(); });
    for (const std::optional<Status>& failure : unread) {
        if (failure) {
            return *failure;
        }
    }
    return shares;
}

// Kept at most half full: an offset that is not in it, nearly every one tested, is then
// mostly found absent in the first group of slots probed.
OffsetSet MakeSet(const std::vector<std::int32_t>& own) {
    OffsetSet set;
    set.reserve(2 * own.size());
    set.insert(own.begin(), own.end());
    return set;
}

class Checks {
public:
    Checks(Library& library, std::size_t selected, InstallMode mode,
           const RowNotApplied& row_not_applied)
        : library_(library),
          selected_(selected),
          mode_(mode),
          row_not_applied_(row_not_applied),
          maps_(*library.address) {}

    bool Run(bool secure) {
        if (!Resolve(SameMapTexts, SameMapConflicts())) {
            return false;
        }
        if (!secure) {
            return true;
        }
        for (const OverlapCheck& check : OverlapChecks) {
            // A package that cannot be read leaves unknown what it changes: the action
            // ends as a cancel does.
            Made<Conflicts> conflicts = OverlapConflicts(check.file);
            if (!conflicts) {
                Patch::errorbox(AlertText(conflicts.status()));
                return false;
            }
            if (!Resolve(check.texts, *conflicts)) {
                return false;
            }
        }
        return true;
    }

private:
    bool IsOtherApplied(std::size_t i) const {
        return i != selected_ && library_.patches[i].applied;
    }

    Conflicts SameMapConflicts() const {
        const std::string& target = library_.patches[selected_].target;
        Conflicts conflicts;
        for (std::size_t i = 0; i < library_.patches.size(); ++i) {
            // A map is found by its file name, so names that name one file are one map.
            if (IsOtherApplied(i) &&
                platform::FolderItem::IsSameName(library_.patches[i].target, target)) {
                conflicts.push_back(i);
            }
        }
        return conflicts;
    }

    Made<Conflicts> OverlapConflicts(ChangedFile file) const {
        const Made<std::vector<std::int32_t>> own =
            Patch::return_offsets(PackageFile(library_.patches[selected_].filename), file);
        if (!own) {
            return own.status();
        }
        if (own->empty()) {
            return Conflicts{};  // nothing of this file to share
        }
        // Entries whose package is missing are passed over without a word.
        Conflicts candidates;
        std::vector<FolderItem> packages;
        for (std::size_t i = 0; i < library_.patches.size(); ++i) {
            if (!IsOtherApplied(i)) {
                continue;
            }
            FolderItem package = PackageFile(library_.patches[i].filename);
            if (package.Exists()) {
                candidates.push_back(i);
                packages.push_back(std::move(package));
            }
        }
        const Made<std::vector<char>> shares = ShareAnOffset(packages, file, MakeSet(*own));
        if (!shares) {
            return shares.status();
        }
        Conflicts conflicts;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            if ((*shares)[k]) {
                conflicts.push_back(candidates[k]);
            }
        }
        return conflicts;
    }

    // Shows the warning alert for a non-empty list and acts on the choice; false when the
    // user cancelled.
    bool Resolve(const CheckTexts& texts, const Conflicts& conflicts) {
        if (conflicts.empty()) {
            return true;
        }
        switch (Alert(texts, conflicts).ShowModalChoice()) {
            case platform::DialogChoice::Cancel:
                return false;
            case platform::DialogChoice::Action:
                Uninstall(conflicts);
                return true;
            case platform::DialogChoice::Alternate:
                return true;
        }
        return true;
    }

    platform::MessageDialog Alert(const CheckTexts& texts, const Conflicts& conflicts) const {
        platform::MessageDialog dialog;
        dialog.Icon = 1;
        dialog.ActionButton.Caption = "Uninstall";
        dialog.CancelButton.Visible = true;
        dialog.AlternateButton.Visible = true;
        dialog.AlternateButton.Caption = "Overwrite";
        dialog.Message = texts.message;
        dialog.Explanation = std::string(FirstLine(mode_)) + platform::EndOfLine + texts.header;
        for (std::size_t c : conflicts) {
            dialog.Explanation += platform::EndOfLine + library_.patches[c].filename;
        }
        return dialog;
    }

    // Every removal is saved at once, before any alert of the engine, so that a later
    // cancel, failure or kill keeps it on record.
    void Uninstall(const Conflicts& conflicts) {
        for (std::size_t c : conflicts) {
            FolderItem package = PackageFile(library_.patches[c].filename);
            if (!package.Exists()) {
                continue;
            }
            static_cast<void>(Patch::unapply(package, maps_, false, [this, c](bool done) {
                if (!done) {
                    return;
                }
                library_.patches[c].applied = false;
                if (row_not_applied_) {
                    row_not_applied_(c);
                }
                static_cast<void>(library_.write());  // it shows its own alert
            }));
        }
    }

    Library& library_;
    std::size_t selected_;
    InstallMode mode_;
    const RowNotApplied& row_not_applied_;
    FolderItem maps_;
};

}  // namespace

bool RunConflictChecks(Library& library, std::size_t selected, InstallMode mode, bool secure,
                       const RowNotApplied& row_not_applied) {
    return Checks(library, selected, mode, row_not_applied).Run(secure);
}

}  // namespace quarvelt
