#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "platform/files/AtomicFile.h"
#include "platform/files/PosixIo.h"
#include "tests/support/Fifo.h"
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

    bool write(const std::string& text, const FolderItem& to) {
        auto file = AtomicFile::Create(to.Path());
        if (!file) {
            return false;
        }
        file->Write(text.data(), text.size());
        return file->Commit().ok();
    }
    bool write(const std::string& text) { return write(text, target); }

    TempFolder temp;
    FolderItem target = temp.child("abc.map");
    FolderItem temporary = FolderItem(AtomicFile::TemporaryFor(target.Path()));
};

TEST_F(AtomicFileTest, OneTemporaryFileBesideTheTargetClearedAfterAKill) {
    EXPECT_EQ(temporary.Parent(), temp.item());
    EXPECT_TRUE(
        std::regex_match(temporary.Name(), std::regex(R"(\.abc\.map-[0-9a-f]{16}\.partial)")))
        << temporary.Name();
    writeFile(temporary, "a leftover longer than the new content");
    EXPECT_TRUE(write("new"));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(entriesIn(temp.item()), 1u);
}

// The name keeps as much of the target's name as fits, cut between characters, and the
// hash tells apart names that share that much.
TEST_F(AtomicFileTest, TheTemporaryNameFitsTheLongestTargetName) {
    const std::string cutInsideACharacter =
        std::string(228, 'n') + "\xc3\xa9" + std::string(25, 'n');
    const std::string longest(255, 'n');
    const std::string sameStart = std::string(254, 'n') + "m";
    for (const std::string& name : {cutInsideACharacter, longest, sameStart}) {
        ASSERT_EQ(name.size(), 255u);
        const FolderItem longTarget = temp.child(name);
        const std::string temporaryName = AtomicFile::TemporaryFor(longTarget.Path()).filename();
        EXPECT_LE(temporaryName.size(), 255u);
        EXPECT_TRUE(write("long", longTarget));
        EXPECT_EQ(readFile(longTarget), "long");
    }
    std::string wholeCharacters(1 + 228, 'n');
    wholeCharacters.front() = '.';
    wholeCharacters += '-';
    EXPECT_TRUE(AtomicFile::TemporaryFor(temp.child(cutInsideACharacter).Path())
                    .filename()
                    .string()
                    .starts_with(wholeCharacters));
    EXPECT_NE(AtomicFile::TemporaryFor(temp.child(longest).Path()),
              AtomicFile::TemporaryFor(temp.child(sameStart).Path()));
    EXPECT_EQ(entriesIn(temp.item()), 3u);
}

TEST_F(AtomicFileTest, AFailedWriteRemovesTheTemporaryFileAndKeepsTheTarget) {
    writeFile(target, "old");
    platform::SimulateFullDisk(1, false);
    EXPECT_FALSE(write("new"));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entriesIn(temp.item()), 1u);
}

// A link at the temporary name is removed as a name: the file it leads to keeps its bytes,
// also when that file is the target and the write fails.
TEST_F(AtomicFileTest, NothingIsWrittenThroughALinkAtTheTemporaryName) {
    TempFolder elsewhere;
    const FolderItem linked = elsewhere.child("linked");
    namespace fs = std::filesystem;
    const std::vector<std::pair<const char*, std::function<void()>>> links = {
        {"hard link elsewhere", [&] { fs::create_hard_link(linked.Path(), temporary.Path()); }},
        {"symbolic link elsewhere", [&] { fs::create_symlink(linked.Path(), temporary.Path()); }},
        {"dangling symbolic link",
         [&] { fs::create_symlink(elsewhere.child("none").Path(), temporary.Path()); }},
        {"hard link to the target", [&] { fs::create_hard_link(target.Path(), temporary.Path()); }},
    };
    for (const auto& [what, link] : links) {
        for (bool diskFull : {false, true}) {
            SCOPED_TRACE(testing::Message() << what << (diskFull ? ", disk full" : ""));
            writeFile(linked, "linked bytes");
            writeFile(target, "old");
            link();
            platform::SimulateFullDisk(diskFull ? 1 : 0, false);
            EXPECT_EQ(write("new"), !diskFull);
            platform::SimulateFullDisk(0, false);
            EXPECT_EQ(readFile(target), diskFull ? "old" : "new");
            EXPECT_EQ(readFile(linked), "linked bytes");
            EXPECT_FALSE(elsewhere.child("none").Exists());
            EXPECT_EQ(entriesIn(temp.item()), 1u);
        }
    }
}

