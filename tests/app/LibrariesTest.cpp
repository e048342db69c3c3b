/*
 * Drives the Patches tab through its own buttons and pop-up and compares the library files on
 * disk, the rows shown and the alerts raised with what is expected. A test writes library files
 * and a master list into a temporary folder and then calls choosePatches(), which makes the window
 * read them; a change made on disk is not seen before the next reading. Folder dialogs take their
 * answers from a queue, so QueueFile() has to come before the press that opens the dialog. The
 * later tests make a write fail through a size limit on files and compare the contents before and
 * after.
 */
#include <filesystem>
#include <functional>

#include <QAbstractItemView>
#include <QComboBox>

#include "tests/app/PatchesTabFixture.h"
#include "tests/support/Fifo.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using platform::FolderItem;
using testing_support::entriesIn;
using testing_support::FifoGuard;
using testing_support::readFile;
using testing_support::writeFile;
using Strings = std::vector<std::string>;

// Adds nothing of its own: the window, the temporary folders and the queued dialogs come from
// PatchesTabTest. Googletest builds a new fixture object for each test, so a test writes the
// library files it needs itself.
class LibrariesTest : public PatchesTabTest {};

TEST_F(LibrariesTest, AnEmptyMasterListShowsNoLibraryAndChangesNothingElse) {
    // No master list is written here, so the one the fixture starts with is read. Without rows the
    // selected index is -1 and not 0, which code that indexes window.libraries with it has to
    // check.
    choosePatches();
    EXPECT_TRUE(popupRows().empty());
    EXPECT_EQ(window.library_popup->ListIndex(), -1);
    EXPECT_TRUE(window.libraries.empty());
    EXPECT_EQ(display(), "Install, disabled, \"\"");
    EXPECT_TRUE(dialogs.shown().empty());
}

// Files 1 and 3 load; every other child is no library, and none of them is reported.
TEST_F(LibrariesTest, LoadsTheListedLibrariesInOrderAndSkipsTheRest) {
    package(library, "a.qv", "bloodgulch", "first");
    // Library 1 has one patch and Library 3 has none, so the single patch row checked at the end
    // can come from Library 1 alone.
    libraryFile("Library 1.lib", maps, {{"a.qv", true}});
    libraryFile("Library 3.lib", otherMaps, {});
    writeFile(library.Child("Library 4.lib"), "<library");  // not well-formed
    // Whole libraries that would load, had their entries been taken as they stand.
    writeFile(temp.child("app/Data/outside.lib"), readFile(library.Child("Library 1.lib")));
    temp.makeFolder("app/Data/Library/sub");
    writeFile(library.Child("sub/Library 9.lib"), readFile(library.Child("Library 1.lib")));
    // Library 1 and Library 3 are the two entries that load. Library 3 stands in an element named
    // other, so reading goes by the file attribute and not by the element's name. The rest fail in
    // different ways: no attribute or an empty one, no file behind the name (Library 2), broken
    // XML (Library 4), a path that leaves the folder or goes below it, the dot names, and the
    // master list itself.
    writeFile(index(),
              "<list>\n"
              "  <library file=\"Library 1.lib\"/>\n"
              "  <!-- a note -->\n"
              "  text\n"
              "  <library/>\n"
              "  <library file=\"\"/>\n"
              "  <library file=\"Library 2.lib\"/>\n"
              "  <library file=\"Library 4.lib\"/>\n"
              "  <library file=\"../outside.lib\"/>\n"
              "  <library file=\"sub/Library 9.lib\"/>\n"
              "  <library file=\".\"/>\n"
              "  <library file=\"..\"/>\n"
              "  <library file=\"index.xml\"/>\n"
              "  <other file=\"Library 3.lib\"/>\n"
              "</list>\n");
    const std::string before = readFile(index());

    choosePatches();
    EXPECT_EQ(popupRows(), (Strings{maps.AbsolutePath(), otherMaps.AbsolutePath()}));
    EXPECT_EQ(window.library_popup->ListIndex(), 0);
    ASSERT_EQ(window.libraries.size(), 2u);
    // Index 1 holds file 3: skipped entries leave no gap in the vector, so an index into libraries
    // matches a pop-up row and not the number in a file name.
    EXPECT_EQ(window.libraries[1].my_file, library.Child("Library 3.lib"));
    EXPECT_EQ(listRows(), Strings{"a.qv | bloodgulch"}) << "row 0's patches are shown";
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(readFile(index()), before) << "the master list is never changed by reading";
}

