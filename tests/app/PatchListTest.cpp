/*
 * Tests the patch list of the Patches tab on a library of three packages: what the rows, the
 * status pictures and the row display show, and what Add and Remove do to the library file and the
 * package files. The fixture has already chosen the tab, so a test starts with three rows and none
 * selected. After changing files on disk a test calls choosePatches() to have them read again.
 * Alerts pile up in errors() until dialogs.clear(), so a test that counts them in a loop clears
 * them on each turn.
 */
#include <cerrno>
#include <filesystem>
#include <functional>

#include "app/Pictures.h"
#include "platform/files/PosixIo.h"
#include "tests/app/AppTesting.h"
#include "tests/app/PatchesTabFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using platform::FolderItem;
using testing_support::entriesIn;
using testing_support::readFile;
using testing_support::writeFile;
using Strings = std::vector<std::string>;

// One library for `maps` holding three patches, the second applied.
class PatchListTest : public PatchesTabTest {
protected:
    // Everything has to be on disk before choosePatches() reads it. The library folder then holds
    // five entries, the three packages, Library 1.lib and the master list, and later tests count
    // from that number.
    PatchListTest() {
        package(library, "a.qv", "bloodgulch", "first patch");
        package(library, "b.qv", "sidewinder", "second patch");
        package(library, "c.qv", "dangercanyon", "third patch");
        // An entry without a mark is not applied, so the first and third rows get the red picture
        // and the second the green one.
        first = libraryFile("Library 1.lib", maps, {{"a.qv"}, {"b.qv", true}, {"c.qv"}});
        masterList({"Library 1.lib"});
        choosePatches();
    }

    // Adds `file` through the open-file dialog.
    void add(const std::optional<FolderItem>& file) {
        // Queued first, because the press opens the dialog, which needs its answer ready. An empty
        // optional stands for a cancelled dialog.
        dialogs.QueueFile(file);
        press(window.add_push);
    }
    void removeRow(int row) {
        clickRow(row);
        press(window.remove_push);
    }

    // Starts as the temporary folder's own item and is set to Library 1.lib in the constructor's
    // body.
    FolderItem first{temp.item()};
};

TEST_F(PatchListTest, RowsShowTheLibrarysPatchesWithTheirStatusPictures) {
    EXPECT_EQ(listRows(),
              (Strings{"a.qv | bloodgulch", "b.qv | sidewinder", "c.qv | dangercanyon"}));
    const auto red = quarvelt::icon_red_small2();
    const auto green = quarvelt::icon_green_small2();
    // Both pictures must have loaded: if they were null, rows without a picture would pass the
    // comparisons below.
    ASSERT_TRUE(red && green);
    EXPECT_EQ(window.patch_list->RowPicture(0), red);
    EXPECT_EQ(window.patch_list->RowPicture(1), green);
    EXPECT_EQ(window.patch_list->RowPicture(2), red);
    EXPECT_EQ(red->Mask(), quarvelt::icon_mask_small2());
    EXPECT_EQ(green->Mask(), quarvelt::icon_mask_small2());
    // Filling the list selects no row, so the button stays disabled although there are patches to
    // install.
    EXPECT_EQ(display(), "Install, disabled, \"\"");

    clickRow(1);
    EXPECT_EQ(window.patch_list->ListIndex(), 1);
    EXPECT_EQ(display(), "Uninstall, enabled, \"second patch\"");
    clickRow(0);
    EXPECT_EQ(display(), "Install, enabled, \"first patch\"");
}

TEST_F(PatchListTest, WithoutThePicturesTheRowsStillShowTheirPatches) {
    {
        // The pictures are missing while this object lives. The reading after the block finds them
        // again, so a failed load must not be remembered.
        PicturesMissing missing;
        choosePatches();
        EXPECT_EQ(listRows().size(), 3u);
        EXPECT_EQ(window.patch_list->RowPicture(1), nullptr);
        clickRow(1);
        EXPECT_EQ(display(), "Uninstall, enabled, \"second patch\"");
    }
    choosePatches();
    EXPECT_EQ(window.patch_list->RowPicture(1), quarvelt::icon_green_small2());
}

