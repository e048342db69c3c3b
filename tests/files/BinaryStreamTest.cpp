/*
 * Exercises BinaryStream over both of its backings, a file on disk and a MemoryBlock, judging it
 * by what its calls return and by the bytes left behind. The file tests seed or inspect the disk
 * with writeFile and readFile, which do not go through the stream under test. Where a stream has
 * written, it is closed before the file is read back, and the result of Close tells whether the
 * writes succeeded. The last test drives both backings through the same random steps and compares
 * them with a string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>

#include "platform/files/BinaryStream.h"
#include "tests/support/TempFolder.h"

using platform::BinaryStream;
using platform::FolderItem;
using platform::MemoryBlock;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

class BinaryStreamTest : public ::testing::Test {
protected:
    // Must stay declared before the file item, whose initializer calls it: members are initialized
    // in declaration order.
    TempFolder temp;
    FolderItem file = temp.child("data.bin");
};

TEST_F(BinaryStreamTest, IntegersAreBigEndianUntilSwitched) {
    auto stream = BinaryStream::Create(file);
    ASSERT_NE(stream, nullptr);
    stream->WriteInt32(0x01020304);
    stream->LittleEndian = true;
    stream->WriteInt32(0x01020304);
    stream->WriteInt8(-2);
    ASSERT_TRUE(stream->Close());
    EXPECT_EQ(readFile(file), std::string("\x01\x02\x03\x04\x04\x03\x02\x01\xfe", 9));

    auto reader = BinaryStream::Open(file, false);
    ASSERT_NE(reader, nullptr);
    // The reader keeps the default order, as the order belongs to the stream and not to the file:
    // the second word was stored as 04 03 02 01 and so reads back as 0x04030201.
    EXPECT_EQ(reader->ReadInt32(), 0x01020304);
    EXPECT_EQ(reader->ReadInt32(), 0x04030201);
    EXPECT_EQ(reader->ReadInt8(), -2);
}

TEST_F(BinaryStreamTest, WritePastTheEndExtendsWithZeroGap) {
    writeFile(file, "abcd");
    auto stream = BinaryStream::Open(file, true);
    ASSERT_NE(stream, nullptr);
    stream->LittleEndian = true;
    // Position 10 lies beyond the 4 bytes present. The word then fills offsets 10 to 13, which
    // makes the length 14 and leaves offsets 4 to 9 as zeros.
    stream->SetPosition(10);
    EXPECT_TRUE(stream->Eof());
    stream->WriteInt32(0x44434241);
    EXPECT_EQ(stream->Length(), 14);
    EXPECT_EQ(stream->Position(), 14);
    stream->SetPosition(0);
    // A read of 100 bytes returns the 14 that exist, including those written but not yet closed.
    // The explicit length keeps the string from ending at its first zero byte.
    EXPECT_EQ(stream->Read(100), std::string("abcd\0\0\0\0\0\0ABCD", 14));
    ASSERT_TRUE(stream->Close());
    EXPECT_EQ(readFile(file), std::string("abcd\0\0\0\0\0\0ABCD", 14));
}

TEST_F(BinaryStreamTest, ReadsPastTheEndYieldZeroAndAdvance) {
    writeFile(file, "\x01\x02\x03\x04\x05\x06");
    struct Case {
        bool littleEndian;
        std::int64_t position;
        std::int32_t expected;
    };
    // At position 4 only 05 and 06 are left, and zeros stand in for the missing bytes: 05 06 00 00
    // is 0x05060000 big-endian and 0x0605 little-endian.
    for (Case c : {Case{false, 4, 0x05060000}, Case{true, 4, 0x0605}, Case{true, 6, 0},
                   Case{true, 1000, 0}}) {
        auto stream = BinaryStream::Open(file, false);
        ASSERT_NE(stream, nullptr);
        stream->LittleEndian = c.littleEndian;
        stream->SetPosition(c.position);
        EXPECT_EQ(stream->ReadInt32(), c.expected) << c.position;
        // The position moves by the full 4 bytes however few were there, so a read at 1000 ends at
        // 1004.
        EXPECT_EQ(stream->Position(), c.position + 4);
        EXPECT_TRUE(stream->Eof());
        EXPECT_EQ(stream->ReadInt8(), 0);
        EXPECT_EQ(stream->Read(10), "");
    }
}

// Reads past the end are no error; a file that lost bytes while open is, in small and in
// bulk reads alike.
TEST_F(BinaryStreamTest, AFileThatShrankWhileOpenIsAReadError) {
    for (std::size_t count : {std::size_t{16}, std::size_t{1} << 20}) {
        writeFile(file, std::string(2 << 20, 'x'));
        auto stream = BinaryStream::Open(file, false);
        ASSERT_NE(stream, nullptr);
        stream->SetPosition(stream->Length());
        stream->Read(count);
        EXPECT_FALSE(stream->ReadError());
        std::filesystem::resize_file(file.Path(), 8);
        // 1 MiB is inside the 2 MiB the file had when opened but far beyond the 8 bytes left,
        // which sets this read apart from the harmless one at the end.
        stream->SetPosition(1 << 20);
        stream->Read(count);
        EXPECT_TRUE(stream->ReadError()) << count << "-byte read";
    }
}

TEST_F(BinaryStreamTest, EofAtExactlyTheEnd) {
    writeFile(file, "abcd");
    auto stream = BinaryStream::Open(file, false);
    ASSERT_NE(stream, nullptr);
    stream->ReadInt8();
    stream->SetPosition(3);
    // One byte is still ahead at position 3. Reading it is enough to reach the end; no read has to
    // fall short first.
    EXPECT_FALSE(stream->Eof());
    stream->ReadInt8();
    EXPECT_TRUE(stream->Eof());
}

TEST_F(BinaryStreamTest, OpenAndCreateFailWithoutAStream) {
    FolderItem folder = temp.makeFolder("folder");
    EXPECT_EQ(BinaryStream::Open(temp.child("missing.bin"), false), nullptr);
    EXPECT_EQ(BinaryStream::Open(folder, false), nullptr);
    EXPECT_EQ(BinaryStream::Open(folder, true), nullptr);
    EXPECT_EQ(BinaryStream::Create(folder), nullptr);
    EXPECT_EQ(BinaryStream::Create(temp.child("missing").Child("new.bin")), nullptr);
    // The failed Create must not have replaced the folder with a file.
    EXPECT_TRUE(folder.IsFolder());
}

TEST_F(BinaryStreamTest, CreateReplacesContent) {
    writeFile(file, "old content");
    auto stream = BinaryStream::Create(file);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Length(), 0);
    stream->Write("new");
    ASSERT_TRUE(stream->Close());
    EXPECT_EQ(readFile(file), "new");
}

TEST_F(BinaryStreamTest, WritesThroughAReadOnlyStreamAreReportedAndChangeNothing) {
    writeFile(file, "abcd");
    auto stream = BinaryStream::Open(file, false);
    ASSERT_NE(stream, nullptr);
    stream->WriteInt32(7);
    stream->SetPosition(0);
    EXPECT_EQ(stream->Read(4), "abcd");
    EXPECT_FALSE(stream->Close());
    // A second Close still reports the failed write, so the error is not lost by asking once.
    EXPECT_FALSE(stream->Close());
    EXPECT_EQ(readFile(file), "abcd");
}

TEST(MemoryBlockStreamTest, WritesGrowTheBlockWithZeroGap) {
    MemoryBlock block;
    {
        // The stream writes into the block it is given, so the block is declared outside this
        // scope and inspected after the stream is gone.
        BinaryStream stream(block);
        stream.LittleEndian = true;
        stream.WriteInt32(1);
        stream.SetPosition(8);
        stream.Write("xy");
        EXPECT_EQ(stream.Length(), 10);
        stream.SetPosition(4);
        EXPECT_EQ(stream.ReadInt32(), 0);
        stream.SetPosition(9);
        // Only one byte is left at offset 9; in little-endian order it is the lowest byte, so the
        // value is 'y' itself.
        EXPECT_EQ(stream.ReadInt32(), 'y');
        EXPECT_TRUE(stream.Close());
    }
    EXPECT_EQ(block.View(), std::string("\x01\0\0\0\0\0\0\0xy", 10));
    block.LittleEndian = true;
    EXPECT_EQ(block.Int32Value(0), 1);
    EXPECT_EQ(block.Int32Value(9), 'y');
    EXPECT_EQ(block.Int32Value(100), 0);
    block.LittleEndian = false;
    // The block has a byte order of its own. Writing 4 bytes at offset 12 grows it from 10 to 16
    // bytes.
    block.SetInt32Value(12, 0x01020304);
    EXPECT_EQ(block.Size(), 16u);
    EXPECT_EQ(block.StringValue(12, 10), "\x01\x02\x03\x04");
    EXPECT_EQ(block.StringValue(40, 1), "");
}

// Positional reads name their position directly: one before the start reads nothing and
// leaves the destination as it was.
TEST(MemoryBlockStreamTest, UnbufferedReadsBeforeTheStartReadNothing) {
    MemoryBlock block;
    block.SetStringValue(0, "abcdefgh");
    BinaryStream stream(block);
    // A 4-byte read from -1 would overlap the first three bytes, and one from -4 would stop just
    // short of them; both must give nothing. The minimum value catches arithmetic that overflows,
    // such as negating the position.
    for (std::int64_t position :
         {std::int64_t{-1}, std::int64_t{-4}, std::numeric_limits<std::int64_t>::min()}) {
        char bytes[4] = {'-', '-', '-', '-'};
        EXPECT_EQ(stream.ReadUnbuffered(position, bytes, sizeof bytes), 0u) << position;
        EXPECT_EQ(std::string(bytes, 4), "----");
    }
    char bytes[4] = {};
    EXPECT_EQ(stream.ReadUnbuffered(6, bytes, sizeof bytes), 2u);
    EXPECT_EQ(std::string(bytes, 2), "gh");
}

// Random reads, writes and seeks of every size, checked against a plain string, on a
// file and on a memory block: catches any fault of the file's buffered window.
TEST_F(BinaryStreamTest, MixedAccessMatchesASimpleModel) {
    // The fixed seed repeats the same sequence on every run, so a reported step number can be
    // reproduced.
    std::mt19937 random(20240611);
    std::string model(200000, '\0');
    for (char& c : model) {
        c = static_cast<char>(random());
    }
    writeFile(file, model);
    auto onFile = BinaryStream::Open(file, true);
    ASSERT_NE(onFile, nullptr);
    MemoryBlock block;
    block.SetStringValue(0, model);
    BinaryStream onBlock(block);

    // Sizes range from 0 to 139999 bytes, mixing single words with small and bulk transfers.
    auto sizeOf = [&] {
        switch (random() % 4) {
            case 0:
                return std::size_t{4};
            case 1:
                return std::size_t(random() % 100);
            case 2:
                return std::size_t(random() % 70000);
            default:
                return std::size_t(60000 + random() % 80000);
        }
    };
    for (int step = 0; step < 3000; ++step) {
        // Up to 69999 bytes past the current end, so that some writes leave a gap and some reads
        // find nothing.
        std::int64_t position = random() % (model.size() + 70000);
        std::size_t count = sizeOf();
        onFile->SetPosition(position);
        onBlock.SetPosition(position);
        if (random() % 2 == 0) {
            std::string bytes(count, static_cast<char>('a' + step % 26));
            onFile->Write(bytes);
            onBlock.Write(bytes);
            // The model must grow first, since replace throws when the position is beyond the
            // string's end; the zeros added here also model the gap.
            if (position + count > model.size()) {
                model.resize(position + count, '\0');
            }
            model.replace(position, count, bytes);
        } else {
            // substr throws for a position beyond the end, hence the test; inside the string it
            // shortens the count just as a read at the end does.
            bool inside = position < std::int64_t(model.size());
            std::string expected = inside ? model.substr(position, count) : "";
            ASSERT_EQ(onFile->Read(count), expected) << "step " << step;
            ASSERT_EQ(onBlock.Read(count), expected) << "step " << step;
        }
        ASSERT_EQ(onFile->Length(), std::int64_t(model.size()));
    }
    ASSERT_TRUE(onFile->Close());
    // Compares the whole content, including stretches that no random read happened to visit.
    EXPECT_EQ(readFile(file), model);
    EXPECT_EQ(block.View(), model);
}

}  // namespace