// Each breakage is reported with the file's path; the libraries shown before are gone.
// Two maps folders far down one long path: the pop-up cuts each in the middle, so the
// folders that tell them apart stay in sight, and a tooltip gives the whole path; a path
// that fits has none.
TEST_F(LibrariesTest, ThePopupCutsLongPathsInTheMiddleAndShowsThemWholeInATooltip) {
    // The shared beginning is long enough that a cut at the end would make both paths look the
    // same. The second path gets 200 more characters to be too long even for the open list; they
    // form one folder name, which stays below the usual limit of 255 bytes.
    const std::string shared = "Games/Halo Custom Edition/" + std::string(120, 'p') + "/";
    const FolderItem first = temp.makeFolder(shared + "maps of the first library");
    const FolderItem second = temp.makeFolder(shared + std::string(200, 's') + "/second maps");
    libraryFile("Library 1.lib", first, {});
    libraryFile("Library 2.lib", second, {});
    // A path short enough to be shown whole, for the cases that expect no tooltip.
    libraryFile("Library 3.lib", "/maps", {});
    masterList({"Library 1.lib", "Library 2.lib", "Library 3.lib"});
    choosePatches();
    platform::PopupMenu& popup = *window.library_popup;
    QWidget* face = popup.widget();

    const std::string shown = popup.ShownText();
    // A shorter text proves that something was cut; the first four characters and the last word
    // both survive, which puts the cut between them.
    EXPECT_LT(shown.size(), first.AbsolutePath().size());
    EXPECT_EQ(shown.substr(0, 4), first.AbsolutePath().substr(0, 4));
    EXPECT_TRUE(shown.ends_with("library")) << shown;
    EXPECT_EQ(toolTipAt(face, face->rect().center()), first.AbsolutePath());
    popup.SetListIndex(2);
    EXPECT_EQ(popup.ShownText(), "/maps");
    EXPECT_EQ(toolTipAt(face, face->rect().center()), "");

    // The open list is as wide as the screen lets it be: the second path is cut there.
    auto* combo = static_cast<QComboBox*>(face);
    // The rows need to be laid out before visualRect() can give a place to hover over, so the list
    // is opened first.
    combo->showPopup();
    QAbstractItemView* rows = combo->view();
    EXPECT_EQ(rows->textElideMode(), Qt::ElideMiddle);
    // visualRect() answers in the coordinates of the viewport, so the hover goes to the viewport
    // and not to the view around it.
    const auto rowTip = [&](int row) {
        return toolTipAt(rows->viewport(), rows->visualRect(rows->model()->index(row, 0)).center());
    };
    EXPECT_EQ(rowTip(1), second.AbsolutePath());
    EXPECT_EQ(rowTip(2), "");
    combo->hidePopup();
}

