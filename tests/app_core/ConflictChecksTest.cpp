/*
 * Runs RunConflictChecks against package and map files on disk, with the button for each expected
 * dialog queued beforehand. add() builds a package, installs it if asked and lists it in the
 * library; run() then starts the checks for one row, and shown() shortens the recorded dialogs to
 * strings that a test can compare. An outcome is judged by the return value, the flags in memory,
 * the flags in the saved library file and the rows passed to the callback. Choices are queued
 * after the last add(), because add() clears the dialog service as it ends. A table covers the
 * combinations of check, mode and choice, and separate tests cover wording, saving order and
 * failures.
 */
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ConflictChecks.h"
#include "app/MasterList.h"
#include "platform/files/PosixIo.h"
#include "platform/files/TextOutputStream.h"
#include "tests/app_core/EnginePackage.h"
#include "tests/support/ThreadLimit.h"

namespace patch_testing {
namespace {

using platform::DialogChoice;
using quarvelt::InstallMode;
using Kind = platform::ScriptedDialogService::Kind;

// Expected opening of an alert's explanation when the selected entry is not applied yet. It holds
// no line end, which listed() counts on when it skips the first two lines.
const std::string Installing =
    "You can choose to uninstall the already installed mods or continue and overwrite with the "
    "current mod. Remember that if you do overwrite, uninstalling either of the mods may "
    "unintentionally uninstall parts of the other.";
const std::string Uninstalling =
    "You can choose to uninstall the already installed mods or continue and overwrite with the "
    "current uninstall. Remember that if you do overwrite, the other applied mods may "
    "unintentionally be uninstalled.";

// One library entry and the package made for it: the words its auxiliary sections change
// (by offset; none, no such section).
struct Entry {
    std::string file;
    // With the defaults, a bare {"b.qv"} stands for an installed package that patches abc and has
    // no auxiliary sections.
    std::string map = "abc";
    bool applied = true;
    // Two entries overlap when the same offset stands in the same list of both: bitmaps {8}
    // against bitmaps {8} does, bitmaps {8} against ui {8} does not.
    std::vector<std::int32_t> bitmaps{}, sounds{}, ui{};
    bool replace = false;          // a "Replace" package whose backup was lost since
    bool package_missing = false;  // listed, but its file was deleted afterwards
};

// Gives each test two small maps, the three auxiliary files and an empty library. The library's
// file is named but not written, so its existence later shows that the code under test saved it.
class ConflictChecksTest : public PatchTest {
public:
    ConflictChecksTest() {
        temp.makeFolder("app/Data/Library");
        map("abc.map", map_bytes("abc", 256));
        map("xyz.map", map_bytes("xyz", 256));
        for (const char* name : {"bitmaps.map", "sounds.map", "ui.map"}) {
            // All three auxiliary files start with the same bytes, so one constant is enough to
            // check that an uninstall restored them.
            map(name, AuxiliaryOriginal);
        }
        library.address = maps;
        library.my_file = LibraryFolder().Child("Library 1.lib");
    }

    // Makes the package through the engine, installs it when it is applied and lists it.
    void add(const Entry& entry) {
        FolderItem package = PackageFile(entry.file);
        // The number grows with the entry's position, 5000 for the first and 5001 for the second,
        // so packages in one library differ in it.
        make_package(work, package,
                     {entry.map, 5000 + static_cast<std::int32_t>(library.patches.size()),
                      entry.bitmaps, entry.sounds, entry.ui, entry.replace});
        // An applied entry whose map file is not found is still listed as applied, but nothing is
        // installed for it.
        if (entry.applied && maps.Child(entry.map + ".map").Exists()) {
            EXPECT_TRUE(Patch::apply(package, maps));
        }
        if (entry.replace) {
            // Done after the install, so that the map is patched and only the later uninstall
            // fails for want of the backup.
            std::filesystem::remove(backup(entry.map + ".map").Path());
        }
        // The file has to last until apply() has read it, so the deletion comes after the install.
        if (entry.package_missing) {
            std::filesystem::remove(package.Path());
        }
        library.patches.push_back({entry.file, entry.applied, "", entry.map});
        // Drops whatever the install displayed, so that shown() reports only the dialogs of the
        // checks.
        dialogs.clear();
    }

