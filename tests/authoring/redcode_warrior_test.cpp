// The binary warrior file: the layout byte by byte, what a load keeps and overwrites,
// and how damaged files are refused.

#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/unit_TByteStream_version_001.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// "Imp" by "me", start 0, one instruction MOV.I $0, $1: 29 bytes.
const Bytes kImpFile = {0x03, 0x00, 0x49, 0x6D, 0x70, 0x02, 0x00, 0x6D, 0x65, 0x00,
                        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x06, 0x01,
                        0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

// Writes the low ParaWidth bytes of ParaValue, least significant first; a negative number cast to
// uint32 gives its two's-complement bytes, so -7 written with width 4 becomes F9 FF FF FF.
void AppendLittleEndian(Bytes& ParaBytes, std::uint32_t ParaValue, int ParaWidth) {
    for (int i = 0; i < ParaWidth; ++i)
        ParaBytes.push_back(static_cast<std::uint8_t>(ParaValue >> (8 * i)));
}

// A file with no name, no author, the given start and count, and ParaRecords whole
// records of zeros after them.
Bytes HeaderOnlyFile(std::int32_t ParaStart, std::int32_t ParaCount, int ParaRecords = 0) {
    // The four zero bytes are the empty name and author lengths.
    Bytes bytes = {0, 0, 0, 0};
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(ParaStart), 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(ParaCount), 4);
    // Each record is 12 bytes: four one-byte codes followed by two four-byte numbers.
    bytes.resize(bytes.size() + 12 * static_cast<std::size_t>(ParaRecords), 0);
    return bytes;
}

// Whatever a failed load leaves in ParaWarrior stays there for the caller to inspect.
bool Load(TRedcodeWarrior& ParaWarrior, const Bytes& ParaBytes) {
    TMemoryStream stream(ParaBytes);
    return ParaWarrior.LoadFromStream(stream);
}

Bytes Save(const TRedcodeWarrior& ParaWarrior) {
    TMemoryStream stream;
    // EXPECT_TRUE records a failure but does not return, so the bytes written so far still come
    // back for comparison.
    EXPECT_TRUE(ParaWarrior.SaveToStream(stream));
    return stream.Bytes();
}

// A warrior with three distinct instructions, to see what a failed load leaves.
TRedcodeWarrior ThreeInstructionWarrior() {
    // The non-default name and author show whether a load keeps or replaces the texts, and the
    // distinct numbers (A = i, B = i + 10) show any change to the instructions.
    TRedcodeWarrior warrior;
    warrior.SetName("Old");
    warrior.SetAuthor("Someone");
    warrior.SetInstructionStart(2);
    warrior.SetSize(3);
    for (std::int32_t i = 0; i < 3; ++i)
        *warrior.GetInstructionPointer(i) = {1, 6, 1, 1, i, i + 10};
    return warrior;
}

TEST(RedcodeWarrior, FreshWarriorIsEmptyAndUnknown) {
    const TRedcodeWarrior warrior;
    EXPECT_EQ(warrior.Name(), "unknown");
    EXPECT_EQ(warrior.Author(), "unknown");
    EXPECT_EQ(warrior.Size(), 0);
    EXPECT_EQ(warrior.InstructionStart(), 0);
    // On an empty warrior index 0 is already past the end, so no pointer is given out.
    EXPECT_EQ(warrior.GetInstructionPointer(0), nullptr);
}

TEST(RedcodeWarrior, LoadsTheImpExample) {
    TRedcodeWarrior warrior;
    ASSERT_TRUE(Load(warrior, kImpFile));
    EXPECT_EQ(warrior.Name(), "Imp");
    EXPECT_EQ(warrior.Author(), "me");
    EXPECT_EQ(warrior.Size(), 1);
    EXPECT_EQ(warrior.InstructionStart(), 0);
    const TRedcodeInstruction expected{1, 6, 1, 1, 0, 1};
    ASSERT_NE(warrior.GetInstructionPointer(0), nullptr);
    EXPECT_EQ(*warrior.GetInstructionPointer(0), expected);
    // Both bounds are checked: -1 and Size() are each one step outside the valid indices.
    EXPECT_EQ(warrior.GetInstructionPointer(-1), nullptr);
    EXPECT_EQ(warrior.GetInstructionPointer(warrior.Size()), nullptr);
}

