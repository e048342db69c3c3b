#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Pictures.h"
#include "platform/files/PosixIo.h"
#include "tests/app/PatchesTabFixture.h"
#include "tests/app_core/EnginePackage.h"

namespace {

using patch_testing::map_bytes;
using patch_testing::PackageChanges;
using platform::DialogChoice;
using platform::FolderItem;
using testing_support::readFile;
using testing_support::writeFile;
using Kind = platform::ScriptedDialogService::Kind;

// The "Patches" tab with a map "abc" in its maps folder.
class InstallActionTest : public PatchesTabTest {
protected:
    InstallActionTest() { writeFile(maps.Child("abc.map"), map_bytes("abc", 256)); }

    using PatchesTabTest::libraryFile;
    FolderItem libraryFile() const { return library.Child("Library 1.lib"); }

    // The applied flags that the library file holds, in its order.
    std::vector<bool> savedFlags() const {
        std::vector<bool> flags;
        const std::string text = readFile(libraryFile());
        for (std::size_t at = 0; (at = text.find("applied=\"", at)) != std::string::npos;) {
            at += 9;
            flags.push_back(text.compare(at, 4, "true") == 0);
        }
        return flags;
    }

    // The row pictures, "green" or "red", in list order.
    std::vector<std::string> rowColours() const {
        std::vector<std::string> colours;
        for (int row = 0; row < window.patch_list->ListCount(); ++row) {
            const auto picture = window.patch_list->RowPicture(row);
            colours.push_back(picture == quarvelt::icon_green_small2() ? "green"
                              : picture == quarvelt::icon_red_small2() ? "red"
                                                                       : "other");
        }
        return colours;
    }

    // Each message and alert in a few words: errors by their text, warnings by their message.
    std::vector<std::string> shown() const {
        std::vector<std::string> result;
        for (const auto& dialog : dialogs.shown()) {
            if (dialog.kind == Kind::Message) {
                result.push_back(dialog.text);
            } else if (dialog.kind != Kind::Alert) {
                continue;  // the file and folder choices
            } else if (dialog.alert.Message == "Error") {
                result.push_back("error: " + dialog.alert.Explanation);
            } else {
                result.push_back("warning: " + dialog.alert.Message);
            }
        }
        return result;
    }