TEST_F(AtomicFileTest, AFifoAtTheTemporaryNameIsRemovedWithoutWaitingOnIt) {
    testing_support::FifoGuard fifo(temporary);
    EXPECT_TRUE(write("new"));
    EXPECT_FALSE(fifo.Blocked());
    EXPECT_EQ(readFile(target), "new");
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
        EXPECT_EQ(file->Allocate(c.length).ok(), c.full_disk_at == 0);
        file->Write("new", 3);
        EXPECT_EQ(file->Commit().ok(), c.committed);
        file.reset();
        EXPECT_EQ(readFile(target), c.committed ? "new" : "old");
        EXPECT_EQ(entriesIn(temp.item()), 1u);
    }
}

// While it is written, only the owner may read the temporary file; once committed, the
// file has the target's permissions, or those of a new file for a new target.
TEST_F(AtomicFileTest, TheTemporaryFileIsNeverWiderThanTheTarget) {
    auto mode_of = [](const FolderItem& file) { return platform::StatusAt(file.Path()).mode; };
    for (std::optional<mode_t> target_mode :
         {std::optional<mode_t>{}, std::optional<mode_t>{0640}, std::optional<mode_t>{0604}}) {
        SCOPED_TRACE(target_mode ? *target_mode : 0);
        std::filesystem::remove(target.Path());
        if (target_mode) {
            writeFile(target, "old");
            ASSERT_EQ(::chmod(target.Path().c_str(), *target_mode), 0);
        }
        auto file = AtomicFile::Create(target.Path());
        ASSERT_NE(file, nullptr);
        file->Write("new", 3);
        EXPECT_EQ(mode_of(temporary), 0600u);
        ASSERT_TRUE(file->Commit().ok());
        EXPECT_EQ(mode_of(target), target_mode ? *target_mode : platform::NewFileMode());
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(platform::NewFileMode(), 0666 & ~mask);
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

namespace {

// A commit that may not replace anything takes the target's name only while nothing
// stands there, whether the kernel renames without replacing or the layer links and
// unlinks in its place (a file system that lacks such a rename answers EINVAL).
TEST_F(AtomicFileTest, ACommitThatMayNotReplaceLeavesWhatStands) {
    for (bool fallback : {false, true}) {
        for (bool standing : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (fallback ? "link and unlink" : "rename")
                                              << (standing ? ", a file stands" : ""));
            std::filesystem::remove(target.Path());
            if (standing) {
                writeFile(target, "standing");
            }
            auto file = AtomicFile::Create(target.Path());
            ASSERT_TRUE(file);
            file->Write("new", 3);
            platform::ClearInjectedFaults();
            if (fallback) {
                platform::InjectFault({platform::SystemCall::Rename, 1, EINVAL});
            }
            platform::IoResult committed = file->Commit(AtomicFile::Replacing::Refused);
            platform::ClearInjectedFaults();
            file.reset();
            EXPECT_EQ(committed.error(), standing ? EEXIST : 0);
            EXPECT_EQ(readFile(target), standing ? "standing" : "new");
            EXPECT_EQ(entriesIn(temp.item()), 1u);
        }
    }
}

// A clone holds the source's bytes and is a file of its own; where the file system
// cannot share blocks (ext4, tmpfs) it says so in a way that the caller tells apart.
TEST_F(AtomicFileTest, ACloneIsAFileOfItsOwnOrSaysItCannotBe) {
    const FolderItem source = temp.child("source.map");
    writeFile(source, std::string(100000, 'x'));
    const int fd = ::open(source.Path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    platform::IoResult made = platform::IoResult::Done();
    auto clone = AtomicFile::CreateClone(target.Path(), fd, &made);
    ::close(fd);
    if (!clone) {
        EXPECT_TRUE(platform::CannotClone(made.error())) << made.error();
        EXPECT_EQ(entriesIn(temp.item()), 1u);
        return;
    }
    ASSERT_TRUE(clone->Commit());
    writeFile(source, "changed");
    EXPECT_EQ(readFile(target), std::string(100000, 'x'));
}

}  // namespace