// The start is never set, so its default of 0 must be what the expected bytes hold.
TEST(RedcodeWarrior, SavesTheImpExampleByteForByte) {
    TRedcodeWarrior warrior;
    warrior.SetName("Imp");
    warrior.SetAuthor("me");
    warrior.SetSize(1);
    *warrior.GetInstructionPointer(0) = {1, 6, 1, 1, 0, 1};
    EXPECT_EQ(Save(warrior), kImpFile);
}

// The file stores codes and numbers exactly as held, with no folding, so 255 codes and the int
// extremes must come back equal.
TEST(RedcodeWarrior, RoundTripKeepsUncheckedCodesAndUnreducedNumbers) {
    TRedcodeWarrior original;
    // The (pointer, length) constructor keeps the zero byte and the 'x' after it, which a plain
    // literal would drop, so texts must be length-prefixed and never read up to a zero.
    original.SetName(std::string("na\xE9me\0x", 7)); // 8-bit text, with a zero byte
    original.SetAuthor("author");
    original.SetInstructionStart(-3);
    original.SetSize(3);
    *original.GetInstructionPointer(0) = {17, 26, 7, 7, -1, 100000};
    *original.GetInstructionPointer(1) = {
        255, 255, 255, 255, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    *original.GetInstructionPointer(2) = {0, 4, 1, 1, 0, 0};

    TRedcodeWarrior copy;
    ASSERT_TRUE(Load(copy, Save(original)));
    EXPECT_EQ(copy.Name(), original.Name());
    EXPECT_EQ(copy.Author(), original.Author());
    EXPECT_EQ(copy.InstructionStart(), -3);
    EXPECT_EQ(copy.Instructions(), original.Instructions());
}

// A zero length in the file leaves the warrior's text as it was, so the second load keeps "Imp"
// and "me" while a fresh warrior keeps "unknown".
TEST(RedcodeWarrior, ZeroLengthsKeepTheOldTexts) {
    TRedcodeWarrior warrior;
    ASSERT_TRUE(Load(warrior, kImpFile));
    ASSERT_TRUE(Load(warrior, HeaderOnlyFile(0, 0)));
    EXPECT_EQ(warrior.Name(), "Imp");
    EXPECT_EQ(warrior.Author(), "me");
    EXPECT_EQ(warrior.Size(), 0);

    TRedcodeWarrior fresh;
    ASSERT_TRUE(Load(fresh, HeaderOnlyFile(0, 0)));
    EXPECT_EQ(fresh.Name(), "unknown");
}

TEST(RedcodeWarrior, NegativeNameLengthReadsNoNameBytes) {
    // Name length -5, then author length 2 "me", start 0, no instructions.
    Bytes bytes = {0xFB, 0xFF, 0x02, 0x00, 0x6D, 0x65};
    // The eight zero bytes are a start of 0 and a count of 0.
    bytes.resize(bytes.size() + 8, 0);
    TRedcodeWarrior warrior;
    ASSERT_TRUE(Load(warrior, bytes));
    // A negative length is read as no text, so the next two bytes are read as the author length.
    EXPECT_EQ(warrior.Name(), "unknown");
    EXPECT_EQ(warrior.Author(), "me");
}

// Only the low 16 bits of the start are kept, read as signed: 65537 is 0x10001, giving 1; 65535 is
// 0xFFFF, giving -1; and 32768 is 0x8000, giving -32768.
TEST(RedcodeWarrior, StartOffsetKeepsTheLow16BitsSigned) {
    const struct {
        std::int32_t mInFile;
        std::int16_t mKept;
    } cases[] = {{65537, 1}, {65535, -1}, {-1, -1}, {32768, -32768}, {7, 7}};
    for (const auto& c : cases) {
        TRedcodeWarrior warrior;
        ASSERT_TRUE(Load(warrior, HeaderOnlyFile(c.mInFile, 0))) << c.mInFile;
        EXPECT_EQ(warrior.InstructionStart(), c.mKept) << c.mInFile;
    }
}

TEST(RedcodeWarrior, LoadingAgainReplacesTheInstructions) {
    TRedcodeWarrior warrior = ThreeInstructionWarrior();
    // Loading the one-instruction file resizes the list from three to one instead of overwriting
    // only the first entry.
    ASSERT_TRUE(Load(warrior, kImpFile));
    EXPECT_EQ(warrior.Size(), 1);
    EXPECT_EQ(warrior.Instructions().size(), 1u);
}

TEST(RedcodeWarrior, EveryTruncationOfAFileFails) {
    const Bytes whole = Save(ThreeInstructionWarrior());
    // Every proper prefix of the file must fail, from the empty stream to one byte short of the
    // last record.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        TRedcodeWarrior warrior;
        EXPECT_FALSE(Load(warrior, Bytes(whole.begin(), whole.begin() + length)))
            << "cut to " << length << " bytes";
        // Even a failure partway through the records must leave the vector's size equal to Size().
        EXPECT_EQ(warrior.Instructions().size(), static_cast<std::size_t>(warrior.Size()));
    }
}