    FolderItem work = temp.makeFolder("work");
};

// As a user does it: a library for a maps folder, a package the engine made from two
// maps, installed and uninstalled again.
TEST_F(InstallActionTest, NewAddInstallUninstallThroughTheWidgets) {
    const std::string original = readFile(maps.Child("abc.map"));
    const FolderItem made = work.Child("mine.qv");
    patch_testing::make_package(work, made, {.map = "abc", .value = 777});
    dialogs.clear();

    choosePatches();
    dialogs.QueueFile(maps);
    press(window.new_lib_push);
    dialogs.QueueFile(made);
    press(window.add_push);
    ASSERT_EQ(window.patch_list->ListCount(), 1);
    clickRow(0);
    EXPECT_EQ(window.install_push->Caption(), "Install");

    press(window.install_push);
    EXPECT_EQ(readFile(maps.Child("abc.map")), patch_testing::with_word(original, 100, 777));
    EXPECT_EQ(rowColours(), std::vector<std::string>{"green"});
    EXPECT_EQ(window.install_push->Caption(), "Uninstall");
    EXPECT_EQ(savedFlags(), std::vector<bool>{true});

    press(window.install_push);
    EXPECT_EQ(readFile(maps.Child("abc.map")), original);
    EXPECT_EQ(rowColours(), std::vector<std::string>{"red"});
    EXPECT_EQ(window.install_push->Caption(), "Install");
    EXPECT_EQ(savedFlags(), std::vector<bool>{false});
    EXPECT_EQ(shown(), (std::vector<std::string>{"Patch installed successfully",
                                                 "Patch uninstalled successfully"}));
}

// Install and Remove act on the row that the display shows, also after a drag: the
// mouse pressed on one row and released on another.
TEST_F(InstallActionTest, AfterADragTheButtonsActOnTheRowShown) {
    writeFile(maps.Child("def.map"), map_bytes("def", 256));
    writeFile(maps.Child("ghi.map"), map_bytes("ghi", 256));
    const std::string untouched = map_bytes("ghi", 256);
    patch_testing::make_package(work, library.Child("a.qv"),
                                {.map = "abc", .value = 1, .description = "first"});
    patch_testing::make_package(work, library.Child("b.qv"),
                                {.map = "def", .value = 2, .description = "second"});
    patch_testing::make_package(work, library.Child("c.qv"),
                                {.map = "ghi", .value = 3, .description = "third"});
    libraryFile("Library 1.lib", maps, {{"a.qv", true}, {"b.qv"}, {"c.qv"}});
    masterList({"Library 1.lib"});
    choosePatches();
    dialogs.clear();

    drag(0, 2);
    EXPECT_EQ(display(), "Install, enabled, \"third\"");
    press(window.install_push);
    EXPECT_EQ(shown(), std::vector<std::string>{"Patch installed successfully"});
    EXPECT_EQ(readFile(maps.Child("ghi.map")), patch_testing::with_word(untouched, 100, 3));
    EXPECT_EQ(rowColours(), (std::vector<std::string>{"green", "red", "green"}));
    EXPECT_EQ(savedFlags(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(display(), "Uninstall, enabled, \"third\"");

    drag(2, 1);
    EXPECT_EQ(display(), "Install, enabled, \"second\"");
    press(window.remove_push);
    EXPECT_FALSE(library.Child("b.qv").Exists());
    EXPECT_TRUE(library.Child("a.qv").Exists() && library.Child("c.qv").Exists());
    EXPECT_EQ(rowColours(), (std::vector<std::string>{"green", "green"}));
    EXPECT_EQ(savedFlags(), (std::vector<bool>{true, true}));
    EXPECT_EQ(readFile(maps.Child("def.map")), map_bytes("def", 256));
}

struct Listed {
    std::string file;
    bool applied = false;
};

struct PressCase {
    const char* title;
    std::vector<Listed> entries;  // each a package for the map "abc"
    int row;                      // the row clicked before the press
    // What changes on disk once the list is shown.
    std::function<void(const FolderItem& maps, const FolderItem& library)> before;
    std::vector<DialogChoice> choices;
    std::vector<std::string> shown;
    std::vector<std::string> colours;
    std::string caption;
    bool written;
    std::vector<bool> flags;  // in memory, and in the file when it was written
};

class PressTest : public InstallActionTest {
public:
    // Lists the entries in "Library 1.lib" for `mapsPath`, shows the library and clicks `row`.
    void show(const std::vector<Listed>& listed, const std::string& mapsPath, int row) {
        std::vector<Entry> entries;
        std::int32_t value = 100;
        for (const Listed& entry : listed) {
            patch_testing::make_package(work, library.Child(entry.file),
                                        PackageChanges{.map = "abc", .value = ++value});
            entries.push_back({entry.file, entry.applied});
        }
        libraryFile("Library 1.lib", mapsPath, entries);
        masterList({"Library 1.lib"});
        choosePatches();
        clickRow(row);
        // The press writes the library anew, or it does not: the file shows which.
        std::filesystem::remove(libraryFile().Path());
        dialogs.clear();
    }

    std::vector<bool> flagsInMemory() const {
        std::vector<bool> flags;
        for (const patch_class& entry : window.libraries.at(0).patches) {
            flags.push_back(entry.applied);
        }
        return flags;
    }
};

void replace(std::string& text, const std::string& token, const std::string& by) {
    if (std::size_t at = text.find(token); at != std::string::npos) {
        text.replace(at, token.size(), by);
    }
}

const std::string Installed = "Patch installed successfully";
const std::string Uninstalled = "Patch uninstalled successfully";

const PressCase PressCases[] = {
    {"the maps folder was deleted",
     {{"a.qv"}},
     0,
     [](const FolderItem& maps, const FolderItem&) { std::filesystem::remove_all(maps.Path()); },
     {},
     {"error: Could not find the folder: <maps>"},
     {"red"},
     "Install",
     false,
     {false}},
    {"the package file was deleted",
     {{"a.qv"}},
     0,
     [](const FolderItem&, const FolderItem& library) {
         std::filesystem::remove(library.Child("a.qv").Path());
     },
     {},
     {"error: Could not find the patch file: <library>/a.qv"},
     {"red"},
     "Install",
     false,
     {false}},
    {"the map is missing: the engine says so, the flags are written unchanged",
     {{"a.qv"}},
     0,
     [](const FolderItem& maps, const FolderItem&) {
         std::filesystem::remove(maps.Child("abc.map").Path());
     },
     {},
     {"error: Could not find the file: abc.map"},
     {"red"},
     "Install",
     true,
     {false}},
    {"cancel in the same-map warning changes nothing",
     {{"a.qv", true}, {"b.qv"}},
     1,
     nullptr,
     {DialogChoice::Cancel},
     {"warning: Alert: Some of your active mods are also applied to this map"},
     {"green", "red"},
     "Install",
     false,
     {true, false}},
    {"install after the warning uninstalled the other",
     {{"a.qv", true}, {"b.qv"}},
     1,
     nullptr,
     {DialogChoice::Action},
     {"warning: Alert: Some of your active mods are also applied to this map", Installed},
     {"red", "green"},
     "Uninstall",
     true,
     {false, true}},
    {"uninstall: one success message, for the selected entry only",
     {{"a.qv", true}, {"b.qv", true}},
     1,
     nullptr,
     {DialogChoice::Action},
     {"warning: Alert: Some of your active mods are also applied to this map", Uninstalled},
     {"red", "red"},
     "Install",
     true,
     {false, false}},
};

TEST_F(PressTest, PreconditionsWarningsAndTheFinalStep) {
    for (const PressCase& c : PressCases) {
        SCOPED_TRACE(c.title);
        show(c.entries, maps.AbsolutePath(), c.row);
        if (c.before) {
            c.before(maps, library);
        }
        for (DialogChoice choice : c.choices) {
            dialogs.QueueChoice(choice);
        }
        std::vector<std::string> expected = c.shown;
        for (std::string& text : expected) {
            replace(text, "<maps>", maps.AbsolutePath());
            replace(text, "<library>", library.AbsolutePath());
        }

        press(window.install_push);
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(rowColours(), c.colours);
        EXPECT_EQ(window.install_push->Caption(), c.caption);
        EXPECT_EQ(flagsInMemory(), c.flags);
        ASSERT_EQ(libraryFile().Exists(), c.written);
        if (c.written) {
            EXPECT_EQ(savedFlags(), c.flags);
        }

        std::filesystem::create_directories(maps.Path());
        writeFile(maps.Child("abc.map"), map_bytes("abc", 256));
    }
}

TEST_F(PressTest, AFolderThatNoLongerResolvesIsNamedByItsStoredPath) {
    show({{"a.qv"}}, "/no/such/maps folder", 0);
    press(window.install_push);
    EXPECT_EQ(shown(),
              std::vector<std::string>{"error: Could not find the folder: /no/such/maps folder"});
    EXPECT_FALSE(libraryFile().Exists());
}

// The button is disabled while no row is shown, so the handler is called as the
// framework would.
TEST_F(PressTest, WithoutASelectionNothingHappens) {
    window.install_push_Action();  // no library at all
    show({{"a.qv"}}, maps.AbsolutePath(), 0);
    window.patch_list->SetListIndex(-1);
    window.install_push_Action();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(libraryFile().Exists());
    EXPECT_EQ(readFile(maps.Child("abc.map")), map_bytes("abc", 256));
}

// The entry's new state is shown and saved before the engine's message comes up, so
// that a program killed while the message is shown keeps the library in step with the map.
TEST_F(PressTest, TheEntryIsSavedBeforeTheMessageComes) {
    show({{"a.qv"}}, maps.AbsolutePath(), 0);
    struct Watching : platform::ScriptedDialogService {
        std::function<void()> on_message;
        void ShowMessage(const std::string& text) override {
            on_message();
            ScriptedDialogService::ShowMessage(text);
        }
    } watching;
    std::vector<std::string> seen;
    watching.on_message = [&] {
        seen.push_back(
            window.install_push->Caption() + " " + rowColours().at(0) + " " +
            (savedFlags() == std::vector<bool>{true} ? "saved installed" : "saved not installed"));
    };
    press(window.install_push);
    press(window.install_push);
    EXPECT_EQ(seen, (std::vector<std::string>{"Uninstall green saved installed",
                                              "Install red saved not installed"}));
}

// A write that stops part of the way on a disk that stays full cannot be taken back
// either: the entry counts as installed so that "Uninstall" is offered, and an uninstall
// that can write nothing leaves it so.
TEST_F(PressTest, AWriteThatCannotBeTakenBackLeavesTheEntryInstalled) {
    const std::string original = readFile(maps.Child("abc.map"));
    show({{"a.qv"}}, maps.AbsolutePath(), 0);
    const std::string full = "\nNo space left on device";
    const std::string partly =
        "\nThe files could not all be changed back either, so they are now partly patched. ";
    const std::string failed =
        "error: Could not write into the file: " + maps.Child("abc.map").AbsolutePath() + full;
    const std::string unsaved =
        "error: Could not write the library file: " + libraryFile().AbsolutePath() + full;

    platform::InjectFault({platform::WriteLikeCalls, 1, ENOSPC, true, true});
    press(window.install_push);
    EXPECT_EQ(rowColours(), std::vector<std::string>{"green"});
    EXPECT_EQ(window.install_push->Caption(), "Uninstall");
    EXPECT_EQ(flagsInMemory(), std::vector<bool>{true});

    press(window.install_push);
    platform::ClearInjectedFaults();
    EXPECT_EQ(rowColours(), std::vector<std::string>{"green"});
    EXPECT_EQ(window.install_push->Caption(), "Uninstall");
    // The library is saved before the engine's alert is shown.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{unsaved,
                                        failed + partly +
                                            "The patch counts as installed: uninstall it once "
                                            "the disk has room to put them right.",
                                        unsaved, failed}));

    press(window.install_push);
    EXPECT_EQ(readFile(maps.Child("abc.map")), original);
    EXPECT_EQ(rowColours(), std::vector<std::string>{"red"});
    EXPECT_EQ(savedFlags(), std::vector<bool>{false});
}

}  // namespace