    // Derives the mode from the selected entry's own flag: an applied entry is being uninstalled,
    // any other installed. The rows reported by the callback are appended to those of earlier
    // runs, so a test that runs more than once clears them in between.
    bool run(std::size_t selected, bool secure) {
        InstallMode mode =
            library.patches[selected].applied ? InstallMode::Uninstalling : InstallMode::Installing;
        return quarvelt::RunConflictChecks(library, selected, mode, secure,
                                           [this](std::size_t row) { rows.push_back(row); });
    }

    // Each dialog in a few words: a warning alert as its check and the files it lists,
    // an error as its text.
    std::vector<std::string> shown() const {
        std::vector<std::string> result;
        for (const auto& dialog : dialogs.shown()) {
            const std::string& message = dialog.alert.Message;
            if (dialog.kind != Kind::Alert) {
                // No test expects a string with this prefix, so a plain message box in place of an
                // alert fails the comparison.
                result.push_back("message: " + dialog.text);
            } else if (message == "Error") {
                result.push_back("error: " + dialog.alert.Explanation);
            } else {
                result.push_back(check_of(message) + listed(dialog.alert.Explanation));
            }
        }
        return result;
    }

    // The applied flags that the library file holds, in its order.
    std::vector<bool> saved_flags() const {
        std::vector<bool> flags;
        std::string text = readFile(*library.my_file);
        for (std::size_t at = 0; (at = text.find("applied=\"", at)) != std::string::npos;) {
            // Steps over the nine characters of applied=" to reach the value, which also keeps the
            // next search from finding the same attribute again.
            at += 9;
            flags.push_back(text.compare(at, 4, "true") == 0);
        }
        return flags;
    }

    // The flags in memory, in the same order as saved_flags(), so both can be compared with one
    // expected list.
    std::vector<bool> flags() const {
        std::vector<bool> result;
        for (const patch_class& entry : library.patches) {
            result.push_back(entry.applied);
        }
        return result;
    }

    Library library;
    // Library rows that the checks passed to their callback, in the order of the calls.
    std::vector<std::size_t> rows;

private:
    static std::string check_of(const std::string& message) {
        // The whole message has to match, so a change of wording turns up as an unknown alert with
        // the text quoted in the failed comparison.
        const std::pair<const char*, const char*> checks[] = {
            {"Alert: Some of your active mods are also applied to this map", "same map"},
            {"Alert: Some of your active mods have overlapping bitmap data", "bitmaps"},
            {"Alert: Some of your active mods have overlapping sounds data", "sounds"},
            {"Alert: Some of your active mods have overlapping UI data", "ui"},
        };
        for (const auto& [text, name] : checks) {
            if (message == text) {
                return name;
            }
        }
        return "unknown alert \"" + message + "\"";
    }