// Counts that the bytes after them cannot hold are refused before anything is sized,
// so the warrior keeps its old instructions, and a consistent Size.
TEST(RedcodeWarrior, ImpossibleCountsFailAndKeepTheOldInstructions) {
    // Each count is checked against the bytes left before anything is resized: count 3 needs 36
    // bytes but only 24 follow, and -1 and the int32 extremes are refused outright.
    const struct {
        const char* mWhat;
        std::int32_t mCount;
        int mRecordsPresent;
    } cases[] = {
        {"minus one", -1, 0},
        {"most negative", std::numeric_limits<std::int32_t>::min(), 4},
        {"one more than present", 3, 2},
        {"largest count", std::numeric_limits<std::int32_t>::max(), 1},
        {"count with no records", 1, 0},
    };
    for (const auto& c : cases) {
        TRedcodeWarrior warrior = ThreeInstructionWarrior();
        const std::vector<TRedcodeInstruction> before = warrior.Instructions();
        EXPECT_FALSE(Load(warrior, HeaderOnlyFile(5, c.mCount, c.mRecordsPresent))) << c.mWhat;
        // Size stays 3 and the list is unchanged, so a refused count must not touch the
        // instructions.
        EXPECT_EQ(warrior.Size(), 3) << c.mWhat;
        EXPECT_EQ(warrior.Instructions(), before) << c.mWhat;
    }
}

TEST(RedcodeWarrior, BytesAfterTheLastInstructionAreNotRead) {
    Bytes bytes = kImpFile;
    bytes.insert(bytes.end(), {0xDE, 0xAD});
    TMemoryStream stream(bytes);
    TRedcodeWarrior warrior;
    ASSERT_TRUE(warrior.LoadFromStream(stream));
    // The stream stops exactly at the end of the records, leaving the two extra bytes for whatever
    // reads next.
    EXPECT_EQ(stream.Position(), kImpFile.size());
}

// A PIN travels after the last instruction; files without one (all older ones, and
// those followed by anything else) read as warriors without a PIN.
TEST(RedcodeWarrior, ThePinFollowsTheLastInstructionAndOlderFilesHaveNone) {
    TRedcodeWarrior pinned;
    ASSERT_TRUE(Load(pinned, kImpFile));
    // The PIN trailer is the four bytes 'P','I','N',0 followed by the value as four little-endian
    // bytes.
    pinned.SetPSpacePin(-7);
    Bytes expected = kImpFile;
    expected.insert(expected.end(), {'P', 'I', 'N', 0});
    AppendLittleEndian(expected, static_cast<std::uint32_t>(-7), 4);
    EXPECT_EQ(Save(pinned), expected);

    TRedcodeWarrior reloaded;
    ASSERT_TRUE(Load(reloaded, expected));
    EXPECT_EQ(reloaded.PSpacePin(), std::optional<std::int32_t>(-7));
    // Loaded again from an older file, the same object has no PIN any more.
    ASSERT_TRUE(Load(reloaded, kImpFile));
    EXPECT_EQ(reloaded.PSpacePin(), std::nullopt);

    // A trailer with another tag gives no PIN, and the stream position stays at the end of the
    // records.
    Bytes other = kImpFile;
    other.insert(other.end(), {'X', 'I', 'N', 0, 7, 0, 0, 0});
    TMemoryStream stream(other);
    ASSERT_TRUE(reloaded.LoadFromStream(stream));
    EXPECT_EQ(reloaded.PSpacePin(), std::nullopt);
    EXPECT_EQ(stream.Position(), kImpFile.size());
}

