/*
 * Checks the two byte streams and the little-endian helpers that write and read integers through
 * either of them. TMemoryStream keeps its bytes in a vector: writes overwrite at the position and
 * grow the vector at the end, and an optional capacity limit cuts writes short. TFileStream has
 * the same Read, Write, Size and position calls over a file opened for create or read. Reads and
 * writes return the byte count actually moved. SetPosition refuses any offset past the size and
 * keeps the old position.
 */
#include "core/unit_TByteStream_version_001.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(TMemoryStream, ReadsWhatWasWrittenAndReportsShortReads) {
    TMemoryStream stream;
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(stream.Write(bytes, 5), 5u);
    EXPECT_EQ(stream.Size(), 5u);
    EXPECT_EQ(stream.Position(), 5u);
    // From position 2 of 5 bytes only 3 are left, so a read of 8 returns 3 and fills buffer[0..2]
    // with 3, 4, 5; the next read, at the end, returns 0.
    ASSERT_TRUE(stream.SetPosition(2));
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 3u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[2], 5);
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
    EXPECT_FALSE(stream.SetPosition(6));
    EXPECT_EQ(stream.Position(), 5u);
}

TEST(TMemoryStream, OverwritesInPlaceAndGrowsAtTheEnd) {
    // Four bytes written at position 1 of a 3-byte stream replace the 9s at 1 and 2, then append 3
    // and 4, growing the size to 5.
    TMemoryStream stream(std::vector<std::uint8_t>{9, 9, 9});
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    ASSERT_TRUE(stream.SetPosition(1));
    EXPECT_EQ(stream.Write(bytes, 4), 4u);
    EXPECT_EQ(stream.Bytes(), (std::vector<std::uint8_t>{9, 1, 2, 3, 4}));
}

TEST(TMemoryStream, CapacityLimitMakesWritesShort) {
    TMemoryStream stream;
    // With a limit of 3, the first 2-byte write fits, the second finds room for 1 byte and the
    // third for none, so the size stops at the limit.
    stream.SetCapacityLimit(3);
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(stream.Write(bytes, 2), 2u);
    EXPECT_EQ(stream.Write(bytes, 2), 1u);
    EXPECT_EQ(stream.Write(bytes, 2), 0u);
    EXPECT_EQ(stream.Size(), 3u);
}

TEST(ByteStream, LittleEndianIntegersRoundTrip) {
    TMemoryStream stream;
    // Layout is int32 in bytes 0..3 (-2 is FE FF FF FF, low byte first), uint16 in 4..5 (34 12),
    // and int64 in 6..13, whose sign bit lands in byte 13 as 0x80.
    ASSERT_TRUE(WriteLittleEndian<std::int32_t>(stream, -2));
    ASSERT_TRUE(WriteLittleEndian<std::uint16_t>(stream, 0x1234));
    ASSERT_TRUE(WriteLittleEndian<std::int64_t>(stream, INT64_MIN));
    EXPECT_EQ(stream.Bytes()[0], 0xFE);
    EXPECT_EQ(stream.Bytes()[3], 0xFF);
    EXPECT_EQ(stream.Bytes()[4], 0x34);
    EXPECT_EQ(stream.Bytes()[5], 0x12);
    EXPECT_EQ(stream.Bytes()[13], 0x80);

    ASSERT_TRUE(stream.SetPosition(0));
    std::int32_t a = 0;
    std::uint16_t b = 0;
    std::int64_t c = 0;
    ASSERT_TRUE(ReadLittleEndian(stream, a));
    ASSERT_TRUE(ReadLittleEndian(stream, b));
    ASSERT_TRUE(ReadLittleEndian(stream, c));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x1234);
    EXPECT_EQ(c, INT64_MIN);

    // A short read leaves the value alone.
    TMemoryStream shortStream(std::vector<std::uint8_t>{1, 2, 3});
    // Three bytes cannot supply the four an int32 needs.
    std::int32_t untouched = 77;
    EXPECT_FALSE(ReadLittleEndian(shortStream, untouched));
    EXPECT_EQ(untouched, 77);
}

class TFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The gtest random seed and test name make a separate file per test; TearDown removes it
        // whether or not the test created it.
        mPath = std::filesystem::temp_directory_path() /
                ("quorvane_stream_" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove(mPath); }
    std::filesystem::path mPath;
};

TEST_F(TFileStreamTest, WritesThenReadsBack) {
    {
        // The inner block ends the writer's lifetime before the reader opens the same path.
        TFileStream out(mPath.string(), TFileStream::fsm_create);
        ASSERT_TRUE(out.IsOpen()) << out.ErrorText();
        ASSERT_TRUE(WriteLittleEndian<std::int32_t>(out, 8000));
        EXPECT_EQ(out.Size(), 4u);
    }
    TFileStream in(mPath.string(), TFileStream::fsm_read);
    ASSERT_TRUE(in.IsOpen());
    EXPECT_EQ(in.Size(), 4u);
    std::int32_t value = 0;
    ASSERT_TRUE(ReadLittleEndian(in, value));
    EXPECT_EQ(value, 8000);
    // After the four stored bytes a further read fails; offset 5 is past the size of 4, so it is
    // refused and the position stays 2.
    EXPECT_FALSE(ReadLittleEndian(in, value));
    EXPECT_TRUE(in.SetPosition(2));
    EXPECT_FALSE(in.SetPosition(5));
    EXPECT_EQ(in.Position(), 2u);
}

TEST_F(TFileStreamTest, MissingFileReportsAndTransfersNothing) {
    // The path lies under a file that is never created, so opening fails and the error text names
    // it.
    TFileStream in((mPath / "missing").string(), TFileStream::fsm_read);
    EXPECT_FALSE(in.IsOpen());
    EXPECT_NE(in.ErrorText().find("missing"), std::string::npos);
    std::uint8_t buffer[4];
    EXPECT_EQ(in.Read(buffer, 4), 0u);
    EXPECT_EQ(in.Write(buffer, 4), 0u);
    EXPECT_EQ(in.Size(), 0u);
}

} // namespace