TEST_F(LibrariesTest, AMasterListThatCannotBeReadIsReportedAndTheProgramGoesOn) {
    // Taken as text once, because later breakages remove the folders this path runs through.
    const std::string indexPath = index().AbsolutePath();
    // A title and an action that spoils a working setup. The captures are by reference, so an
    // action works on the fixture's current folders. In the second entry the inner library element
    // is left open, so the end tag of list does not match it.
    const std::vector<std::pair<const char*, std::function<void()>>> breakages = {
        {"missing", [&] { std::filesystem::remove(index().Path()); }},
        {"not well-formed", [&] { writeFile(index(), "<list><library file=\"x\"></list>"); }},
        {"empty", [&] { writeFile(index(), ""); }},
        {"a folder",
         [&] {
             // The file has to go first: a directory cannot be created under a name that a file
             // still holds.
             std::filesystem::remove(index().Path());
             std::filesystem::create_directory(index().Path());
         }},
        {"library folder missing",
         [&] { std::filesystem::remove_all(temp.child("app/Data/Library").Path()); }},
        {"data folder missing",
         [&] { std::filesystem::remove_all(temp.child("app/Data").Path()); }},
    };
    // Each turn loads one library successfully before breaking anything. The empty pop-up
    // afterwards thus proves that old rows were dropped, and not that there had been none.
    for (const auto& [what, breakIt] : breakages) {
        SCOPED_TRACE(what);
        // The last line of the loop removes the whole Data folder, so folder, library file and
        // master list are made again here.
        temp.makeFolder("app/Data/Library");
        libraryFile("Library 1.lib", maps, {});
        masterList({"Library 1.lib"});
        choosePatches();
        ASSERT_EQ(popupRows().size(), 1u);

        breakIt();
        // Drops what the first reading may have shown, so the one error counted below belongs to
        // the reading of the broken list.
        dialogs.clear();
        choosePatches();
        EXPECT_TRUE(popupRows().empty());
        EXPECT_EQ(window.library_popup->ListIndex(), -1);
        EXPECT_TRUE(window.libraries.empty());
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_NE(errors()[0].find(indexPath), std::string::npos) << errors()[0];
        // After the folder case a directory stands under the master list's name, and a file could
        // not be written over it in the next turn.
        std::filesystem::remove_all(temp.child("app/Data").Path());
    }
}

// Opening a FIFO would wait for its other end for ever: a FIFO under the name of a
// library file, a package or the master list is a file that cannot be opened.
TEST_F(LibrariesTest, FifosInTheLibraryFolderAreSkippedWithoutWaiting) {
    package(library, "b.qv", "sidewinder", "kept");
    // The readable file comes second both times: Library 2 after Library 1, and b.qv after a.qv. A
    // reading that stopped at the first FIFO would show nothing.
    libraryFile("Library 2.lib", maps, {{"a.qv"}, {"b.qv"}});
    masterList({"Library 1.lib", "Library 2.lib"});
    {
        FifoGuard libraryFifo(library.Child("Library 1.lib"));
        FifoGuard packageFifo(library.Child("a.qv"));
        choosePatches();
        EXPECT_FALSE(libraryFifo.Blocked());
        EXPECT_FALSE(packageFifo.Blocked());
    }
    EXPECT_EQ(popupRows(), Strings{maps.AbsolutePath()});
    EXPECT_EQ(listRows(), Strings{"b.qv | sidewinder"});
    EXPECT_TRUE(dialogs.shown().empty());

    // The name must be free before a FIFO can take it; unlike the two names used above, this one
    // belongs to a file that exists.
    std::filesystem::remove(index().Path());
    {
        FifoGuard masterListFifo(index());
        choosePatches();
        EXPECT_FALSE(masterListFifo.Blocked());
    }
    EXPECT_TRUE(popupRows().empty());
    // A FIFO under a library's or package's name is passed over in silence, but under the master
    // list's name it is an error, as for other master lists that cannot be read.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find(index().AbsolutePath()), std::string::npos) << errors()[0];
}