TEST(RedcodeWarrior, SetSizeGrowsWithZerosShrinksAndIgnoresNegative) {
    TRedcodeWarrior warrior = ThreeInstructionWarrior();
    warrior.SetSize(5);
    // Growing appends value-initialised instructions and keeps the existing ones: instruction 1
    // still has B-number 1 + 10 = 11.
    EXPECT_EQ(*warrior.GetInstructionPointer(4), TRedcodeInstruction{});
    EXPECT_EQ(warrior.GetInstructionPointer(1)->mValueB, 11);
    warrior.SetSize(1);
    EXPECT_EQ(warrior.Size(), 1);
    EXPECT_EQ(warrior.GetInstructionPointer(1), nullptr);
    // A negative size is ignored rather than clearing the list.
    warrior.SetSize(-4);
    EXPECT_EQ(warrior.Size(), 1);
}

TEST(RedcodeWarrior, SaveFailsWhenTheStreamFillsUp) {
    const TRedcodeWarrior warrior = ThreeInstructionWarrior();
    const std::size_t whole = Save(warrior).size();
    // Each limit below the full length makes some write fail, and SaveToStream must report it
    // wherever the stream fills up.
    for (std::size_t limit = 0; limit < whole; ++limit) {
        TMemoryStream stream;
        stream.SetCapacityLimit(limit);
        EXPECT_FALSE(warrior.SaveToStream(stream)) << "room for " << limit << " bytes";
    }
}

TEST(RedcodeWarrior, SaveRefusesTextsTooLongForTheLengthField) {
    TRedcodeWarrior warrior;
    // A text of exactly MaxTextLength bytes still saves, while one byte more in either text must
    // be refused.
    warrior.SetName(std::string(TRedcodeWarrior::MaxTextLength, 'n'));
    TMemoryStream longestName;
    EXPECT_TRUE(warrior.SaveToStream(longestName));
    warrior.SetAuthor(std::string(TRedcodeWarrior::MaxTextLength + 1, 'a'));
    TMemoryStream tooLongAuthor;
    EXPECT_FALSE(warrior.SaveToStream(tooLongAuthor));
}

TEST(RedcodeWarrior, FileRoundTripAndMissingFile) {
    // The process id in the folder name keeps test processes that run at the same time apart.
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                         ("redcode_warrior_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "warrior.bin").string();

    const TRedcodeWarrior original = ThreeInstructionWarrior();
    ASSERT_TRUE(original.SaveToFile(file));
    TRedcodeWarrior copy;
    ASSERT_TRUE(copy.LoadFromFile(file));
    EXPECT_EQ(copy.Name(), "Old");
    EXPECT_EQ(copy.InstructionStart(), 2);
    EXPECT_EQ(copy.Instructions(), original.Instructions());

    EXPECT_FALSE(copy.LoadFromFile((folder / "absent.bin").string()));
    // SaveToFile does not create missing folders, so saving into one fails.
    EXPECT_FALSE(original.SaveToFile((folder / "no" / "such" / "folder.bin").string()));
    std::filesystem::remove_all(folder);
}

TEST(RedcodeInstruction, ShortRecordFailsAndKeepsTheFieldsReadBeforeIt) {
    // Codes 2 5 0 7, then only three of the four bytes of the A-number.
    TMemoryStream stream(Bytes{2, 5, 0, 7, 1, 2, 3});
    // Every field starts at 9 so the test can show which fields the load replaced.
    TRedcodeInstruction instruction{9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(instruction.LoadFromStream(stream));
    // The four codes read before the short A-number are kept and both numbers keep their old 9s,
    // so the fields are not restored after a failed load.
    EXPECT_EQ(instruction, (TRedcodeInstruction{2, 5, 0, 7, 9, 9}));
}

} // namespace
