/*
 * Checks the records that BuildDifferences makes from a modded and an unmodded stream against a
 * slow walk that serves as the model. Test bytes go through Streams into both: `reference` runs
 * the walk, while `fast` runs the builder through `build`, which joins the section's blocks into
 * one string to compare. The same input is built with several range sizes, since the split into
 * ranges must not show in the result. The remaining tests cover files on disk, thread shortage,
 * refused arguments, files cut after opening and the byte limit, where the outcome is a missing
 * section or a stream's ReadError.
 */
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>

#include "engine/DifferenceBuilder.h"
#include "platform/files/BinaryStream.h"
#include "tests/engine/PatchFixture.h"
#include "tests/support/ThreadLimit.h"

namespace patch_testing {
namespace {

using platform::BinaryStream;
using platform::MemoryBlock;

// The plain walk, one word per step through the stream's own reads.
std::string word_by_word(BinaryStream& modded, BinaryStream& unmodded) {
    MemoryBlock output;
    BinaryStream out(output);
    out.LittleEndian = true;
    while (!modded.Eof() && !unmodded.Eof()) {
        // The position is taken before the reads, which move it on. Both streams advance in step,
        // so it serves for either.
        std::int64_t position = unmodded.Position();
        std::int32_t n = modded.ReadInt32();
        std::int32_t o = unmodded.ReadInt32();
        if (n != o) {
            out.Write(words({static_cast<std::int32_t>(position), n, o}));
        }
    }
    // Runs only when the modded stream is longer. Zero words are left out and the old value is
    // given as 0: words 1, 2, 0, 5 over 1, 2 give the single record {12, 5, 0}.
    while (!modded.Eof()) {
        std::int64_t position = modded.Position();
        std::int32_t n = modded.ReadInt32();
        if (n != 0) {
            out.Write(words({static_cast<std::int32_t>(position), n, 0}));
        }
    }
    return std::string(output.View());
}

// Holds a pair of in-memory streams together with the blocks they read. The blocks are declared
// first because the streams are constructed on them; the constructor body fills the blocks only
// afterwards. Little-endian order matches the bytes that `words` makes.
struct Streams {
    explicit Streams(const std::string& modded_bytes, const std::string& unmodded_bytes) {
        modded_block.SetStringValue(0, modded_bytes);
        unmodded_block.SetStringValue(0, unmodded_bytes);
        modded.LittleEndian = unmodded.LittleEndian = true;
    }
    MemoryBlock modded_block, unmodded_block;
    BinaryStream modded{modded_block}, unmodded{unmodded_block};
};

constexpr std::int64_t NoLimit = std::numeric_limits<std::int64_t>::max();

// The section's blocks one after the other, as the package holds them.
std::string bytes_of(const RecordSection& section) {
    std::string bytes;
    for (const RecordSection::Block& block : section.Blocks()) {
        bytes.append(block.begin(), block.end());
    }
    // A section's stated size must agree with the bytes its blocks really hold.
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), section.Size());
    return bytes;
}

// Passes on the missing section as nullopt, so that a test can tell "over the limit" from "no
// differences", which is an empty string.
std::optional<std::string> build(BinaryStream& modded, BinaryStream& unmodded,
                                 std::int64_t max_bytes, std::size_t range_bytes) {
    auto section = BuildDifferences(modded, unmodded, max_bytes, range_bytes);
    if (!section) {
        return std::nullopt;
    }
    return bytes_of(*section);
}

std::string fast(const std::string& modded, const std::string& unmodded,
                 std::size_t range_bytes = DifferenceRangeBytes) {
    Streams streams(modded, unmodded);
    return build(streams.modded, streams.unmodded, NoLimit, range_bytes).value_or("<none>");
}

// Ranges of three words, of a page and a word, of a 256 KiB read block and three words,
// and the default: their borders fall inside 64-byte chunks, pages and blocks, so the
// records of neighbouring ranges must join exactly where the walk runs on.
constexpr std::size_t RangeSizes[] = {12, 4100, (1 << 18) + 12, DifferenceRangeBytes};

std::string reference(const std::string& modded, const std::string& unmodded) {
    // The walk reads its streams to the end of the modded one, so each call makes fresh ones.
    Streams streams(modded, unmodded);
    return word_by_word(streams.modded, streams.unmodded);
}