TEST_F(PatchListTest, ArrowKeysShowTheRowTheSelectionMovesTo) {
    struct Case {
        int selected;  // -1: none, as after the list was filled
        Qt::Key key;
        int expectedRow;
        std::string expectedDisplay;
    };
    const std::string none = "Install, disabled, \"\"";
    // At either end the key leaves the selection where it is: Down on row 2 stays on 2. With no
    // row selected Down takes row 0, while Up still selects nothing.
    const std::vector<Case> cases = {
        {1, Qt::Key_Down, 2, "Install, enabled, \"third patch\""},
        {2, Qt::Key_Up, 1, "Uninstall, enabled, \"second patch\""},
        {2, Qt::Key_Down, 2, "Install, enabled, \"third patch\""},
        {0, Qt::Key_Up, 0, "Install, enabled, \"first patch\""},
        {-1, Qt::Key_Down, 0, "Install, enabled, \"first patch\""},
        {-1, Qt::Key_Up, -1, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from row " << c.selected << ", key " << c.key);
        // Fills the list again, which clears the selection, so a case does not depend on where the
        // one before it ended.
        window.update_patch_list(0);
        if (c.selected >= 0)
            clickRow(c.selected);
        key(c.key);
        EXPECT_EQ(window.patch_list->ListIndex(), c.expectedRow);
        EXPECT_EQ(display(), c.expectedDisplay);
    }
}

// "Install" and "Remove" act on the selected row: whatever moves the selection, the
// display shows the row selected, or nothing when none is.
TEST_F(PatchListTest, EveryWayOfMovingTheSelectionShowsTheSelectedRow) {
    const std::vector<std::string> shows = {"Install, enabled, \"first patch\"",
                                            "Uninstall, enabled, \"second patch\"",
                                            "Install, enabled, \"third patch\""};
    // visualItemRect() answers in the coordinates of the viewport, which is why the clicks below
    // go to tree()->viewport().
    const auto at = [&](int row) {
        return tree()->visualItemRect(tree()->topLevelItem(row)).center();
    };
    struct Case {
        const char* title;
        int selected;
        std::function<void()> act;
        int expectedRow;
    };
    // The rows begin with a, b and c, so typing c leads to row 2, and with three rows in view a
    // page key reaches the end. A Ctrl-click on the selected row takes the selection away, and on
    // another row it moves it there, so one row at most is selected.
    const std::vector<Case> cases = {
        {"drag down", 1, [&] { drag(1, 2); }, 2},
        {"drag up", 1, [&] { drag(1, 0); }, 0},
        {"drag out and back", 0, [&] { drag(0, 0); }, 0},
        {"End", 1, [&] { key(Qt::Key_End); }, 2},
        {"Home", 1, [&] { key(Qt::Key_Home); }, 0},
        {"Page Down", 0, [&] { key(Qt::Key_PageDown); }, 2},
        {"Page Up", 2, [&] { key(Qt::Key_PageUp); }, 0},
        {"typing", 1, [&] { QTest::keyClicks(tree(), "c"); }, 2},
        {"Ctrl-click on the selected row", 1,
         [&] { QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(1)); },
         -1},
        {"Ctrl-click on another row", 1,
         [&] { QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(2)); },
         2},
        {"Shift-click", 0,
         [&] { QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(1)); },
         1},
        {"selection set by the program", 0, [&] { window.patch_list->SetListIndex(2); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        window.update_patch_list(0);
        clickRow(c.selected);
        c.act();
        ASSERT_EQ(window.patch_list->ListIndex(), c.expectedRow);
        // A row of -1 has no text in shows and means the cleared display, so it is tested before
        // it could be used as an index.
        EXPECT_EQ(display(), c.expectedRow < 0 ? "Install, disabled, \"\"" : shows[c.expectedRow]);
    }
}

