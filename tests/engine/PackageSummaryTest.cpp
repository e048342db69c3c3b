#include <gtest/gtest.h>

#include <string>

#include "engine/PackageSummary.h"
#include "platform/files/PosixIo.h"
#include "tests/engine/LibraryFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;
using testing_support::words;
using testing_support::writeFile;

// The 80-byte header with the raw 32-byte name field and the given description offset.
std::string Header(const std::string& nameField, std::int32_t descriptionOffset) {
    return "head" + nameField + words({0, 80, 0, -1, 0, -1, 0, -1, 0, descriptionOffset}) + "foot";
}

struct SummaryCase {
    const char* label;
    std::string bytes;
    std::string description;
    std::string target;
};

TEST(PackageSummary, ReadsDescriptionAndMapNameByTheirRules) {
    const std::string abc = std::string("abc") + std::string(29, '\0');
    const std::string long32(32, 'n');
    const std::string thirty = std::string(30, 'm') + std::string(2, '\0');
    const std::string longText(10000, 'x');  // spans several read blocks
    const SummaryCase cases[] = {
        {"ordinary", library_fixtures::Package("abc", "A mod"), "A mod", "abc"},
        {"no terminating 0", Header(abc, 80) + "tail", "tail", "abc"},
        {"offset points at a 0 byte", Header(abc, 80) + std::string(1, '\0'), "", "abc"},
        {"offset at the end", Header(abc, 80), "", "abc"},
        {"offset beyond the end", Header(abc, 5000) + "x" + '\0', "", "abc"},
        {"negative offset", Header(abc, -8) + "x" + '\0', "", "abc"},
        {"30-byte name without 0", Header(thirty, 80) + '\0', "", std::string(30, 'm')},
        {"name field without any 0", Header(long32, 80) + '\0', "", std::string(31, 'n')},
        {"long description", Header(abc, 80) + longText + '\0' + "after", longText, "abc"},
        {"UTF-8 kept", Header(abc, 80) + "caf\xC3\xA9 \xFF" + '\0', "caf\xC3\xA9 \xFF", "abc"},
        {"file shorter than the header", "head" + std::string("ab"), "headab", "ab"},
    };
    TempFolder folder;
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.label);
        const platform::FolderItem package = folder.child("p.qv");
        writeFile(package, c.bytes);
        const Made<PackageSummary> summary = ReadPackageSummary(package);
        ASSERT_TRUE(summary.ok());
        EXPECT_EQ(summary->description, c.description);
        EXPECT_EQ(summary->target, c.target);
    }
}

// Choosing the "Patches" tab reads every package, so each costs only the calls its checks
// need: the open, the status query that tells a regular file from a FIFO or a folder, the
// reads and the close. One read of a small package serves the description and the map
// name; a large one needs one more for a description far from its start.
TEST(PackageSummary, APackageIsReadInAsFewCallsAsItsChecksNeed) {
    const std::string abc = std::string("abc") + std::string(29, '\0');
    const std::string far(200000, 'r');
    const struct {
        const char* label;
        std::string bytes;
        std::int64_t reads;
    } cases[] = {
        {"small", library_fixtures::Package("abc", "A mod"), 1},
        {"large", Header(abc, 80 + static_cast<std::int32_t>(far.size())) + far + "far" + '\0', 2},
    };
    using platform::SystemCall;
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const platform::FolderItem package = folder.child("p.qv");
        writeFile(package, c.bytes);
        platform::ClearInjectedFaults();  // counts from here
        ASSERT_TRUE(ReadPackageSummary(package).ok());
        EXPECT_EQ(platform::CallsCounted(SystemCall::Open), 1);
        EXPECT_EQ(platform::CallsCounted(SystemCall::Status), 1);
        EXPECT_EQ(platform::CallsCounted(SystemCall::Read), c.reads);
        EXPECT_EQ(platform::CallsCounted(SystemCall::Close), 1);
        EXPECT_EQ(platform::CallsCounted(platform::AllCalls), 3 + c.reads);
    }
}

TEST(PackageSummary, MissingPackageGivesNone) {
    TempFolder folder;
    EXPECT_FALSE(ReadPackageSummary(folder.child("gone.qv")).ok());
    EXPECT_FALSE(ReadPackageSummary(folder.item()).ok());
}

}  // namespace
