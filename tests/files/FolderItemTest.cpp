/*
 * Checks FolderItem against real files in a temporary folder: resolving paths, walking to parents
 * and children, copying, deleting, and the rules for comparing and accepting names. The failure
 * cases matter as much as the successes, since a failed call must report it and leave the folders
 * as they were. Two tests change state that outlives them, an injected fault and the application
 * folder, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/files/FileType.h"
#include "platform/files/FolderItem.h"
#include "tests/support/TempFolder.h"

using platform::FolderItem;
using testing_support::entriesIn;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

// `map` is just a path inside `maps` until a test writes it, while both folders exist from the
// start. `temp` is declared first because the other members are built from it.
class FolderItemTest : public ::testing::Test {
protected:
    TempFolder temp;
    FolderItem maps = temp.makeFolder("maps");
    FolderItem map = maps.Child("a.map");
    FolderItem backups = temp.makeFolder("Backups");
};

TEST_F(FolderItemTest, FromAbsolutePathResolvesOnlyExistingAbsolutePaths) {
    writeFile(map, "bytes");
    EXPECT_EQ(FolderItem::FromAbsolutePath(map.AbsolutePath()), map);
    // A trailing slash or a "." step must not yield an item that compares unequal to the plain
    // path.
    EXPECT_EQ(FolderItem::FromAbsolutePath(maps.AbsolutePath() + "/"), maps);
    EXPECT_EQ(FolderItem::FromAbsolutePath(maps.AbsolutePath() + "/./a.map"), map);
    // Refused are the empty text, two relative paths, and an absolute path to a file that does not
    // exist.
    for (std::string text : {std::string(), std::string("maps/a.map"), std::string("a.map"),
                             maps.Child("missing.map").AbsolutePath()}) {
        EXPECT_FALSE(FolderItem::FromAbsolutePath(text)) << text;
    }
}

TEST_F(FolderItemTest, NamesParentsAndChildren) {
    writeFile(map, "12345");
    EXPECT_EQ(map.Name(), "a.map");
    EXPECT_EQ(map.Parent(), maps);
    // A leading slash in the child's name does not restart at the root; the item is still looked
    // up inside the folder.
    EXPECT_EQ(maps.Child("/a.map"), map);
    EXPECT_EQ(map.Length(), 5);
    EXPECT_EQ(maps.Length(), 0);
    EXPECT_TRUE(maps.IsFolder());
    EXPECT_FALSE(map.IsFolder());
    EXPECT_FALSE(FolderItem("/").Parent());
}

// The items of a folder, whatever they are; a folder that cannot be listed has none.
TEST_F(FolderItemTest, ChildrenAreEveryItemOfTheFolder) {
    writeFile(map, "bytes");
    temp.makeFolder("maps/sub");
    // The link's target is relative, so it resolves from the link's own folder, to maps/a.map.
    std::filesystem::create_symlink("a.map", maps.Child("link.map").Path());
    std::vector<FolderItem> children = maps.Children();
    // A directory is listed in no guaranteed order, so the items are sorted by name before they
    // are compared.
    std::sort(children.begin(), children.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.Name() < b.Name(); });
    EXPECT_EQ(children, (std::vector<FolderItem>{map, maps.Child("link.map"), maps.Child("sub")}));

    EXPECT_TRUE(temp.child("missing").Children().empty());
    EXPECT_TRUE(map.Children().empty());
    // Makes the first listing call fail with EIO. The folder still holds three items, so an empty
    // result can come only from the error.
    platform::InjectFault({platform::SystemCall::List, 1, EIO});
    EXPECT_TRUE(maps.Children().empty());
    platform::ClearInjectedFaults();
}

TEST_F(FolderItemTest, CopyFileToReplacesTheFileOfTheSameName) {
    writeFile(map, "new bytes");
    // The old content is longer on purpose: 17 bytes against 9. A copy that wrote over it without
    // cutting it would leave ", longer" at the end.
    writeFile(backups.Child("a.map"), "old bytes, longer");
    ASSERT_TRUE(map.CopyFileTo(backups));
    EXPECT_EQ(readFile(backups.Child("a.map")), "new bytes");
    EXPECT_EQ(readFile(map), "new bytes");
    // A single entry means that no intermediate file stays beside the copy.
    EXPECT_EQ(entriesIn(backups), 1u);
}

TEST_F(FolderItemTest, FailedCopyLeavesNothingBehind) {
    writeFile(map, "bytes");
    // Three different failures: the destination folder is missing, the source is missing, and the
    // source is a folder.
    EXPECT_FALSE(map.CopyFileTo(temp.child("missing")));
    EXPECT_FALSE(maps.Child("missing.map").CopyFileTo(backups));
    EXPECT_FALSE(maps.CopyFileTo(backups));
    // A folder where the copy should land cannot be replaced by it.
    FolderItem taken = temp.makeFolder("Backups/a.map");
    EXPECT_FALSE(map.CopyFileTo(backups));
    EXPECT_TRUE(taken.IsFolder());
    // The one entry is the folder `taken` itself, so the refused copy left no file next to it.
    EXPECT_EQ(entriesIn(backups), 1u);
}

TEST_F(FolderItemTest, DeleteReportsSuccess) {
    writeFile(map, "bytes");
    EXPECT_TRUE(map.Delete());
    EXPECT_FALSE(map.Exists());
    EXPECT_FALSE(map.Delete());
    writeFile(backups.Child("kept.map"), "bytes");
    // Delete does not recurse: a folder with something in it stays, with its content, while the
    // empty one below goes.
    EXPECT_FALSE(backups.Delete());
    EXPECT_TRUE(backups.Child("kept.map").Exists());
    EXPECT_TRUE(temp.makeFolder("empty").Delete());
}

TEST_F(FolderItemTest, ApplicationFolderIsTheExecutablesUnlessPointedElsewhere) {
    FolderItem executableFolder(std::filesystem::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(platform::ApplicationFolder(), executableFolder);
    platform::SetApplicationFolder(maps);
    EXPECT_EQ(platform::ApplicationFolder(), maps);
    // Passing no folder drops the override. Left in place, it would point later tests in this
    // process at a deleted temporary folder.
    platform::SetApplicationFolder(std::nullopt);
    EXPECT_EQ(platform::ApplicationFolder(), executableFolder);
}

TEST(FolderItemNameTest, IsSameNameIgnoresAsciiLetterCaseOnly) {
    EXPECT_TRUE(FolderItem::IsSameName("bloodgulch", "BloodGulch"));
    EXPECT_TRUE(FolderItem::IsSameName("", ""));
    // One name is the beginning of the other, so a comparison that stops at the shorter length
    // would wrongly accept it.
    EXPECT_FALSE(FolderItem::IsSameName("bloodgulch", "bloodgulch2"));
    EXPECT_FALSE(FolderItem::IsSameName("b\xc3\xa4r", "B\xc3\x84R"));  // only ASCII folds
    EXPECT_FALSE(FolderItem::IsSameName("a[", "A{"));  // '[' and '{' are 32 apart, not letters
    EXPECT_FALSE(FolderItem::IsSameName("\xE9t\xE9", "\xC9T\xC9"));  // a Latin-1 locale folds them
}

// Only '/' separates the parts of a path here: a backslash is one more character of a name.
TEST(FolderItemNameTest, APlainNameHoldsNoSlashAndIsNoStep) {
    // Names that merely contain or begin with dots are plain; only exactly "." and ".." are steps
    // to another folder.
    for (const char* name : {"a.qv", "my\\patch.qv", "\\", "..\\x", "...", " ", ".a"}) {
        EXPECT_TRUE(FolderItem::IsPlainName(name)) << name;
    }
    for (const char* name : {"", ".", "..", "a/b", "/a", "a/", "../a"}) {
        EXPECT_FALSE(FolderItem::IsPlainName(name)) << name;
    }
}

TEST(FileTypeTest, TextFormIsNameAndPattern) {
    platform::FileType package{"Quarvelt Package", ".qv", "qvpk", "QVLT"};
    EXPECT_EQ(package.Text(), "Quarvelt Package (*.qv)");
    // Asking a second time must give the same text, so building it may not change the object.
    EXPECT_EQ(package.Text(), "Quarvelt Package (*.qv)");
}

}  // namespace