TEST(DifferenceBuilder, TailRules) {
    struct Case {
        const char* name;
        std::string modded, unmodded;
        std::vector<Record> expected;
    };
    // Explicit lengths keep the zero bytes inside the literals. In "partial tail word" the modded
    // file has 4 + 9 = 13 bytes: the words at 4 and 8 are zero and give nothing, and the lone byte
    // at 12 reads as 9, hence {12, 9, 0}.
    const Case cases[] = {
        {"identical", words({1, 2, 3}), words({1, 2, 3}), {}},
        {"one word differs", words({1, 7, 3}), words({1, 2, 3}), {{4, 7, 2}}},
        {"longer modded: only nonzero tail words",
         words({1, 2, 0, 5}),
         words({1, 2}),
         {{12, 5, 0}}},
        {"longer unmodded: its tail is ignored", words({1, 2}), words({1, 2, 3, 4}), {}},
        {"partial last words read as zero-filled",
         std::string("\1\0\0\0\2\3", 6),
         words({1, 0x302}),
         {}},
        {"partial modded word differs",
         std::string("\1\0\0\0\2", 5),
         words({1, 0x302}),
         {{4, 2, 0x302}}},
        {"partial tail word",
         words({1}) + std::string("\0\0\0\0\0\0\0\0\x09", 9),
         words({1}),
         {{12, 9, 0}}},
        {"unmodded ends inside a word",
         words({1, 0x0403}),
         std::string("\1\0\0\0\3", 5),
         {{4, 0x0403, 3}}},
        {"empty unmodded", words({0, 6}), "", {{4, 6, 0}}},
        {"empty modded", "", words({1}), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fast(c.modded, c.unmodded), records(c.expected)) << c.name;
    }
}