    // The file names under the explanation's first two lines.
    static std::string listed(const std::string& explanation) {
        std::string names;
        std::size_t at = explanation.find(platform::EndOfLine);
        // The second line end closes the heading, and the names follow it. With fewer than two
        // line ends the search gives npos, the loop is skipped and the result is just ":".
        at = explanation.find(platform::EndOfLine, at + 1);
        while (at != std::string::npos) {
            std::size_t next = explanation.find(platform::EndOfLine, at + 1);
            // For "text, heading, a.qv, b.qv" on four lines this adds " a.qv" and then " b.qv".
            // After the last name next is npos, and append cuts the oversized count at the end of
            // the string. The steps of one assume a line end of a single character.
            names.append(" ").append(explanation, at + 1, next - at - 1);
            at = next;
        }
        return ":" + names;
    }
};

TEST_F(ConflictChecksTest, AlertTextsButtonsAndIcon) {
    add({"mine.qv", "abc", false});
    add({"first.qv"});
    add({"second.qv"});
    // Alternate is the button captioned "Overwrite", so the checks go on and run() returns true.
    dialogs.QueueChoice(DialogChoice::Alternate);
    EXPECT_TRUE(run(0, false));

    ASSERT_EQ(dialogs.shown().size(), 1u);
    const platform::MessageDialog alert = dialogs.shown()[0].alert;
    EXPECT_EQ(alert.Icon, 1);
    EXPECT_EQ(alert.Message, "Alert: Some of your active mods are also applied to this map");
    const std::string eol = platform::EndOfLine;
    EXPECT_EQ(alert.Explanation, Installing + eol +
                                     "The following mods are also applied to this map:" + eol +
                                     "first.qv" + eol + "second.qv");
    EXPECT_EQ(alert.ActionButton.Caption, "Uninstall");
    EXPECT_TRUE(alert.ActionButton.Visible);
    EXPECT_TRUE(alert.CancelButton.Visible);
    // The caption is compared with that of a fresh MessageDialog: the alert shows the button but
    // keeps its default text.
    EXPECT_EQ(alert.CancelButton.Caption, platform::MessageDialog().CancelButton.Caption);
    EXPECT_TRUE(alert.AlternateButton.Visible);
    EXPECT_EQ(alert.AlternateButton.Caption, "Overwrite");
}

TEST_F(ConflictChecksTest, EveryAlertOfAnUninstallOpensWithTheUninstallingText) {
    // The two entries share the map, a bitmap offset and a sound offset, which gives three alerts.
    // Overwriting leaves other.qv applied, so each later check still finds it.
    add({"mine.qv", "abc", true, {8}, {8}});
    add({"other.qv", "abc", true, {8}, {8}});
    for (int i = 0; i < 3; ++i) {
        dialogs.QueueChoice(DialogChoice::Alternate);
    }
    EXPECT_TRUE(run(0, true));

    ASSERT_EQ(dialogs.shown().size(), 3u);
    for (const auto& dialog : dialogs.shown()) {
        // Only the opening is compared, since the heading and names after it vary with the check.
        EXPECT_EQ(dialog.alert.Explanation.substr(0, Uninstalling.size()), Uninstalling);
    }
}

// One row of the table. The choices are used up in the order of the dialogs, an error alert
// included, so a case with a failed uninstall needs an Ok between its alert choices.
struct ChecksCase {
    const char* title;
    std::vector<Entry> entries;
    std::size_t selected;
    bool secure;
    std::vector<DialogChoice> choices;
    std::vector<std::string> shown;
    // The expected return value: false when a cancel ends the action.
    bool go_on;
    std::vector<bool> applied_after;
    // Rows whose flag the checks are expected to clear. An empty list also means that the library
    // file must not have been written.
    std::vector<std::size_t> rows_not_applied;
};

const DialogChoice Uninstall = DialogChoice::Action;
const DialogChoice Overwrite = DialogChoice::Alternate;
const DialogChoice Cancel = DialogChoice::Cancel;
const DialogChoice Ok = DialogChoice::Action;  // closes an error alert
// Carries the "error: " prefix that shown() puts before the text of an error alert.
const std::string BackupMissing = "error: Could not find a backup version of the modded map";

// The cases rely on the order same map, bitmaps, sounds, ui. An uninstall that succeeds takes an
// entry out of the later checks, while an overwrite or a failed uninstall leaves it in. In the
// sounds and ui case, mine.qv has 8, 20 and 24 where cross.qv has 20, 24 and 8: the numbers recur
// but in different kinds, so only s.qv and u.qv are listed.
const ChecksCase Cases[] = {
    {"nothing else applied",
     {{"mine.qv", "abc", false, {8}}, {"other.qv", "abc", false, {8}}},
     0,
     true,
     {},
     {},
     true,
     {false, false},
     {}},
    {"same map: listed in library order, letter case ignored, other maps and itself left out",
     {{"a.qv", "xyz"},
      {"b.qv"},
      {"mine.qv", "abc", false},
      {"d.qv", "ABC"},
      {"e.qv", "abc", false}},
     2,
     false,
     {Overwrite},
     {"same map: b.qv d.qv"},
     true,
     {true, true, false, true, false},
     {}},
    {"secure off: shared bitmap offsets are not looked at",
     {{"mine.qv", "abc", false, {8}}, {"other.qv", "xyz", true, {8}}},
     0,
     false,
     {},
     {},
     true,
     {false, true},
     {}},
    {"bitmaps: listed once however many offsets it shares, whatever map it patches",
     {{"other.qv", "xyz", true, {8, 12, 16}}, {"mine.qv", "abc", false, {8, 12, 16}}},
     1,
     true,
     {Uninstall},
     {"bitmaps: other.qv"},
     true,
     {false, false},
     {0}},
    {"sounds and ui: offsets of another kind are not compared",
     {{"mine.qv", "abc", false, {8}, {20}, {24}},
      {"s.qv", "xyz", true, {}, {20}},
      {"u.qv", "xyz", true, {}, {}, {24}},
      {"cross.qv", "xyz", true, {20}, {24}, {8}}},
     0,
     true,
     {Overwrite, Overwrite},
     {"sounds: s.qv", "ui: u.qv"},
     true,
     {false, true, true, true},
     {}},
    {"removed in the same-map alert, not listed again by the bitmap alert",
     {{"mine.qv", "abc", false, {8}}, {"other.qv", "abc", true, {8}}},
     0,
     true,
     {Uninstall},
     {"same map: other.qv"},
     true,
     {false, false},
     {1}},
    {"an uninstall that fails leaves it applied, and the next alert lists it again",
     {{"mine.qv", "abc", false, {8}}, {"other.qv", "abc", true, {8}, {}, {}, true}},
     0,
     true,
     {Uninstall, Ok, Overwrite},
     {"same map: other.qv", BackupMissing, "bitmaps: other.qv"},
     true,
     {false, true},
     {}},
    {"overwrite in the bitmap alert: the sound alert lists it too",
     {{"mine.qv", "abc", false, {8}, {8}}, {"other.qv", "xyz", true, {8}, {8}}},
     0,
     true,
     {Overwrite, Overwrite},
     {"bitmaps: other.qv", "sounds: other.qv"},
     true,
     {false, true},
     {}},
    {"cancel in the sound alert: the same-map removal stays, nothing more is checked",
     {{"mine.qv", "abc", false, {8}, {8}, {8}},
      {"same.qv"},
      {"sound.qv", "xyz", true, {}, {8}, {8}}},
     0,
     true,
     {Uninstall, Cancel},
     {"same map: same.qv", "sounds: sound.qv"},
     false,
     {false, false, true},
     {1}},
    {"cancel in the same-map alert ends before any overlap check",
     {{"mine.qv", "abc", false, {8}}, {"other.qv", "abc", true, {8}}},
     0,
     true,
     {Cancel},
     {"same map: other.qv"},
     false,
     {false, true},
     {}},
    {"a deleted package: listed by the same map, skipped by uninstall, never by overlaps",
     {{"mine.qv", "abc", false, {8}}, {"gone.qv", "abc", true, {8}, {}, {}, false, true}},
     0,
     true,
     {Uninstall},
     {"same map: gone.qv"},
     true,
     {false, true},
     {}},
    {"uninstalling: the same checks, and the selected entry is never listed",
     {{"mine.qv", "abc", true, {8}}, {"other.qv", "abc", true, {8}}},
     0,
     true,
     {Uninstall},
     {"same map: other.qv"},
     true,
     {true, false},
     {1}},
    {"a selected package without the section: no overlap alert",
     {{"mine.qv", "abc", false}, {"other.qv", "xyz", true, {8}, {8}, {8}}},
     0,
     true,
     {},
     {},
     true,
     {false, true},
     {}},
};

TEST_F(ConflictChecksTest, ByCheckModeAndChoice) {
    for (const ChecksCase& c : Cases) {
        SCOPED_TRACE(c.title);
        // One fixture serves the whole table, so the list, the saved file and the rows are reset
        // here; a library file left by an earlier case would upset the existence check below.
        library.patches.clear();
        std::filesystem::remove(library.my_file->Path());
        rows.clear();
        for (const Entry& entry : c.entries) {
            add(entry);
        }
        for (DialogChoice choice : c.choices) {
            dialogs.QueueChoice(choice);
        }

        EXPECT_EQ(run(c.selected, c.secure), c.go_on);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(flags(), c.applied_after);
        EXPECT_EQ(rows, c.rows_not_applied);
        // A save is expected only after a removal. When an uninstall fails or the user overwrites
        // or cancels, the file must still be absent.
        if (c.rows_not_applied.empty()) {
            EXPECT_FALSE(library.my_file->Exists());
        } else {
            EXPECT_EQ(saved_flags(), c.applied_after);
        }
    }
}

// Each removal is on record before the next begins, and "Uninstall" puts the words back.
TEST_F(ConflictChecksTest, UninstallRestoresAndSavesAfterEachRemoval) {
    add({"mine.qv", "abc", false, {8}});
    add({"first.qv", "abc", true, {8}});
    add({"second.qv", "abc", true, {12}});
    std::vector<std::vector<bool>> on_record;
    dialogs.QueueChoice(Uninstall);

    // Calls the checks directly because run() only collects rows, whereas this callback has to
    // read the library file at the moment of each removal.
    EXPECT_TRUE(
        quarvelt::RunConflictChecks(library, 0, InstallMode::Installing, true, [&](std::size_t) {
            on_record.push_back(library.my_file->Exists() ? saved_flags() : std::vector<bool>{});
        }));
    // The first call finds no file, and the second finds first.qv already saved as removed. The
    // callback therefore comes before the save of its own row, and the last save shows only after
    // the return.
    EXPECT_EQ(on_record, (std::vector<std::vector<bool>>{{}, {false, false, true}}));
    EXPECT_EQ(saved_flags(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(readFile(maps.Child("abc.map")), map_bytes("abc", 256));
    EXPECT_EQ(readFile(maps.Child("bitmaps.map")), AuxiliaryOriginal);
    EXPECT_EQ(shown(), std::vector<std::string>{"same map: first.qv second.qv"});
}

// With no thread to be had, the calling thread reads every package itself.
TEST_F(ConflictChecksTest, SecureChecksRunWhenTheSystemGrantsNoThread) {
    add({"mine.qv", "abc", false, {8}});
    for (const char* name : {"a.qv", "b.qv", "c.qv", "d.qv"}) {
        // These packages patch xyz, so the same-map check finds nothing and the single queued
        // choice answers the bitmap alert.
        add({name, "xyz", true, {8}});
    }
    // Set once the packages are made, so that the limit bears on the checks rather than the setup.
    testing_support::ThreadLimit limit(0);
    dialogs.QueueChoice(Overwrite);
    EXPECT_TRUE(run(0, true));
    EXPECT_EQ(shown(), std::vector<std::string>{"bitmaps: a.qv b.qv c.qv d.qv"});
}

// A package that cannot be read leaves unknown what it changes: the checks say which and
// end the action as a cancel does, whether it is the selected package or another one.
TEST_F(ConflictChecksTest, APackageThatCannotBeReadEndsTheAction) {
    add({"mine.qv", "abc", false, {8}});
    add({"a.qv", "xyz", true, {8}});
    add({"b.qv", "xyz", true, {8}});
    // One thread reads the packages in library order: the selected one first.
    testing_support::ThreadLimit limit(0);
    for (const char* unread : {"mine.qv", "a.qv"}) {
        SCOPED_TRACE(unread);
        dialogs.clear();
        // Fails the first read for mine.qv and the second for a.qv. It is set right before the
        // run, so reads made during setup do not count.
        platform::InjectFault(
            {platform::SystemCall::Read, unread == std::string("mine.qv") ? 1 : 2, EIO});
        EXPECT_FALSE(run(0, true));
        // Cleared before the next turn, which sets a fault of its own.
        platform::ClearInjectedFaults();
        EXPECT_EQ(shown(), std::vector<std::string>{"error: Could not read the file: " +
                                                    PackageFile(unread).AbsolutePath() +
                                                    "\nInput/output error"});
        // A failed run changes no flag, so the second turn can use the same entries again.
        EXPECT_EQ(flags(), (std::vector<bool>{false, true, true}));
    }
}

}  // namespace
}  // namespace patch_testing