TEST_F(LibrariesTest, ALibraryWhoseMapsFolderIsGoneKeepsItsRowAndFolderGivesItAnother) {
    // child() names the folder without making it, so the library file points to a path with
    // nothing behind it.
    const std::string gone = temp.child("gone maps").AbsolutePath();
    package(library, "a.qv", "a", "");
    package(library, "b.qv", "b", "");
    libraryFile("Library 1.lib", maps, {});
    const FolderItem second = libraryFile("Library 2.lib", gone, {{"a.qv", true}, {"b.qv", false}});
    masterList({"Library 1.lib", "Library 2.lib"});
    choosePatches();
    EXPECT_EQ(popupRows(), (Strings{maps.AbsolutePath(), gone}));
    // No usable folder stands behind this row, yet the pop-up shows the path just as the library
    // file has it.
    EXPECT_FALSE(window.libraries[1].address);

    window.library_popup->SetListIndex(1);
    EXPECT_EQ(listRows(), (Strings{"a.qv | a", "b.qv | b"}));
    // Selects a patch first, so that the -1 expected after the change shows the selection being
    // dropped.
    clickRow(0);
    dialogs.QueueFile(otherMaps);
    press(window.folder_lib_push);

    const auto folderDialog = dialogs.shown().back();
    EXPECT_EQ(folderDialog.kind, Kind::SelectFolder);
    EXPECT_EQ(folderDialog.text, "Maps Folder");
    EXPECT_EQ(folderDialog.prompt, "Select the new maps folder for this library");
    EXPECT_EQ(folderDialog.actionCaption, "Select");
    EXPECT_EQ(popupRows(), (Strings{maps.AbsolutePath(), otherMaps.AbsolutePath()}));
    // The changed library stays selected in the pop-up, while the patch list below keeps its rows
    // and loses its selection.
    EXPECT_EQ(window.library_popup->ListIndex(), 1);
    EXPECT_EQ(listRows(), (Strings{"a.qv | a", "b.qv | b"}));
    EXPECT_EQ(window.patch_list->ListIndex(), -1);
    EXPECT_EQ(display(), "Install, disabled, \"\"");
    // The applied marks survive the change of folder: a.qv stays true and b.qv stays false,
    // although the target is now another folder.
    EXPECT_EQ(readFile(second), "<library>\n<target address=\"" + otherMaps.AbsolutePath() +
                                    "\" />\n<patch file=\"a.qv\" applied=\"true\" />\n"
                                    "<patch file=\"b.qv\" applied=\"false\" />\n</library>\n");
}

TEST_F(LibrariesTest, FolderWhoseLibraryFileCannotBeWrittenLastsUntilTheNextReading) {
    const FolderItem first = libraryFile("Library 1.lib", maps, {});
    masterList({"Library 1.lib"});
    choosePatches();
    const std::string before = readFile(first);
    dialogs.QueueFile(otherMaps);
    {
        // A limit of 8 bytes cannot hold even the opening tag of a library file, which takes 9, so
        // the save fails. The block ends the limit right after the press, before other files are
        // written.
        testing_support::FileSizeLimit full(8);
        press(window.folder_lib_push);
    }
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(readFile(first), before);
    // The new folder holds in memory while the file still names the old one. The next reading goes
    // by the file, and the change is gone.
    EXPECT_EQ(popupRows(), Strings{otherMaps.AbsolutePath()});
    choosePatches();
    EXPECT_EQ(popupRows(), Strings{maps.AbsolutePath()});
}

TEST_F(LibrariesTest, CancellingAFolderDialogChangesNothing) {
    const FolderItem first = libraryFile("Library 1.lib", maps, {});
    masterList({"Library 1.lib"});
    choosePatches();
    const std::string index_before = readFile(index());
    const std::string library_before = readFile(first);

    // An empty optional is the answer of a cancelled dialog; each press takes one from the queue.
    dialogs.QueueFile(std::nullopt);
    press(window.new_lib_push);
    dialogs.QueueFile(std::nullopt);
    press(window.folder_lib_push);

    // The two entries are the master list and Library 1.lib, so New has created no file.
    EXPECT_EQ(entriesIn(library), 2u);
    EXPECT_EQ(readFile(index()), index_before);
    EXPECT_EQ(readFile(first), library_before);
    EXPECT_EQ(popupRows(), Strings{maps.AbsolutePath()});
    EXPECT_EQ(dialogs.shown().size(), 2u) << "the two folder dialogs, and nothing else";
}

