/*
 * Puts a regular file, a FIFO and a folder in turn under one path, and tries each way of opening
 * it against all three. A second test looks at the descriptor that OpenRegularFile itself returns.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/files/BinaryStream.h"
#include "platform/files/InPlaceFile.h"
#include "platform/files/PosixIo.h"
#include "platform/files/Xml.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempFolder.h"

using platform::BinaryStream;
using platform::FolderItem;
using testing_support::FifoGuard;
using testing_support::TempFolder;

namespace {

// Each way of opening a file by its path takes a regular file and refuses a folder, and
// a FIFO at once: waiting for its other end would hang the program.
TEST(OpenRegularFileTest, EveryOpenByPathTakesRegularFilesOnlyAndNeverWaits) {
    TempFolder temp;
    const FolderItem copies = temp.makeFolder("copies");
    const FolderItem file = temp.child("file.xml");
    // Each entry reduces its call to success or failure, so one loop serves them all. The lambdas
    // capture by reference and open whatever is at the path when they run.
    const std::vector<std::pair<const char*, std::function<bool()>>> openers = {
        {"stream to read", [&] { return BinaryStream::Open(file, false) != nullptr; }},
        {"stream to write", [&] { return BinaryStream::Open(file, true) != nullptr; }},
        {"new stream", [&] { return BinaryStream::Create(file) != nullptr; }},
        {"in place", [&] { return platform::InPlaceFile::Open(file) != nullptr; }},
        {"XML", [&] { return platform::XmlDocument::Load(file).has_value(); }},
        {"source of a copy", [&] { return file.CopyFileTo(copies).ok(); }},
    };
    for (const auto& [what, opens] : openers) {
        SCOPED_TRACE(what);
        // Written anew for every opener, because the one before may have changed it and the path
        // was emptied since. The content must be well-formed XML for the XML case.
        testing_support::writeFile(file, "<file/>");
        EXPECT_TRUE(opens());
        // The path has to be free before the FIFO can take it, and again before the next round,
        // which is why the folder is removed below.
        std::filesystem::remove(file.Path());
        {
            FifoGuard fifo(file);
            EXPECT_FALSE(opens());
            EXPECT_FALSE(fifo.Blocked());
        }
        temp.makeFolder("file.xml");
        EXPECT_FALSE(opens());
        std::filesystem::remove(file.Path());
    }
}

TEST(OpenRegularFileTest, TheDescriptorIsCloseOnExecAndKnowsTheLength) {
    TempFolder temp;
    testing_support::writeFile(temp.child("a"), "bytes");
    const platform::OpenedFile opened = platform::OpenRegularFile(temp.child("a").Path(), O_RDONLY);
    ASSERT_GE(opened.descriptor, 0);
    EXPECT_EQ(opened.status.length, 5);
    // The call passed only O_RDONLY, so the close-on-exec flag must have been added by
    // OpenRegularFile.
    EXPECT_NE(::fcntl(opened.descriptor, F_GETFD) & FD_CLOEXEC, 0);
    ::close(opened.descriptor);
}

}  // namespace