// A click on the empty area below the rows clears the list's selection, and with it
// the row display: "Install" must not act on a row that is no longer selected.
TEST_F(PatchListTest, AClickBelowTheRowsClearsTheSelectionAndTheDisplay) {
    clickRow(1);
    ASSERT_EQ(display(), "Uninstall, enabled, \"second patch\"");
    const QRect last = tree()->visualItemRect(tree()->topLevelItem(2));
    // Makes sure that the point 10 pixels below the last row still lies inside the list; otherwise
    // the click would test something else.
    ASSERT_LT(last.bottom() + 10, tree()->viewport()->height());
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                      {last.center().x(), last.bottom() + 10});
    EXPECT_EQ(window.patch_list->ListIndex(), -1);
    EXPECT_EQ(display(), "Install, disabled, \"\"");
}

// The list keeps its rows when a later reading finds no library.
TEST_F(PatchListTest, WithNoLibrarySelectedTheListClearsTheDisplayAndTakesNoClickOrKey) {
    clickRow(1);
    // Leaves the pop-up without a library while the old patch rows remain, so there are rows to
    // click that belong to no library.
    masterList({});
    choosePatches();
    ASSERT_EQ(window.library_popup->ListIndex(), -1);
    ASSERT_EQ(window.patch_list->ListCount(), 3);
    EXPECT_EQ(display(), "Uninstall, enabled, \"second patch\"") << "the tab left it alone";

    clickRow(2);
    EXPECT_EQ(window.patch_list->ListIndex(), 1) << "the click was consumed";
    // Selection and display part here: row 1 is still selected, but there is no library whose
    // patch the display could describe.
    EXPECT_EQ(display(), "Install, disabled, \"\"");
    clickRow(1);
    key(Qt::Key_Down);
    EXPECT_EQ(window.patch_list->ListIndex(), 1) << "the key was consumed";
    EXPECT_EQ(display(), "Install, disabled, \"\"");
}

TEST_F(PatchListTest, AddCopiesThePackageAndShowsWhatItHolds) {
    const FolderItem chosen = package(packages, "new.qv", "hangemhigh", "made today");
    add(chosen);
    EXPECT_EQ(dialogs.shown().back().kind, Kind::OpenFile);
    EXPECT_EQ(dialogs.shown().back().text, "Quarvelt Package (*.qv)");
    EXPECT_EQ(readFile(library.Child("new.qv")), readFile(chosen));
    EXPECT_EQ(listRows().back(), "new.qv | hangemhigh");
    // An added patch starts as not applied, which the red picture here and the mark in the library
    // file below both show.
    EXPECT_EQ(window.patch_list->RowPicture(3), quarvelt::icon_red_small2());
    // Adding selects no row, not even the new one, so the display stays empty until the click.
    EXPECT_EQ(display(), "Install, disabled, \"\"");
    clickRow(3);
    EXPECT_EQ(display(), "Install, enabled, \"made today\"");
    EXPECT_NE(readFile(first).find("<patch file=\"new.qv\" applied=\"false\" />\n</library>"),
              std::string::npos);
    EXPECT_TRUE(errors().empty());
}

// How the texts are read: the map name stops at 31 bytes, the description at its offset.
TEST_F(PatchListTest, AddReadsTheMapNameAndTheDescriptionAsTheLibraryDoes) {
    // 32 letters are one more than is read, so a reader without the limit would give more than the
    // 31 expected below.
    std::string noZero = library_fixtures::Package(std::string(32, 'n'), "described");
    writeFile(packages.Child("long.qv"), noZero);
    std::string emptyDescription = library_fixtures::Package("map", "");
    writeFile(packages.Child("empty.qv"), emptyDescription);
    std::string pastTheEnd = library_fixtures::Package("map", "text");
    // With this byte changed the description cannot be found and reads as empty, while the add
    // itself goes through without an error.
    pastTheEnd[72] = '\x7f';
    writeFile(packages.Child("past.qv"), pastTheEnd);
    // Four bytes end before the place of the map name, so the target reads as empty too.
    writeFile(packages.Child("short.qv"), "head");

    for (const char* name : {"long.qv", "empty.qv", "past.qv", "short.qv"})
        add(packages.Child(name));
    // Three patches from the fixture and four added make seven. The check stops the test on
    // another number, because indexes up to 6 are used below.
    ASSERT_EQ(window.libraries[0].patches.size(), 7u);
    const auto& patches = window.libraries[0].patches;
    EXPECT_EQ(patches[3].target, std::string(31, 'n'));
    EXPECT_EQ(patches[3].description, "described");
    EXPECT_EQ(patches[4].description, "");
    EXPECT_EQ(patches[5].description, "");
    EXPECT_EQ(patches[6].target, "");
    EXPECT_TRUE(errors().empty()) << "a file that is no package still gives some texts";
}

