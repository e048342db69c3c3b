// The files of the library folder as the program reads them: library files, the master
// list, and the names that are the folder's own.
#include <gtest/gtest.h>

#include <string>

#include "app/MasterList.h"
#include "engine/Library.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "tests/engine/LibraryFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::FolderItem;
using testing_support::TempFolder;
using testing_support::writeFile;

// Gives each test its own library folder and the paths of two files in it, which the tests write
// themselves. Members are initialised in the order they are declared, so `temp` must stay before
// `libraryFolder`, and that before the two paths made from it.
class LibraryFolderFiles : public testing::Test {
protected:
    TempFolder temp;
    FolderItem libraryFolder = temp.makeFolder("Library");
    FolderItem libraryFile = libraryFolder.Child("Library 1.lib");
    FolderItem masterList = libraryFolder.Child("index.xml");
    platform::ScriptedDialogService dialogs;
};

// Each fault would load as it stands, pugixml taking the file for what it seems to say.
// `start` goes into a start tag, `end` after the root element, `before` before it.
TEST_F(LibraryFolderFiles, AFileThatIsNotWellFormedLoadsNeitherAsLibraryNorAsMasterList) {
    struct Case {
        const char* label;
        std::string start;
        std::string end;
        std::string before = "";
    };
    // The space in "a\x01 b" ends the hex escape: without it the compiler would read \x01b as one
    // number.
    const Case cases[] = {
        {"a bare ampersand in an attribute value", " note=\"a & b\"", ""},
        {"a bare less-than sign in an attribute value", " note=\"a < b\"", ""},
        {"an attribute given twice", " note=\"1\" note=\"2\"", ""},
        {"an undefined entity", " note=\"&nbsp;\"", ""},
        {"a reference to a control character", " note=\"&#1;\"", ""},
        {"a raw control character", " note=\"a\x01 b\"", ""},
        {"bytes that are no UTF-8", " note=\"\xE9t\xE9\"", ""},
        {"text after the root element", "", "text\n"},
        {"a document type declaration", "", "", "<!DOCTYPE root>\n"},
        // pugixml keeps "&one;" as it stands, which the next write would escape.
        {"an entity that the internal subset defines", " note=\"&one;\"", "",
         "<!DOCTYPE root [<!ENTITY one \"1\">]>\n"},
    };
    // The maps folder and the package named in the text exist, so a refusal comes from the
    // malformed text and not from something missing.
    const FolderItem maps = temp.makeFolder("maps");
    writeFile(libraryFolder.Child("a.qv"), library_fixtures::Package("a", "d"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // For the attribute given twice, the second line becomes <target address="..." note="1"
        // note="2" />.
        writeFile(libraryFile, c.before + "<library>\n<target address=\"" + maps.AbsolutePath() +
                                   "\"" + c.start +
                                   " />\n<patch file=\"a.qv\" applied=\"true\" />\n" +
                                   "</library>\n" + c.end);
        Library library;
        EXPECT_FALSE(library.load(libraryFile));
        // A refused file must leave no entries behind, although the patch element itself is well
        // formed in each case.
        EXPECT_TRUE(library.patches.empty());

        writeFile(masterList, c.before + "<list>\n<library file=\"Library 1.lib\"" + c.start +
                                  "/>\n</list>\n" + c.end);
        EXPECT_FALSE(quarvelt::MasterList::Load(masterList));
    }
    // Both loaders report a refusal through their result alone; telling the user is left to the
    // caller.
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(LibraryFolderFiles, EntitiesAndCharacterReferencesReadAsTheCharactersTheyStandFor) {
    const FolderItem maps = temp.makeFolder("maps &<>\"' \xC3\xA9\xE2\x82\xAC");
    writeFile(libraryFolder.Child("A\xC3\xA9.qv"), library_fixtures::Package("a", "d"));
    // The accented letter is written as a reference and the euro sign as raw UTF-8, so both forms
    // must give the same kind of bytes. The temporary folder's own path goes in unescaped and so
    // must hold no markup characters.
    const std::string escapedMaps =
        temp.item().AbsolutePath() + "/maps &amp;&lt;&gt;&quot;&apos;&#32;&#xE9;\xE2\x82\xAC";
    // Decimal 65 and 233 give "A" and the accented letter, and hexadecimal 75 gives the "u" of
    // "true". Comments around the root are allowed, unlike the plain text after it in the test
    // above.
    writeFile(libraryFile,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n"
              "<library>\n<target address=\"" +
                  escapedMaps +
                  "\" />\n<patch file=\"&#65;&#233;.qv\" applied=\"tr&#x75;e\" />\n"
                  "</library>\n<!-- after the root -->\n");
    Library library;
    ASSERT_TRUE(library.load(libraryFile));
    EXPECT_EQ(library.address, maps);
    ASSERT_EQ(library.patches.size(), 1u);
    EXPECT_EQ(library.patches[0].filename, "A\xC3\xA9.qv");
    EXPECT_TRUE(library.patches[0].applied);

    // The CDATA text looks like an element but is character data, so it adds no entry. No file
    // called "<&>" exists, yet its name is listed.
    writeFile(masterList,
              "<list><library file=\"Library&#32;1.lib\"/><library file=\"&lt;&amp;"
              "&gt;\"/><![CDATA[<not an entry>]]></list>");
    const std::optional<quarvelt::MasterList> list = quarvelt::MasterList::Load(masterList);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->LibraryFiles(), (std::vector<std::string>{"Library 1.lib", "<&>"}));
}

TEST(LibraryFolderFileNames, AreTheMasterListAndLibraryNumbersInAnyAsciiLetterCase) {
    struct Case {
        const char* name;
        bool own;
    };
    // A library name needs exactly one space and then at least one ASCII digit, with leading zeros
    // allowed. Byte B9 is a superscript one in Latin-1 and does not count as a digit.
    const Case cases[] = {
        {"index.xml", true},       {"INDEX.XML", true},         {"Index.Xml", true},
        {"index.xml.qv", false},   {"index.xm", false},         {"Library 1.lib", true},
        {"library 12.LIB", true},  {"LIBRARY 007.lib", true},   {"Library .lib", false},
        {"Library1.lib", false},   {"Library  1.lib", false},   {"Library 1a.lib", false},
        {"Library -1.lib", false}, {"Library 1.lib.qv", false}, {"My Library 1.lib", false},
        {"Library 1.li", false},   {"Library 1 .lib", false},   {"Library \xB9.lib", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quarvelt::IsLibraryFolderFile(c.name), c.own) << c.name;
    }
}

}  // namespace
