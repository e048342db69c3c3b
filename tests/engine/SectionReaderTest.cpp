#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/ChangeRecords.h"
#include "engine/SectionReader.h"
#include "platform/files/PosixIo.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::BinaryStream;
using platform::FolderItem;

// A damaged header may claim a section of 2 GiB in a package of a few bytes: the walk,
// and what it reserves for the records, follow the file, not the claim.
TEST(SectionReaderTest, ASectionCountsOnlyTheWholeUnitsThatLieInTheFile) {
    testing_support::TempFolder temp;
    const FolderItem package = temp.child("damaged.qv");
    // Two records after the header, then 5 bytes of a third: 29 bytes from offset 80.
    testing_support::writeFile(
        package, std::string(80, '\0') + testing_support::words({4, 1, 0, 8, 2, 0}) + "tail!");
    const std::unique_ptr<BinaryStream> stream = BinaryStream::Open(package, false);
    ASSERT_TRUE(stream);
    stream->LittleEndian = true;
    constexpr std::int32_t kClaim = std::numeric_limits<std::int32_t>::max();

    struct Case {
        PackageSection section;
        std::int64_t records, words;
    };
    const Case cases[] = {
        {{80, 0}, 0, 0},       {{80, 12}, 1, 3},      {{80, 13}, 2, 4},
        {{80, 24}, 2, 6},      {{80, 29}, 2, 7},      {{80, kClaim}, 2, 7},
        {{100, kClaim}, 0, 2}, {{109, kClaim}, 0, 0}, {{-1, kClaim}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section.offset << ", " << c.section.size);
        EXPECT_EQ(SectionReader(*stream, c.section, RecordSize).units(), c.records);
        EXPECT_EQ(SectionReader(*stream, c.section, WordSize).units(), c.words);
    }

    const Made<std::vector<std::int32_t>> offsets = RecordOffsets(*stream, package, {80, kClaim});
    ASSERT_TRUE(offsets);
    EXPECT_EQ(*offsets, (std::vector<std::int32_t>{4, 8}));
    EXPECT_LE(offsets->capacity(), 2u) << "reserved for the claim, not for the file";
}

// A read that fails inside the section ends it and is reported; what came before stays
// read.
TEST(SectionReaderTest, AFailedReadEndsTheSectionAndIsReported) {
    testing_support::TempFolder temp;
    const FolderItem package = temp.child("p.qv");
    testing_support::writeFile(package, std::string(80, '\0') + std::string(12 << 20, 'r'));
    const std::unique_ptr<BinaryStream> stream = BinaryStream::Open(package, false);
    ASSERT_TRUE(stream);
    SectionReader reader(*stream, {80, 12 << 20}, RecordSize);
    EXPECT_EQ(reader.next().size(), std::size_t{3} << 20);
    platform::InjectFault({platform::SystemCall::Read, 1, EIO});
    EXPECT_TRUE(reader.next().empty());
    platform::ClearInjectedFaults();
    EXPECT_TRUE(reader.next().empty());
    EXPECT_EQ(reader.result().error(), EIO);
}

}  // namespace