// The file in the library folder is what an install would use, so it is never replaced.
TEST_F(PatchListTest, AddOfANameTheLibraryFolderHoldsUsesThatFileUntouched) {
    const std::string kept = readFile(library.Child("b.qv"));
    // The chosen file has other texts than the one in the folder, so the row tells which of the
    // two was read.
    add(package(packages, "b.qv", "other map", "other text"));
    EXPECT_EQ(readFile(library.Child("b.qv")), kept);
    EXPECT_EQ(listRows().back(), "b.qv | sidewinder");

    add(library.Child("a.qv"));  // the very file in the library folder
    EXPECT_EQ(listRows().back(), "a.qv | bloodgulch");
    // Still the five entries of the start: neither Add made a file, although a.qv and b.qv now
    // have two rows each.
    EXPECT_EQ(entriesIn(library), 5u);
}

// The library folder's own files, and names that no library file can hold (a file name
// may be any bytes but '/' and 0), so that the library would no longer load.
// A name too long for its column is cut in the middle, so its extension shows, and its
// tooltip gives it whole; a cell that shows its whole text has none.
TEST_F(PatchListTest, ACutRowShowsItsWholeNameInATooltip) {
    // 247 letters and the extension make 250 bytes: far too long for the column, but within the
    // 255 that file systems commonly allow for a name.
    const std::string name = std::string(247, 'n') + ".qv";
    package(library, name, "bloodgulch", "a long one");
    // Overwrites the fixture's library file, so the long name is row 1 and the short a.qv above it
    // serves as the uncut case.
    libraryFile("Library 1.lib", maps, {{"a.qv"}, {name}});
    choosePatches();
    ASSERT_EQ(window.patch_list->Cell(1, 0), name);
    EXPECT_EQ(tree()->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(rowToolTip(1, 0), name);
    EXPECT_EQ(rowToolTip(1, 1), "");
    EXPECT_EQ(rowToolTip(0, 0), "");
}

TEST_F(PatchListTest, AddIsRefusedForTheFoldersOwnFilesAndNamesNoLibraryFileCanHold) {
    const std::string before = readFile(first);
    // The first four names are kept for the folder's own files whatever the case of their letters,
    // even where no such file exists yet. The fifth is not valid UTF-8 and the sixth holds a
    // control character, and XML text can carry neither.
    for (const char* name : {"index.xml", "Library 2.lib", "library 12.LIB", "INDEX.XML",
                             "\xE9t\xE9.qv", "a\x01.qv"}) {
        SCOPED_TRACE(name);
        dialogs.clear();
        add(package(packages, name, "map", "text"));
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_NE(errors()[0].find(name), std::string::npos) << errors()[0];
    }
    EXPECT_EQ(entriesIn(library), 5u) << "nothing copied";
    EXPECT_EQ(window.libraries[0].patches.size(), 3u);
    EXPECT_EQ(readFile(first), before);
}

TEST_F(PatchListTest, AFailedCopyLeavesNothingUnderTheNameAndAddsNothing) {
    const FolderItem big =
        package(packages, "big.qv", "map", std::string(64 * 1024, 'd'));  // disk full half-way
    const std::string before = readFile(first);
    {
        // The package is larger than 64 KiB, so a limit of 16 KiB lets the copy begin and breaks
        // it off on the way.
        testing_support::FileSizeLimit full(16 * 1024);
        add(big);
    }
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "Could not copy the patch file into the library folder: " +
                               library.Child("big.qv").AbsolutePath() + "\nFile too large");
    EXPECT_EQ(entriesIn(library), 5u) << "no partial file, no temporary file";
    EXPECT_EQ(window.libraries[0].patches.size(), 3u);
    EXPECT_EQ(readFile(first), before);

    // Add uses a file that already stands under the name. Had the failed copy left a part behind,
    // this second Add would take that part for the package, so nothing may remain.
    add(big);
    EXPECT_EQ(readFile(library.Child("big.qv")), readFile(big)) << "a later Add copies it whole";
}

