#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files/FileLock.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThreadLimit.h"

using platform::FileLock;
using platform::LockKind;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

// Whether this process still holds a descriptor of the file that `path` named.
bool stillOpen(const platform::FolderItem& file) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with(file.AbsolutePath())) {
            return true;
        }
    }
    return false;
}

// A lock of a file that keeps its name ends with the object, so the next call can take
// it at once; one that holds the last reference to a large file with no name left may
// end a little later, but ends.
TEST(FileLockTest, EndsAtOnceWhileTheFileHasANameAndSoonOnceItHasNone) {
    TempFolder temp;
    const platform::FolderItem map = temp.child("abc.map");
    writeFile(map, std::string(32 << 20, 'm'));

    auto first = FileLock::Open(map);
    ASSERT_TRUE(first && first->Lock());
    first.reset();
    auto second = FileLock::Open(map);
    ASSERT_TRUE(second && second->Lock());
    EXPECT_TRUE(stillOpen(map));

    ASSERT_TRUE(map.Delete());
    second.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (stillOpen(map) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(stillOpen(map));
}

// Where the system grants no thread, the lock of a large file with no name left closes on
// the calling thread, at once.
TEST(FileLockTest, WithoutAThreadTheLastReferenceClosesAtOnce) {
    TempFolder temp;
    const platform::FolderItem map = temp.child("abc.map");
    writeFile(map, std::string(32 << 20, 'm'));
    auto lock = FileLock::Open(map);
    ASSERT_TRUE(lock && lock->Lock());
    ASSERT_TRUE(map.Delete());
    testing_support::ThreadLimit limit(0);
    lock.reset();
    EXPECT_FALSE(stillOpen(map));
}

// Each FileLock is an open file of its own, as another process's would be.
TEST(FileLockTest, SharedLocksGoTogetherAndAnExclusiveOneGoesAlone) {
    TempFolder temp;
    const platform::FolderItem file = temp.child("a.lock");
    writeFile(file, "");
    auto first = FileLock::Open(file);
    auto second = FileLock::Open(file);
    auto third = FileLock::Open(file);
    ASSERT_TRUE(first && second && third);

    EXPECT_TRUE(first->Lock(LockKind::Shared));
    EXPECT_TRUE(second->Lock(LockKind::Shared));
    EXPECT_EQ(third->Lock().error(), EWOULDBLOCK);

    first.reset();
    second.reset();
    EXPECT_TRUE(third->Lock());
    auto fourth = FileLock::Open(file);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->Lock(LockKind::Shared).error(), EWOULDBLOCK);
}

}  // namespace