TEST_F(LibrariesTest, TheNewLibraryNumberSkipsEveryNameThatIsTakenOrListed) {
    // listed are the names in the master list, standing the files in the folder, and loaded the
    // number of libraries that could be read. The three can disagree, and the number chosen must
    // avoid a clash with both the list and the folder.
    struct Case {
        const char* what;
        Strings listed;
        Strings standing;
        int loaded;
        int expected;
    };
    // The results fit a search that starts at loaded + 1 and goes up past names that are listed or
    // standing. With 1 and 3 on disk and 2 loaded it starts at 3, which is taken, and ends at 4.
    // With 1 and 5 and 2 loaded, 3 is free at once, so number 2 stays unused.
    const std::vector<Case> cases = {
        {"no library yet", {}, {}, 0, 1},
        {"1 to 3 listed and standing", {"1", "2", "3"}, {"1", "2", "3"}, 3, 4},
        {"file 2 missing: its name stays listed", {"1", "2", "3"}, {"1", "3"}, 2, 4},
        {"an unlisted file stands", {}, {"1"}, 0, 2},
        {"a listed name in other letters", {"1", "library 2.LIB"}, {"1"}, 1, 3},
        {"gaps are filled from the count on", {"1", "5"}, {"1", "5"}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left from the case before would count as standing, so the folder is emptied for
        // each case.
        std::filesystem::remove_all(library.Path());
        temp.makeFolder("app/Data/Library");
        Strings listed;
        // A string of one character is a number and is turned into its file name. A longer one is
        // taken as it stands, which is how a name in other letters gets into the list.
        for (const std::string& n : c.listed)
            listed.push_back(n.size() == 1 ? quarvelt::LibraryFileName(std::stoi(n)) : n);
        masterList(listed);
        // Empty files are enough here: their names are what counts, and the number loaded is
        // passed in by the case.
        for (const std::string& n : c.standing)
            writeFile(library.Child(quarvelt::LibraryFileName(std::stoi(n))), "");
        const auto list = quarvelt::MasterList::Load(index());
        ASSERT_TRUE(list);
        EXPECT_EQ(quarvelt::NewLibraryNumber(*list, library, c.loaded), c.expected);
    }
}

TEST_F(LibrariesTest, NewCreatesTheNextLibraryAndSelectsTheFirstRow) {
    libraryFile("Library 1.lib", otherMaps, {});
    libraryFile("Library 3.lib", otherMaps, {});
    // Library 2 is listed without a file, so two libraries load. Counting alone would give 3,
    // which is both listed and standing, and so the new file becomes Library 4.
    masterList({"Library 1.lib", "Library 2.lib", "Library 3.lib"});
    choosePatches();
    ASSERT_EQ(window.libraries.size(), 2u);

    dialogs.QueueFile(maps);
    press(window.new_lib_push);
    const auto folderDialog = dialogs.shown().back();
    EXPECT_EQ(folderDialog.text, "Maps Folder");
    EXPECT_EQ(folderDialog.prompt, "Select the maps folder for this library");
    EXPECT_EQ(folderDialog.actionCaption, "Select");

    EXPECT_EQ(readFile(library.Child("Library 4.lib")),
              "<library>\n<target address=\"" + maps.AbsolutePath() + "\" />\n</library>\n");
    const auto list = platform::XmlDocument::Load(index());
    ASSERT_TRUE(list);
    const platform::XmlNode root = list->DocumentElement();
    // The entry for the missing Library 2 is kept: three old entries and the new one at the end
    // make four.
    ASSERT_EQ(root.ChildCount(), 4);
    EXPECT_EQ(root.Child(3).Name(), "library");
    EXPECT_EQ(root.Child(3).GetAttribute("file"), "Library 4.lib");
    // The first two rows read alike because both libraries point to the same folder; rows are not
    // merged by path.
    EXPECT_EQ(popupRows(),
              (Strings{otherMaps.AbsolutePath(), otherMaps.AbsolutePath(), maps.AbsolutePath()}));
    EXPECT_EQ(window.library_popup->ListIndex(), 0) << "the first library, not the new one";
    EXPECT_TRUE(errors().empty());
}

TEST_F(LibrariesTest, NewOnAnEmptyMasterListMakesLibraryOneAndShowsIt) {
    choosePatches();
    dialogs.QueueFile(maps);
    press(window.new_lib_push);
    EXPECT_TRUE(library.Child("Library 1.lib").Exists());
    EXPECT_EQ(popupRows(), Strings{maps.AbsolutePath()});
    // Row 0 is selected as in the test above, and with one library that row is the new one.
    EXPECT_EQ(window.library_popup->ListIndex(), 0);
    EXPECT_EQ(display(), "Install, disabled, \"\"");
}

TEST_F(LibrariesTest, NewWithAnUnreadableMasterListWritesNothing) {
    choosePatches();
    // Broken after the tab has read it, so the press of New is the first to meet the bad list.
    writeFile(index(), "<list>");
    dialogs.QueueFile(maps);
    press(window.new_lib_push);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find(index().AbsolutePath()), std::string::npos);
    // The one entry is the master list itself, so no library file is left that nothing lists.
    EXPECT_EQ(entriesIn(library), 1u);
    EXPECT_EQ(readFile(index()), "<list>");
}