// The copy's temporary file is named so that it never passes the length a name may have.
TEST_F(PatchListTest, AddTakesAPackageNameOfTheLongestLength) {
    // 252 letters and the extension make 255, the longest name common file systems take. A
    // temporary name made by adding an ending to this one would be refused.
    const std::string name = std::string(252, 'p') + ".qv";
    const FolderItem chosen = package(packages, name, "longest", "a long name");
    add(chosen);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(readFile(library.Child(name)), readFile(chosen));
    EXPECT_EQ(listRows().back(), name + " | longest");
    EXPECT_EQ(entriesIn(library), 6u) << "no temporary file left";
    EXPECT_NE(readFile(first).find("<patch file=\"" + name + "\" applied=\"false\" />"),
              std::string::npos);
}

TEST_F(PatchListTest, AddOfAFileThatCannotBeReadAddsNothing) {
    // The name is already held in the library folder, but by a folder, which cannot be read as a
    // package. The add has to fail although the chosen file itself is in order.
    temp.makeFolder("app/Data/Library/folder.qv");
    add(package(packages, "folder.qv", "map", "text"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("folder.qv"), std::string::npos);
    EXPECT_EQ(window.libraries[0].patches.size(), 3u);
}

TEST_F(PatchListTest, AddWithNoLibraryOrACancelledDialogDoesNothing) {
    add(std::nullopt);
    EXPECT_EQ(window.libraries[0].patches.size(), 3u);
    masterList({});
    choosePatches();
    // Forgets the cancelled dialog from above, so the check below sees what the last press opened.
    dialogs.clear();
    press(window.add_push);
    EXPECT_TRUE(dialogs.shown().empty()) << "no dialog without a library";
}

TEST_F(PatchListTest, AddOfOnePackageToTwoLibrariesSharesTheFile) {
    libraryFile("Library 2.lib", otherMaps, {});
    masterList({"Library 1.lib", "Library 2.lib"});
    choosePatches();
    window.library_popup->SetListIndex(1);
    // The texts differ from those of the a.qv already in the folder, so a row with bloodgulch
    // proves that the standing file was used.
    add(package(packages, "a.qv", "changed", "changed"));
    EXPECT_EQ(listRows(), Strings{"a.qv | bloodgulch"});
    // The five entries of the start and Library 2.lib make six.
    EXPECT_EQ(entriesIn(library), 6u) << "no second copy";
}

TEST_F(PatchListTest, RemoveRefusesAnInstalledPatch) {
    const std::string before = readFile(first);
    // Row 1 is the applied patch. The refusal leaves the row, the library file and the package as
    // they were, so nothing is half removed.
    removeRow(1);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("b.qv"), std::string::npos);
    EXPECT_EQ(listRows().size(), 3u);
    EXPECT_EQ(readFile(first), before);
    EXPECT_TRUE(library.Child("b.qv").Exists());
}

