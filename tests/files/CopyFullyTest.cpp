/*
 * Checks a ranged copy between two open descriptors by running the same steps twice, first with
 * the kernel free to copy and then with separate file systems simulated. Each pass makes two
 * copies that join up in the target, then one that must fail for lack of space, and compares the
 * whole target at the end. The simulations are switched on through free functions and not through
 * the fixture, so its destructor switches them off again.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/PosixIo.h"
#include "tests/support/TempFolder.h"

using platform::FolderItem;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

class CopyFullyTest : public ::testing::Test {
protected:
    ~CopyFullyTest() override {
        platform::SimulateFullDisk(0, false);
        platform::SimulateSeparateFileSystems(false);
    }

    TempFolder temp;
    FolderItem source = temp.child("source");
    FolderItem target = temp.child("target");
};

// The same bytes land whether the kernel copies them or refuses and a buffer has to: a
// range from inside the source to inside the target, more than one buffer long, and one
// that runs past the source's end.
TEST_F(CopyFullyTest, CopiesTheRangeInTheKernelOrThroughABuffer) {
    // The 17 bytes past 3 MiB make the length no multiple of 1 MiB, so the copy also has to handle
    // a short last piece.
    std::string bytes(3 * (1 << 20) + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // i * 7 alone would repeat every 256 bytes; adding i / 4096 makes neighbouring blocks
        // differ (byte 0 is 0, byte 4096 is 1), so a misplaced block shows.
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    }
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "through a buffer" : "in the kernel");
        platform::SimulateSeparateFileSystems(refused);
        writeFile(source, bytes);
        writeFile(target, "start");
        int from = ::open(source.Path().c_str(), O_RDONLY | O_CLOEXEC);
        int to = ::open(target.Path().c_str(), O_WRONLY | O_CLOEXEC);

        // Offset 5 is just behind "start", which must survive. The copy ends at 5 + size - 80 =
        // size - 75, where the next one begins.
        platform::Transferred<std::int64_t> copied =
            platform::CopyFully(from, 80, to, 5, size - 80);
        EXPECT_EQ(copied.count, size - 80);
        EXPECT_TRUE(copied.result.ok());
        copied = platform::CopyFully(from, size - 10, to, size - 75, 100);
        EXPECT_EQ(copied.count, 10);
        EXPECT_TRUE(copied.result.ok()) << "the end of the source is no error";

        platform::SimulateFullDisk(1, true);
        // Offset 0 holds "start", so the comparison below also proves that the failed copy wrote
        // nothing.
        copied = platform::CopyFully(from, 0, to, 0, 100);
        EXPECT_EQ(copied.count, 0);
        EXPECT_EQ(copied.result.error(), ENOSPC);
        platform::SimulateFullDisk(0, false);
        ::close(from);
        ::close(to);
        EXPECT_TRUE(readFile(target) ==
                    "start" + bytes.substr(80) + bytes.substr(bytes.size() - 10));
    }
}

}  // namespace
