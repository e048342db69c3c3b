#include <gtest/gtest.h>

#include "platform/files/AtomicFile.h"
#include "platform/files/PosixIo.h"
#include "tests/support/TempFolder.h"

using platform::AtomicFile;
using platform::FolderItem;
using testing_support::entriesIn;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    ~AtomicFileTest() override { platform::SimulateFullDisk(0, false); }

    bool write(const std::string& text) {
        auto file = AtomicFile::Create(target.Path());
        if (!file) {
            return false;
        }
        file->Write(text.data(), text.size());
        return file->Commit();
    }

    TempFolder temp;
    FolderItem target = temp.child("abc.map");
    FolderItem temporary = FolderItem(AtomicFile::TemporaryFor(target.Path()));
};

TEST_F(AtomicFileTest, OneTemporaryFileBesideTheTargetReusedAfterAKill) {
    EXPECT_EQ(temporary, temp.child(".abc.map.partial"));
    writeFile(temporary, "a leftover longer than the new content");
    EXPECT_TRUE(write("new"));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(entriesIn(temp.item()), 1u);
}

TEST_F(AtomicFileTest, AFailedWriteRemovesTheTemporaryFileAndKeepsTheTarget) {
    writeFile(target, "old");
    platform::SimulateFullDisk(1, false);
    EXPECT_FALSE(write("new"));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entriesIn(temp.item()), 1u);
}

// The writes must fill the allocated length; space that cannot be had, or writes that
// fall short of it, leave the target as it was.
TEST_F(AtomicFileTest, AllocatedLengthIsFilledOrNothingChanges) {
    struct Case {
        const char* name;
        std::int64_t length;
        std::int64_t full_disk_at;
        bool committed;
    };
    for (const Case& c : {Case{"filled", 3, 0, true}, Case{"writes fall short", 4, 0, false},
                          Case{"no space", 3, 1, false}}) {
        SCOPED_TRACE(c.name);
        writeFile(target, "old");
        auto file = AtomicFile::Create(target.Path());
        ASSERT_NE(file, nullptr);
        platform::SimulateFullDisk(c.full_disk_at, false);
        EXPECT_EQ(file->Allocate(c.length), c.full_disk_at == 0);
        file->Write("new", 3);
        EXPECT_EQ(file->Commit(), c.committed);
        file.reset();
        EXPECT_EQ(readFile(target), c.committed ? "new" : "old");
        EXPECT_EQ(entriesIn(temp.item()), 1u);
    }
}

TEST_F(AtomicFileTest, WritersOfOneTargetTakeTurns) {
    auto first = AtomicFile::Create(target.Path());
    ASSERT_NE(first, nullptr);
    first->Write("first", 5);
    EXPECT_EQ(AtomicFile::Create(target.Path()), nullptr) << "the first is still at work";
    ASSERT_TRUE(first->Commit());
    EXPECT_TRUE(write("second"));
    first.reset();
    EXPECT_EQ(readFile(target), "second");
    EXPECT_EQ(entriesIn(temp.item()), 1u);
}

}  // namespace
