#include <gtest/gtest.h>

#include "platform/files/InPlaceFile.h"
#include "platform/files/PosixIo.h"
#include "tests/support/TempFolder.h"

using platform::FolderItem;
using platform::InPlaceFile;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

// The seam makes the allocation fail after it grew the file half-way, as one that runs
// out of space part of the way may: the file must be cut back to its old length.
TEST(InPlaceFileTest, AFailedExtendLeavesTheFileAsItWas) {
    TempFolder temp;
    const FolderItem file = temp.child("abc.map");
    writeFile(file, std::string(100, 'm'));
    const std::unique_ptr<InPlaceFile> opened = InPlaceFile::Open(file);
    ASSERT_TRUE(opened);

    platform::SimulateFullDisk(1, false);
    EXPECT_FALSE(opened->Extend(1000));
    platform::SimulateFullDisk(0, false);
    EXPECT_EQ(opened->Length(), 100);
    EXPECT_EQ(file.Length(), 100);

    EXPECT_TRUE(opened->Extend(1000));
    EXPECT_EQ(opened->Length(), 1000);
    ASSERT_TRUE(opened->Close());
    EXPECT_EQ(readFile(file), std::string(100, 'm') + std::string(900, '\0'));
}

}  // namespace
