/*
 * Checks that a text file is replaced as a whole or not at all. Lines written to a
 * TextOutputStream stay out of the target until Close succeeds; a stream destroyed without Close,
 * or whose Close fails, leaves the target as it was. The entry counts make sure that no helper
 * file remains in either case.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/TextOutputStream.h"
#include "tests/support/TempFolder.h"

using platform::FolderItem;
using platform::TextOutputStream;
using testing_support::entriesIn;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

class TextOutputStreamTest : public ::testing::Test {
protected:
    TempFolder temp;
    FolderItem file = temp.child("list.txt");
};

TEST_F(TextOutputStreamTest, CloseReplacesTheFileAndLeavesNothingElse) {
    writeFile(file, "old content that is longer");
    auto stream = TextOutputStream::Create(file);
    ASSERT_NE(stream, nullptr);
    stream->WriteLine("<library>");
    stream->WriteLine("b");
    // Before Close, a reader of the path must still see the complete old content.
    EXPECT_EQ(readFile(file), "old content that is longer");
    EXPECT_TRUE(stream->Close());
    EXPECT_EQ(readFile(file), "<library>\nb\n");
    // Destroying a stream discards unfinished work, but after a successful Close it must not touch
    // the file.
    stream.reset();
    EXPECT_EQ(readFile(file), "<library>\nb\n");
    EXPECT_EQ(entriesIn(temp.item()), 1u);
}

TEST_F(TextOutputStreamTest, TheReplacedFileKeepsItsPermissions) {
    writeFile(file, "old");
    // Only the owner may read and write. A newly created file would take its permissions from the
    // umask, so they have to be carried over from the old one.
    std::filesystem::permissions(
        file.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto stream = TextOutputStream::Create(file);
    ASSERT_NE(stream, nullptr);
    stream->WriteLine("new");
    ASSERT_TRUE(stream->Close());
    EXPECT_EQ(std::filesystem::status(file.Path()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(TextOutputStreamTest, WithoutCloseTheOldContentStays) {
    writeFile(file, "old");
    {
        auto stream = TextOutputStream::Create(file);
        ASSERT_NE(stream, nullptr);
        stream->WriteLine(std::string(200000, 'x'));
    }
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(entriesIn(temp.item()), 1u);
}

TEST_F(TextOutputStreamTest, CreatesANewFileAndFailsInAMissingFolder) {
    auto stream = TextOutputStream::Create(file);
    ASSERT_NE(stream, nullptr);
    // Closing without a single line is valid and gives an empty file.
    EXPECT_TRUE(stream->Close());
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(readFile(file), "");

    // A missing folder is reported by Create already, as a null stream, so callers must check the
    // pointer before writing.
    EXPECT_EQ(TextOutputStream::Create(temp.child("missing").Child("list.txt")), nullptr);
}

TEST_F(TextOutputStreamTest, CloseFailsWhenTheTargetCannotBeReplaced) {
    FolderItem folder = temp.makeFolder("taken");
    auto stream = TextOutputStream::Create(folder);
    // Create succeeds although the path names a folder; the conflict comes out only at Close, so
    // its result must be checked too.
    ASSERT_NE(stream, nullptr);
    stream->WriteLine("text");
    EXPECT_FALSE(stream->Close());
    EXPECT_TRUE(folder.IsFolder());
    stream.reset();
    // Only the folder "taken" is left, so the failed stream has cleaned up after itself.
    EXPECT_EQ(entriesIn(temp.item()), 1u);
}

}  // namespace