TEST_F(LibrariesTest, NewWhoseLibraryFileCannotBeWrittenLeavesTheMasterListAsItWas) {
    choosePatches();
    const std::string before = readFile(index());
    dialogs.QueueFile(maps);
    {
        // The library file is written before its entry goes into the master list. This limit
        // already stops the first of the two writes, so the list is left alone.
        testing_support::FileSizeLimit full(8);
        press(window.new_lib_push);
    }
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(readFile(index()), before);
    EXPECT_EQ(entriesIn(library), 1u) << "no library file, no temporary file";
    EXPECT_TRUE(popupRows().empty());
}

// The library file is small enough to be written, the longer master list is not.
TEST_F(LibrariesTest, AMasterListThatCannotBeSavedStaysWholeAndIsNamed) {
    libraryFile("Library 1.lib", otherMaps, {});
    // 4096 filler characters lift the master list above the 2048 bytes allowed below. They stand
    // in an XML comment, so they do not count as an entry.
    writeFile(index(), "<list>\n  <!-- " + std::string(4096, 'x') +
                           " -->\n  <library file=\"Library 1.lib\"/>\n</list>\n");
    const std::string before = readFile(index());
    choosePatches();

    dialogs.QueueFile(maps);
    {
        testing_support::FileSizeLimit full(2048);
        press(window.new_lib_push);
    }
    ASSERT_EQ(errors().size(), 1u);
    // The second line is the system's text for a write past the size limit, so the reason has to
    // be carried from the failed write up to the dialog.
    EXPECT_EQ(errors()[0],
              "Could not save the library list: " + index().AbsolutePath() + "\nFile too large");
    EXPECT_EQ(readFile(index()), before);
    EXPECT_TRUE(library.Child("Library 2.lib").Exists()) << "it stays, unlisted";
    // The three entries are the master list, Library 1 and the unlisted Library 2.
    EXPECT_EQ(entriesIn(library), 3u) << "no temporary file is left";
    EXPECT_EQ(popupRows(), Strings{otherMaps.AbsolutePath()}) << "read again";

    // The limit has ended, so this save works. One library is loaded and the search starts at 2,
    // but Library 2.lib stands in the folder, which leads to 3.
    dialogs.QueueFile(maps);
    press(window.new_lib_push);
    EXPECT_TRUE(library.Child("Library 3.lib").Exists()) << "number 2 is taken from now on";
    EXPECT_EQ(popupRows(), (Strings{otherMaps.AbsolutePath(), maps.AbsolutePath()}));
}

}  // namespace