TEST_F(PatchListTest, RemoveDeletesThePackageOnlyWhenNoEntryNamesItAnyMore) {
    // Gives a.qv a second row in the same library, at index 3; c.qv gets its second entry from
    // another library below.
    add(library.Child("a.qv"));
    libraryFile("Library 2.lib", otherMaps, {{"c.qv"}});
    masterList({"Library 1.lib", "Library 2.lib"});
    choosePatches();
    ASSERT_EQ(listRows().size(), 4u);

    // Works from the bottom up, so the numbers of the rows still to be removed do not shift.
    removeRow(3);
    EXPECT_TRUE(library.Child("a.qv").Exists()) << "row 0 still names it";
    removeRow(2);
    EXPECT_TRUE(library.Child("c.qv").Exists()) << "the second library still names it";
    // Row 3 took one of the two entries for a.qv. This is the last one in either library, so the
    // package file goes with it.
    removeRow(0);
    EXPECT_FALSE(library.Child("a.qv").Exists());
    EXPECT_EQ(listRows(), Strings{"b.qv | sidewinder"});
    EXPECT_EQ(readFile(first), "<library>\n<target address=\"" + maps.AbsolutePath() +
                                   "\" />\n<patch file=\"b.qv\" applied=\"true\" />\n</library>\n");
    EXPECT_EQ(display(), "Install, disabled, \"\"");
    EXPECT_TRUE(errors().empty());
}

// The alert of a package file that stays says why it could not be deleted.
TEST_F(PatchListTest, RemoveThatCannotDeleteThePackageSaysWhy) {
    // Makes the deletion fail with a chosen error, so the test does not depend on file
    // permissions, which would not stop a run as root.
    platform::InjectFault({platform::SystemCall::Remove, 1, EACCES});
    removeRow(0);
    // Ends the fault right after the press, so it cannot reach file operations made later in the
    // same process.
    platform::ClearInjectedFaults();
    EXPECT_EQ(errors(), Strings{"Could not delete the patch file: " +
                                library.Child("a.qv").AbsolutePath() + "\nPermission denied"});
    EXPECT_TRUE(library.Child("a.qv").Exists());
    EXPECT_EQ(listRows().size(), 2u) << "the entry goes all the same";
}

TEST_F(PatchListTest, RemoveOfTheLastRowEmptiesTheList) {
    // Leaves one unapplied patch in the library, so removing row 0 is not refused and empties the
    // list.
    libraryFile("Library 1.lib", maps, {{"a.qv"}});
    choosePatches();
    std::filesystem::remove(library.Child("a.qv").Path());  // already gone: nothing to delete
    removeRow(0);
    EXPECT_TRUE(listRows().empty());
    EXPECT_EQ(display(), "Install, disabled, \"\"");
    EXPECT_EQ(readFile(first),
              "<library>\n<target address=\"" + maps.AbsolutePath() + "\" />\n</library>\n");
    // A package that is already gone raises no alert; the aim of the deletion is reached without
    // it.
    EXPECT_TRUE(errors().empty());
}

TEST_F(PatchListTest, RemoveWithNoRowSelectedDoesNothing) {
    const std::string before = readFile(first);
    // The fixture leaves no row selected, so the press has nothing to act on and not even an alert
    // follows.
    press(window.remove_push);
    EXPECT_EQ(listRows().size(), 3u);
    EXPECT_EQ(readFile(first), before);
    EXPECT_TRUE(dialogs.shown().empty());
}

// A hand-edited library file may list the library folder's own files as patches.
TEST_F(PatchListTest, RemoveNeverDeletesTheLibraryFoldersOwnFiles) {
    // None of the four is marked applied, so Remove is not refused and its choice between deleting
    // and keeping the file is what gets tested. Library 2.lib is in no master list, so being
    // listed cannot be what protects it, while mine.lib is listed but lacks the numbered name.
    libraryFile("Library 1.lib", maps,
                {{"Library 1.lib"}, {"index.xml"}, {"Library 2.lib"}, {"mine.lib"}});
    libraryFile("Library 2.lib", maps, {});  // unlisted
    const FolderItem mine = libraryFile("mine.lib", otherMaps, {});
    masterList({"Library 1.lib", "mine.lib"});
    choosePatches();
    ASSERT_EQ(listRows().size(), 4u);
    // Takes row 0 each time, because the rows below move up after a removal.
    for (int i = 0; i < 4; ++i)
        removeRow(0);
    EXPECT_TRUE(listRows().empty());
    EXPECT_TRUE(first.Exists());
    EXPECT_TRUE(index().Exists());
    EXPECT_TRUE(library.Child("Library 2.lib").Exists());
    EXPECT_TRUE(mine.Exists());
    EXPECT_TRUE(errors().empty());
}

}  // namespace
