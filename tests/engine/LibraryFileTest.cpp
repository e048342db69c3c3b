/*
 * Checks how a Library is written to its file and read back, mostly by comparing the file's whole
 * text. A test puts packages and a library file into a fresh temporary folder, either through
 * write() or as hand-made text, then loads it and looks at the address and the entries. Several
 * tests write the loaded library again to see what survives the round. The file itself holds the
 * address and, for each entry, a file name and an applied flag; an entry's target and description
 * come from its package, which therefore must exist before the load. Failures are judged by the
 * return value, the text left on disk and the alerts that the scripted dialog service recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Library.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/files/TextOutputStream.h"
#include "tests/engine/LibraryFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::FolderItem;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

// The end of line follows the last line too, so a comparison with a written file also checks that
// the file ends with one.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + platform::EndOfLine;
    }
    return text;
}

// Target and description stay unset: writing needs only these two fields, and a load takes the
// others from the package.
patch_class Entry(const std::string& filename, bool applied) {
    patch_class entry;
    entry.filename = filename;
    entry.applied = applied;
    return entry;
}

// A library folder with a maps folder beside it and the library file "Library 1.lib".
class LibraryFile : public testing::Test {
protected:
    // Must stay the first member: the folders below are made from it, and members are initialised
    // in the order of declaration.
    TempFolder temp;
    FolderItem libraryFolder = temp.makeFolder("Library");
    FolderItem maps = temp.makeFolder("maps");
    // This is just a path; nothing stands there until a test writes it, which lets one test put a
    // folder in its place.
    FolderItem file = libraryFolder.Child("Library 1.lib");
    platform::ScriptedDialogService dialogs;

    // After a load, the name given here comes back as the entry's target and the description as
    // its description.
    void AddPackage(const std::string& filename, const std::string& name,
                    const std::string& description) {
        writeFile(libraryFolder.Child(filename), library_fixtures::Package(name, description));
    }

    // Both arguments go in as they are, so the caller escapes them; each patch is a whole element,
    // which also lets a test leave an attribute out.
    std::string LibraryText(const std::string& address, const std::vector<std::string>& patches) {
        std::vector<std::string> lines = {"<library>", "<target address=\"" + address + "\" />"};
        lines.insert(lines.end(), patches.begin(), patches.end());
        lines.push_back("</library>");
        return Lines(lines);
    }

    // EXPECT is used because ASSERT cannot return from a function that yields a value. A failed
    // load is recorded and the test goes on, so callers assert the number of entries before they
    // index them.
    Library Loaded() {
        Library library;
        EXPECT_TRUE(library.load(file));
        return library;
    }
};

TEST_F(LibraryFile, WritesOneElementPerLine) {
    Library library;
    library.my_file = file;
    // Neither this folder nor the two packages exist: write() records the names without looking
    // for them.
    library.address = FolderItem("/x/maps");
    library.patches = {Entry("a.qv", true), Entry("b.qv", false)};

    ASSERT_TRUE(library.write());

    EXPECT_EQ(readFile(file), Lines({"<library>", "<target address=\"/x/maps\" />",
                                     "<patch file=\"a.qv\" applied=\"true\" />",
                                     "<patch file=\"b.qv\" applied=\"false\" />", "</library>"}));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(LibraryFile, RoundTripsAddressAndEntriesWithTheirPackageTexts) {
    AddPackage("a.qv", "bloodgulch", "Red base gets a tower");
    AddPackage("b.qv", "dangercanyon", "Night sky");
    Library written;
    written.my_file = file;
    written.address = maps;
    written.patches = {Entry("a.qv", true), Entry("b.qv", false)};
    ASSERT_TRUE(written.write());

    Library library = Loaded();

    ASSERT_TRUE(library.address.has_value());
    EXPECT_EQ(*library.address, maps);
    // The load sets my_file, which is why other tests can call write() on a loaded library without
    // naming a file.
    EXPECT_EQ(library.my_file, file);
    ASSERT_EQ(library.patches.size(), 2u);
    EXPECT_EQ(library.patches[0].filename, "a.qv");
    EXPECT_TRUE(library.patches[0].applied);
    EXPECT_EQ(library.patches[0].target, "bloodgulch");
    EXPECT_EQ(library.patches[0].description, "Red base gets a tower");
    EXPECT_EQ(library.patches[1].filename, "b.qv");
    EXPECT_FALSE(library.patches[1].applied);
    EXPECT_EQ(library.patches[1].target, "dangercanyon");
    EXPECT_EQ(library.patches[1].description, "Night sky");
}

TEST_F(LibraryFile, EscapesAttributesAndReadsThemBack) {
    // The tab and newline matter because an XML parser turns them into spaces when they stand
    // literally in an attribute; only as &#9; and &#10; do they come back unchanged.
    const FolderItem oddMaps = temp.makeFolder("maps & <more> \"quoted\"\tand\nlines");
    AddPackage("A&B.qv", "a", "first");
    AddPackage("<\"x\">.qv", "b", "second");
    Library written;
    written.my_file = file;
    written.address = oddMaps;
    written.patches = {Entry("A&B.qv", false), Entry("<\"x\">.qv", true)};
    ASSERT_TRUE(written.write());

    const std::string escapedMaps =
        temp.item().AbsolutePath() + "/maps &amp; &lt;more&gt; &quot;quoted&quot;&#9;and&#10;lines";
    EXPECT_EQ(
        readFile(file),
        LibraryText(escapedMaps, {"<patch file=\"A&amp;B.qv\" applied=\"false\" />",
                                  "<patch file=\"&lt;&quot;x&quot;&gt;.qv\" applied=\"true\" />"}));

    Library library = Loaded();
    // An optional without a value is unequal to any folder, so this also fails if the address was
    // not resolved.
    EXPECT_EQ(library.address, oddMaps);
    ASSERT_EQ(library.patches.size(), 2u);
    EXPECT_EQ(library.patches[0].filename, "A&B.qv");
    EXPECT_EQ(library.patches[1].filename, "<\"x\">.qv");
}

TEST_F(LibraryFile, DropsEntriesWhosePackageIsGoneAndForgetsThemOnWrite) {
    AddPackage("a.qv", "a", "kept");
    AddPackage("b.qv", "b", "deleted");
    writeFile(file,
              LibraryText(maps.AbsolutePath(), {"<patch file=\"a.qv\" applied=\"true\" />",
                                                "<patch file=\"b.qv\" applied=\"false\" />"}));
    // The package goes after the library file has named it, so the load meets an entry with
    // nothing behind it.
    ASSERT_TRUE(libraryFolder.Child("b.qv").Delete());

    Library library = Loaded();
    ASSERT_EQ(library.patches.size(), 1u);
    EXPECT_EQ(library.patches[0].filename, "a.qv");

    ASSERT_TRUE(library.write());
    EXPECT_EQ(readFile(file),
              LibraryText(maps.AbsolutePath(), {"<patch file=\"a.qv\" applied=\"true\" />"}));
}

TEST_F(LibraryFile, DropsEntriesThatNameNoPlainFileOfTheLibraryFolder) {
    // Each of these would resolve to a readable package if the name were followed.
    temp.makeFolder("Library/sub");
    writeFile(temp.child("outside.qv"), library_fixtures::Package("o", "outside"));
    writeFile(libraryFolder.Child("sub").Child("inner.qv"),
              library_fixtures::Package("i", "inner"));
    AddPackage("ok.qv", "ok", "fine");
    writeFile(
        file,
        LibraryText(
            maps.AbsolutePath(),
            {"<patch file=\"../outside.qv\" applied=\"false\" />",
             "<patch file=\"" + temp.child("outside.qv").AbsolutePath() + "\" applied=\"false\" />",
             "<patch file=\"sub/inner.qv\" applied=\"false\" />",
             "<patch file=\".\" applied=\"false\" />", "<patch file=\"..\" applied=\"false\" />",
             "<patch file=\"\" applied=\"false\" />", "<patch applied=\"false\" />",
             "<patch file=\"ok.qv\" applied=\"false\" />"}));

    Library library = Loaded();

    // The good entry stands last, after seven refused ones, so this also shows that a refused
    // entry does not end the load.
    ASSERT_EQ(library.patches.size(), 1u);
    EXPECT_EQ(library.patches[0].filename, "ok.qv");
}

// Only '/' separates the parts of a path here: a backslash is one more character of a name.
TEST_F(LibraryFile, AnEntryWithABackslashLoadsAndSurvivesAWrite) {
    AddPackage("my\\patch.qv", "bloodgulch", "kept");
    const std::string text =
        LibraryText(maps.AbsolutePath(), {"<patch file=\"my\\patch.qv\" applied=\"true\" />"});
    writeFile(file, text);

    Library library = Loaded();
    ASSERT_EQ(library.patches.size(), 1u);
    EXPECT_EQ(library.patches[0].filename, "my\\patch.qv");
    EXPECT_EQ(library.patches[0].description, "kept");

    ASSERT_TRUE(library.write());
    EXPECT_EQ(readFile(file), text);
}

TEST_F(LibraryFile, AppliedIsTheWordTrueInAnyLetterCase) {
    // The attribute is pasted whole into the element, so the last case, an empty string, means no
    // applied attribute at all. The case with a leading space shows that the value is not trimmed.
    struct Case {
        const char* attribute;
        bool applied;
    };
    const Case cases[] = {{"applied=\"true\"", true}, {"applied=\"True\"", true},
                          {"applied=\"tRUE\"", true}, {"applied=\"yes\"", false},
                          {"applied=\"1\"", false},   {"applied=\" true\"", false},
                          {"applied=\"\"", false},    {"", false}};
    AddPackage("a.qv", "a", "d");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        writeFile(file, LibraryText(maps.AbsolutePath(),
                                    {std::string("<patch file=\"a.qv\" ") + c.attribute + " />"}));
        Library library = Loaded();
        ASSERT_EQ(library.patches.size(), 1u);
        EXPECT_EQ(library.patches[0].applied, c.applied);
    }
}

TEST_F(LibraryFile, LibraryWithOnlyItsTargetHasNoEntries) {
    writeFile(file, LibraryText(maps.AbsolutePath(), {}));

    Library library = Loaded();

    EXPECT_EQ(library.address, maps);
    EXPECT_TRUE(library.patches.empty());
    ASSERT_TRUE(library.write());
    EXPECT_EQ(readFile(file), LibraryText(maps.AbsolutePath(), {}));
}

TEST_F(LibraryFile, UnresolvedAddressIsNoneAndWrittenBackUnchanged) {
    AddPackage("a.qv", "a", "d");
    // The same path in two forms: plain here, as address_text() gives it, and escaped in the file,
    // where & is &amp;. A write must escape the kept text once more to give the same bytes.
    const std::string gone = temp.item().AbsolutePath() + "/gone & lost";
    writeFile(file, LibraryText(temp.item().AbsolutePath() + "/gone &amp; lost",
                                {"<patch file=\"a.qv\" applied=\"true\" />"}));

    Library library = Loaded();
    EXPECT_FALSE(library.address.has_value());
    EXPECT_EQ(library.address_text(), gone);

    const std::string before = readFile(file);
    ASSERT_TRUE(library.write());
    EXPECT_EQ(readFile(file), before);
}

TEST_F(LibraryFile, MissingTargetElementTakesTheFirstPatchAsTarget) {
    AddPackage("a.qv", "a", "d");
    AddPackage("b.qv", "b", "d");
    // The first child element is taken as the target whatever its name. Here that is the a.qv
    // element, which has no address, so the address text is empty and only b.qv becomes an entry.
    writeFile(file, Lines({"<library>", "<patch file=\"a.qv\" applied=\"true\" />",
                           "<patch file=\"b.qv\" applied=\"false\" />", "</library>"}));

    Library library = Loaded();

    EXPECT_FALSE(library.address.has_value());
    EXPECT_EQ(library.address_text(), "");
    ASSERT_EQ(library.patches.size(), 1u);
    EXPECT_EQ(library.patches[0].filename, "b.qv");
}

TEST_F(LibraryFile, FileThatIsNoLibraryLoadsNothing) {
    AddPackage("a.qv", "a", "d");
    struct Case {
        const char* label;
        const char* text;
    };
    // The first case lacks just the closing tag: its target and patch could be read, yet no entry
    // may be kept from a file that breaks off.
    const Case cases[] = {
        {"not well-formed",
         "<library>\n<target address=\"/x\" />\n<patch file=\"a.qv\" applied=\"true\" />\n"},
        {"not XML", "just some text"},
        {"empty", ""},
        {"root without a child element", "<library>\ntext only<!-- note -->\n</library>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(file, c.text);
        Library library;
        EXPECT_FALSE(library.load(file));
        EXPECT_TRUE(library.patches.empty());
        EXPECT_EQ(readFile(file), c.text);
    }
    Library missing;
    EXPECT_FALSE(missing.load(libraryFolder.Child("Library 9.lib")));
    // Covers the four cases above and the missing file: load() reports failure by its result
    // alone, while a failed write() shows an alert.
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(LibraryFile, WriteIntoMissingFolderShowsTheAlertAndCreatesNothing) {
    Library library;
    library.my_file = temp.child("no such folder").Child("Library 1.lib");
    library.address = maps;
    library.patches = {Entry("a.qv", true)};

    EXPECT_FALSE(library.write());

    EXPECT_FALSE(temp.child("no such folder").Exists());
    const std::vector<platform::ScriptedDialogService::Shown> shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    const platform::MessageDialog& alert = shown[0].alert;
    EXPECT_EQ(alert.Message, "Error");
    EXPECT_NE(alert.Explanation.find(library.my_file->AbsolutePath()), std::string::npos);
    // The failed write leaves the entries in memory as they were.
    ASSERT_EQ(library.patches.size(), 1u);
    EXPECT_TRUE(library.patches[0].applied);
}

// A file name may be any bytes but '/' and 0; a library file holding one that is no XML
// text would not load again, and the whole library would be lost from sight.
TEST_F(LibraryFile, WriteRefusesANameNoLibraryFileCanHoldAndKeepsTheOldFile) {
    Library library;
    library.my_file = file;
    library.address = maps;
    library.patches = {Entry("a.qv", true)};
    ASSERT_TRUE(library.write());
    const std::string before = readFile(file);

    const FolderItem latin1Maps = temp.makeFolder("maps \xE9t\xE9");
    // Byte E9 opens a three-byte UTF-8 sequence, but the "t" after it cannot continue one, so
    // those names are not UTF-8. Byte 01 is valid UTF-8, yet XML 1.0 forbids it even as a
    // character reference. The address and the entry names are each tried.
    const std::vector<std::pair<std::optional<FolderItem>, std::string>> cases = {
        {latin1Maps, "a.qv"}, {maps, "\xE9t\xE9.qv"}, {maps, "a\x01.qv"}};
    for (const auto& [address, filename] : cases) {
        SCOPED_TRACE(filename);
        // Without this the alerts of earlier rounds would add up and the count of one below would
        // fail from the second round on.
        dialogs.clear();
        library.address = address;
        // The first entry is fine in each round, so one bad name is enough to refuse the whole
        // write.
        library.patches = {Entry("a.qv", true), Entry(filename, false)};
        EXPECT_FALSE(library.write());
        EXPECT_EQ(readFile(file), before);
        ASSERT_EQ(dialogs.texts().size(), 1u);
        EXPECT_NE(dialogs.texts()[0].find(file.AbsolutePath()), std::string::npos);
    }
}

TEST_F(LibraryFile, FailedReplaceKeepsWhatStoodThereAndShowsTheAlert) {
    // A folder in the library file's place cannot be replaced by the new text.
    const FolderItem blocker = temp.makeFolder("Library/Library 1.lib");
    writeFile(blocker.Child("kept"), "old");
    Library library;
    library.my_file = file;
    library.address = maps;

    EXPECT_FALSE(library.write());

    EXPECT_EQ(readFile(blocker.Child("kept")), "old");
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(libraryFolder.Path())) {
        names.push_back(item.path().filename().string());
    }
    // The blocker must be the sole name left: a temporary file remaining beside it after the
    // failed write would show up here.
    EXPECT_EQ(names, std::vector<std::string>{"Library 1.lib"});
    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_NE(dialogs.texts()[0].find(file.AbsolutePath()), std::string::npos);
}

}  // namespace