TEST(DifferenceBuilder, MatchesTheWordByWordWalk) {
    // A fixed seed makes every run use the same bytes, so a failure can be repeated.
    std::mt19937 random(20240611);
    constexpr std::size_t MiB = 1 << 20;
    // Lengths just below, at and above a word, a 64-byte chunk and a mebibyte, where whole and
    // partial pieces meet.
    const std::size_t lengths[] = {0, 1, 3, 4, 63, 64, 65, MiB - 2, MiB, MiB + 5, 2 * MiB + 3};
    auto random_bytes = [&](std::size_t length) {
        std::string bytes(length, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        return bytes;
    };
    for (std::size_t unmodded_length : lengths) {
        std::string unmodded = random_bytes(unmodded_length);
        for (std::size_t modded_length :
             {unmodded_length, unmodded_length + 9, unmodded_length / 2}) {
            for (double share : {0.0, 0.001, 0.3}) {
                std::string modded = unmodded.substr(0, std::min(unmodded_length, modded_length));
                modded.resize(modded_length, '\0');
                // Rounds down, so an empty modded file gets no changes and the modulo below never
                // divides by zero. A change may hit the same byte twice or draw its old value, so
                // this is an upper bound.
                auto changes =
                    static_cast<std::size_t>(share * static_cast<double>(modded_length) / 4);
                for (std::size_t i = 0; i < changes; ++i) {
                    modded[random() % modded_length] = static_cast<char>(random());
                }
                if (modded_length > unmodded_length + 4) {
                    // This byte lies seven past the unmodded end, so its word starts in the tail
                    // even when that end falls inside a word.
                    modded[modded_length - 2] = 'x';  // a nonzero word in the tail
                }
                std::string expected = reference(modded, unmodded);
                for (std::size_t range_bytes : RangeSizes) {
                    SCOPED_TRACE(::testing::Message() << unmodded_length << " " << modded_length
                                                      << " " << share << " " << range_bytes);
                    EXPECT_EQ(fast(modded, unmodded, range_bytes), expected);
                }
            }
        }
    }
}

// Where the system grants fewer threads, or none, the threads that run take every range.
TEST(DifferenceBuilder, SameRecordsOnTheThreadsTheSystemGrants) {
    std::string unmodded(1 << 16, 'a');
    std::string modded = unmodded + "tail";
    // Steps of 1000 are whole words, so the 66 changed bytes give 66 records, and "tail" adds one
    // more.
    for (std::size_t at = 0; at < unmodded.size(); at += 1000) {
        modded[at] = 'b';
    }
    const std::string expected = reference(modded, unmodded);
    for (int granted : {0, 1}) {
        testing_support::ThreadLimit limit(granted);
        EXPECT_EQ(fast(modded, unmodded, 4096), expected) << granted;
    }
}

// A range of no words, or one that would cut a word in two, is a caller's mistake.
TEST(DifferenceBuilder, RefusesARangeThatIsNoWholeNumberOfWords) {
    for (std::size_t range_bytes : {std::size_t{0}, std::size_t{6}}) {
        Streams streams(words({1, 2}), words({1, 3}));
        EXPECT_THROW(static_cast<void>(
                         BuildDifferences(streams.modded, streams.unmodded, NoLimit, range_bytes)),
                     std::invalid_argument)
            << range_bytes;
    }
}

TEST(DifferenceBuilder, ReadsFilesAcrossBlockBoundaries) {
    testing_support::TempFolder temp;
    // The unmodded file ends two bytes into a word, and the zeros that follow in the modded one
    // must give no records before the final "z".
    std::string unmodded(3 * (1 << 20) + 6, 'a');
    std::string modded = unmodded + std::string(1 << 20, '\0') + "z";
    for (std::size_t at :
         {std::size_t{0}, (std::size_t{1} << 20) - 4, std::size_t{1} << 20, unmodded.size() - 1}) {
        modded[at] = 'b';
    }
    writeFile(temp.child("mod"), modded);
    writeFile(temp.child("orig"), unmodded);
    auto m = BinaryStream::Open(temp.child("mod"), false);
    auto o = BinaryStream::Open(temp.child("orig"), false);
    m->LittleEndian = o->LittleEndian = true;
    std::string expected = reference(modded, unmodded);
    for (std::size_t range_bytes : RangeSizes) {
        // The same two streams serve every range size, so a build must not depend on where the
        // previous one left them.
        EXPECT_EQ(build(*m, *o, NoLimit, range_bytes), expected) << range_bytes;
    }
    // Reaching the end inside a word is no read error.
    EXPECT_FALSE(m->ReadError());
    EXPECT_FALSE(o->ReadError());
}

// A file that lost bytes after it was opened fails the read of whichever ranges reach
// them; the failure shows on that file's stream alone, for the caller to report once.
TEST(DifferenceBuilder, AShortReadShowsOnTheFileThatShrank) {
    testing_support::TempFolder temp;
    for (const char* shrinking : {"mod", "orig"}) {
        writeFile(temp.child("mod"), std::string(3 << 20, 'a'));
        writeFile(temp.child("orig"), std::string(3 << 20, 'b'));
        auto m = BinaryStream::Open(temp.child("mod"), false);
        auto o = BinaryStream::Open(temp.child("orig"), false);
        std::filesystem::resize_file(temp.child(shrinking).Path(), 1 << 20);
        // A section is returned even though a read failed, so a caller has to ask ReadError before
        // using it.
        EXPECT_TRUE(BuildDifferences(*m, *o, NoLimit, 1 << 16));
        EXPECT_EQ(m->ReadError(), shrinking == std::string("mod")) << shrinking;
        EXPECT_EQ(o->ReadError(), shrinking == std::string("orig")) << shrinking;
    }
}

TEST(DifferenceBuilder, NoSectionOnceTheRecordsPassTheLimit) {
    std::string unmodded(40000, 'a');
    std::string modded = unmodded + "tail";
    for (std::size_t at = 0; at < unmodded.size(); at += 2000) {
        modded[at] = 'b';
    }
    const std::string expected = reference(modded, unmodded);
    // Twenty changed words and the tail make 21 records, 252 bytes. A limit of 252 still gives the
    // section and 251 gives none, so the limit itself is allowed.
    const auto size = static_cast<std::int64_t>(expected.size());
    for (std::size_t range_bytes : RangeSizes) {
        SCOPED_TRACE(range_bytes);
        Streams streams(modded, unmodded);
        EXPECT_EQ(build(streams.modded, streams.unmodded, size, range_bytes), expected);
        EXPECT_EQ(build(streams.modded, streams.unmodded, size - 1, range_bytes), std::nullopt);
    }
}

// The threads stop at the block whose records passed the limit: files that lost their
// end after they were opened are never read that far, so no read fails.
TEST(DifferenceBuilder, StopsReadingOnceTheRecordsPassTheLimit) {
    testing_support::TempFolder temp;
    // Every word differs, so the first record already passes the limit of 0, long before the 1 MiB
    // at which both files are cut.
    writeFile(temp.child("mod"), std::string(8 << 20, 'a'));
    writeFile(temp.child("orig"), std::string(8 << 20, 'b'));
    auto m = BinaryStream::Open(temp.child("mod"), false);
    auto o = BinaryStream::Open(temp.child("orig"), false);
    for (const char* name : {"mod", "orig"}) {
        std::filesystem::resize_file(temp.child(name).Path(), 1 << 20);
    }
    EXPECT_FALSE(BuildDifferences(*m, *o, 0, 4096).has_value());
    EXPECT_FALSE(m->ReadError());
    EXPECT_FALSE(o->ReadError());
}

}  // namespace
}  // namespace patch_testing
