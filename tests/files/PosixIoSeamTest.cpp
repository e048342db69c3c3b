/*
 * Checks the fault injection that other file tests rely on. Every case runs the same three
 * transfers on a fresh file and compares bytes moved, error numbers, the count of system calls and
 * the final content. Faults and counts belong to the process and not to a descriptor, so each case
 * clears them before and after.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/PosixIo.h"
#include "tests/support/TempFolder.h"

using platform::InjectedFault;
using platform::SystemCall;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

// Each case does a read, then a write, then a read of 8 bytes, with one fault injected.
TEST(PosixIoSeamTest, TheNthCallOfItsKindsFailsOnceLastingOrPartly) {
    struct Case {
        const char* name;
        // Holds the kinds of call, which call of those kinds fails, the error number, whether
        // later calls fail too, and whether the failing call first moves part of its bytes.
        InjectedFault fault;
        // Per transfer: the bytes moved, and the error number.
        std::size_t first_read, write, second_read;
        int first_error, write_error, second_error;
    };
    // Calls are counted across all the kinds named. With Read | Write and 2, the first read passes
    // and the write is the second call; as the fault lasts, the read after it fails as well. A
    // partial fault moves 4 of the 8 bytes, and the error arrives with the follow-up call.
    const Case cases[] = {
        {"second read", {SystemCall::Read, 2, EIO}, 8, 8, 0, 0, 0, EIO},
        {"first write", {SystemCall::Write, 1, ENOSPC}, 8, 0, 8, 0, ENOSPC, 0},
        {"second of reads and writes, lasting",
         {SystemCall::Read | SystemCall::Write, 2, ENOSPC, true},
         8,
         0,
         0,
         0,
         ENOSPC,
         ENOSPC},
        {"first read, partly", {SystemCall::Read, 1, EIO, false, true}, 4, 8, 8, EIO, 0, 0},
        {"write, partly", {SystemCall::Write, 1, ENOSPC, false, true}, 8, 4, 8, 0, ENOSPC, 0},
        {"another kind", {SystemCall::Sync, 1, EIO, true}, 8, 8, 8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        writeFile(temp.child("file"), "abcdefgh");
        int fd = ::open(temp.child("file").Path().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        platform::ClearInjectedFaults();
        platform::InjectFault(c.fault);
        char bytes[8] = {};
        auto first = platform::ReadFully(fd, bytes, 8, 0);
        auto written = platform::WriteFully(fd, "ABCDEFGH", 8, 0);
        // All three transfers name offset 0, so a failed or short one does not shift where the
        // next begins.
        auto second = platform::ReadFully(fd, bytes, 8, 0);
        // A transfer cut short takes a second call, which fails.
        EXPECT_EQ(platform::CallsCounted(SystemCall::Read | SystemCall::Write),
                  c.fault.partly ? 4 : 3);
        // Without this, the lasting fault of the last case would reach later tests in the same
        // process.
        platform::ClearInjectedFaults();
        ::close(fd);

        EXPECT_EQ(first.count, c.first_read);
        EXPECT_EQ(first.result.error(), c.first_error);
        EXPECT_EQ(written.count, c.write);
        EXPECT_EQ(written.result.error(), c.write_error);
        EXPECT_EQ(second.count, c.second_read);
        EXPECT_EQ(second.result.error(), c.second_error);
        // The first c.write bytes are new and the rest old: 4 gives "ABCDefgh", 0 leaves
        // "abcdefgh".
        EXPECT_EQ(readFile(temp.child("file")), std::string("ABCDEFGH").substr(0, c.write) +
                                                    std::string("abcdefgh").substr(c.write));
    }
}

}  // namespace
