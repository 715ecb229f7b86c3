/*
 * Tests the simulator settings: their defaults, the setters that recompute dependent values,
 * saving to and loading from a byte stream, copying, and IsValid with its messages. A save is
 * compared byte for byte with DefaultRecord. Loads are shown to take streamed values as they
 * stand, without checking or recomputing them, and to stop at the first field the stream cannot
 * fill. The validity cases each make one change to default settings and look for the field's name
 * in the message.
 */
#include "core/unit_TByteStream_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The expected bytes of default settings after SaveToStream; SavesTheStandardRecord also requires
// this length to equal TsimulatorSettings::StreamSize, and ShortLoadKeepsTheRest loads cut copies
// of it.
const std::vector<std::uint8_t> DefaultRecord = {
    0x01, 0x40, 0x1F, 0x00, 0x00, 0xF4, 0x01, 0x00, 0x00, 0x64, 0x00, 0x00,
    0x00, 0x28, 0x00, 0x00, 0x00, 0x40, 0x1F, 0x00, 0x00, 0x80, 0x38, 0x01,
    0x00, 0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x01};

TEST(Settings, Defaults) {
    const TsimulatorSettings settings;
    EXPECT_TRUE(settings.PSpaceEnabled());
    EXPECT_EQ(settings.CoreSize(), 8000);
    EXPECT_EQ(settings.PSpaceSize(), 500);
    EXPECT_EQ(settings.MaxWarriorSize(), 100);
    EXPECT_EQ(settings.MaxWarriorCount(), 40);
    EXPECT_EQ(settings.MaxProcesses(), 8000);
    EXPECT_EQ(settings.MaxCycles(), 80000);
    EXPECT_EQ(settings.MaxRounds(), 100);
    EXPECT_EQ(settings.MinDistance(), 100);
    EXPECT_EQ(settings.BattleType(), sbt_duel);
    EXPECT_EQ(settings.ScoringType(), sst_wins_plus_ties);
    EXPECT_EQ(settings.InstructionSet().InstructionSetType(), rist_standard_88);
    EXPECT_EQ(settings.InstructionSet().InstructionCodeCount(), 11);
    EXPECT_TRUE(settings.IsValid());
}

// The expected values match the core size over 16, rounded down, for the P-space (8192/16 = 512,
// 8015/16 = 500), and the core size over twice the warrior size less one for the count (8192/199 =
// 41).
TEST(Settings, SizeSettersRecomputeWhatDependsOnThem) {
    TsimulatorSettings settings;
    settings.SetPSpaceSize(77);
    settings.SetCoreSize(8192);
    EXPECT_EQ(settings.PSpaceSize(), 512);
    EXPECT_EQ(settings.MaxWarriorCount(), 41);
    settings.SetCoreSize(8015);
    EXPECT_EQ(settings.PSpaceSize(), 500);

    // Sizes of 0 and -3 leave the count at the 8015 that a size of 1 gives.
    settings.SetMaxWarriorSize(1);
    EXPECT_EQ(settings.MaxWarriorCount(), 8015);
    settings.SetMaxWarriorSize(0);
    EXPECT_EQ(settings.MaxWarriorCount(), 8015);
    settings.SetMaxWarriorSize(-3);
    EXPECT_EQ(settings.MaxWarriorCount(), 8015);
    // Twice this size overflows 32 bits; the count is still the plain quotient.
    settings.SetMaxWarriorSize(2000000000);
    EXPECT_EQ(settings.MaxWarriorCount(), 0);
}

TEST(Settings, SavesTheStandardRecord) {
    TMemoryStream stream;
    ASSERT_TRUE(TsimulatorSettings().SaveToStream(stream));
    EXPECT_EQ(stream.Bytes(), DefaultRecord);
    EXPECT_EQ(stream.Size(), TsimulatorSettings::StreamSize);
}

// Every capacity below StreamSize, 0 included, must make the save report failure, so a record cut
// short anywhere is never reported as written.
TEST(Settings, SaveStopsAtTheFirstShortField) {
    for (std::size_t limit = 0; limit < TsimulatorSettings::StreamSize; ++limit) {
        TMemoryStream stream;
        stream.SetCapacityLimit(limit);
        EXPECT_FALSE(TsimulatorSettings().SaveToStream(stream)) << limit;
    }
}

// Values outside the valid ranges (MaxProcesses -7, MaxRounds 0) are saved on purpose, to show
// that neither save nor load refuses or corrects them.
TEST(Settings, LoadTakesValuesUnchanged) {
    TsimulatorSettings source;
    source.SetPSpaceEnabled(false);
    source.SetCoreSize(4000);
    source.SetPSpaceSize(3);
    source.SetMaxProcesses(-7);
    source.SetMaxCycles(12);
    source.SetMaxRounds(0);
    source.SetMinDistance(9);
    source.SetBattleType(sbt_multi);
    source.SetScoringType(sst_survivors);
    TMemoryStream stream;
    ASSERT_TRUE(source.SaveToStream(stream));
    // A MaxWarriorCount that disagrees with the sizes, and unknown enumeration bytes.
    std::vector<std::uint8_t> bytes = stream.Bytes();
    bytes[13] = 99;
    bytes[33] = 7;
    bytes[34] = 200;

    // Starting from defaults, each expectation below that differs from the default can only have
    // come from the stream.
    TsimulatorSettings loaded;
    TMemoryStream in(bytes);
    ASSERT_TRUE(loaded.LoadFromStream(in));
    EXPECT_FALSE(loaded.PSpaceEnabled());
    EXPECT_EQ(loaded.CoreSize(), 4000);
    EXPECT_EQ(loaded.PSpaceSize(), 3);
    EXPECT_EQ(loaded.MaxWarriorCount(), 99);
    EXPECT_EQ(loaded.MaxProcesses(), -7);
    EXPECT_EQ(loaded.MaxCycles(), 12);
    EXPECT_EQ(loaded.MaxRounds(), 0);
    EXPECT_EQ(loaded.MinDistance(), 9);
    EXPECT_EQ(static_cast<int>(loaded.BattleType()), 7);
    EXPECT_EQ(static_cast<int>(loaded.ScoringType()), 200);

    // The streamed count stands until a size is written.
    loaded.SetMaxWarriorSize(100);
    // Recomputed from the loaded core size: 4000 / (2 * 100 - 1) = 4000 / 199 = 20.
    EXPECT_EQ(loaded.MaxWarriorCount(), 20);
}

// Cut to 34 bytes, the record ends before byte 34, so the scoring byte is never read: the earlier
// fields, CoreSize included, still take the streamed values while the load reports failure and
// ScoringType keeps the survivors set beforehand.
TEST(Settings, ShortLoadKeepsTheRest) {
    std::vector<std::uint8_t> bytes = DefaultRecord;
    bytes[34] = 0; // wins only, but cut off below
    bytes[1] = 0x00;
    bytes[2] = 0x10; // CoreSize 4096
    bytes.resize(34);
    TsimulatorSettings settings;
    settings.SetScoringType(sst_survivors);
    settings.SetCoreSize(100);
    TMemoryStream in(bytes);
    EXPECT_FALSE(settings.LoadFromStream(in));
    EXPECT_EQ(settings.CoreSize(), 4096);
    EXPECT_EQ(settings.BattleType(), sbt_duel);
    EXPECT_EQ(settings.ScoringType(), sst_survivors);

    // Cut inside a 4-byte field: that field keeps its old value.
    bytes.resize(7);
    TsimulatorSettings partial;
    TMemoryStream shortIn(bytes);
    EXPECT_FALSE(partial.LoadFromStream(shortIn));
    EXPECT_EQ(partial.CoreSize(), 4096);
    EXPECT_EQ(partial.PSpaceSize(), 500);
}

// Copy construction and assignment must each give the copy its own instruction set: changing the
// original's type afterwards must not reach the copy.
TEST(Settings, CopiesAreIndependent) {
    TsimulatorSettings original;
    original.SetCoreSize(800);
    original.InstructionSet().SetInstructionSetType(rist_standard_94);
    TsimulatorSettings copy(original);
    original.InstructionSet().SetInstructionSetType(rist_standard_88);
    EXPECT_EQ(copy.CoreSize(), 800);
    EXPECT_EQ(copy.InstructionSet().InstructionSetType(), rist_standard_94);
    copy = original;
    EXPECT_EQ(copy.InstructionSet().InstructionSetType(), rist_standard_88);
    // A null instruction set leaves one with 11 codes, the count the default set has.
    copy.SetInstructionSet(nullptr);
    EXPECT_EQ(copy.InstructionSet().InstructionCodeCount(), 11);
}

// name becomes the test's suffix through the naming lambda below; change makes the one fault.
struct InvalidCase {
    const char* name;
    void (*change)(TsimulatorSettings&);
    const char* fault; // a word the message must contain
};

class SettingsValidity : public ::testing::TestWithParam<InvalidCase> {};

// IsValid must both return false and fill the message it is given.
TEST_P(SettingsValidity, NamesTheFault) {
    TsimulatorSettings settings;
    GetParam().change(settings);
    std::string message;
    EXPECT_FALSE(settings.IsValid(&message));
    EXPECT_NE(message.find(GetParam().fault), std::string::npos) << message;
}

// In DuelNeedsTwo a warrior size of 3000 makes each warrior take 5999 cells, so 8000 cells hold
// one, fewer than a duel's two; the last two cases cast numbers past the known enumeration values.
INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsValidity,
    ::testing::Values(
        InvalidCase{"CoreSizeZero", [](TsimulatorSettings& s) { s.SetCoreSize(0); }, "CoreSize"},
        InvalidCase{"CoreSizeTooLarge", [](TsimulatorSettings& s) { s.SetCoreSize(65536); },
                    "CoreSize"},
        InvalidCase{"PSpaceZero", [](TsimulatorSettings& s) { s.SetPSpaceSize(0); }, "PSpaceSize"},
        InvalidCase{"WarriorSizeZero", [](TsimulatorSettings& s) { s.SetMaxWarriorSize(0); },
                    "MaxWarriorSize"},
        InvalidCase{"DuelNeedsTwo", [](TsimulatorSettings& s) { s.SetMaxWarriorSize(3000); },
                    "MaxWarriorCount"},
        InvalidCase{"ProcessesZero", [](TsimulatorSettings& s) { s.SetMaxProcesses(0); },
                    "MaxProcesses"},
        InvalidCase{"CyclesNegative", [](TsimulatorSettings& s) { s.SetMaxCycles(-1); },
                    "MaxCycles"},
        InvalidCase{"RoundsNegative", [](TsimulatorSettings& s) { s.SetMaxRounds(-1); },
                    "MaxRounds"},
        InvalidCase{
            "BattleTypeUnknown",
            [](TsimulatorSettings& s) { s.SetBattleType(static_cast<TSimulatorBattleType>(2)); },
            "BattleType"},
        InvalidCase{
            "ScoringTypeUnknown",
            [](TsimulatorSettings& s) { s.SetScoringType(static_cast<TSimulatorScoringType>(3)); },
            "ScoringType"}),
    [](const ::testing::TestParamInfo<InvalidCase>& ParaInfo) { return ParaInfo.param.name; });

// The largest core size, 0 cycles and 0 rounds are all still valid.
TEST(Settings, ValidityAtTheEdges) {
    TsimulatorSettings settings;
    settings.SetCoreSize(65535);
    settings.SetMaxCycles(0);
    settings.SetMaxRounds(0);
    EXPECT_TRUE(settings.IsValid());

    // One warrior of 3 cells needs a block of 5; a duel needs 10 cells.
    settings.SetCoreSize(9);
    // Shrinking the core recomputes the P-space size (9/16 rounds to 0), so it is set back to 1
    // after each SetCoreSize.
    settings.SetPSpaceSize(1);
    settings.SetMaxWarriorSize(3);
    std::string message;
    EXPECT_FALSE(settings.IsValid(&message));
    settings.SetBattleType(sbt_multi);
    // A multi battle needs only one block of 5, so 9 cells pass, and the message left by the
    // failed call must be cleared.
    EXPECT_TRUE(settings.IsValid(&message)) << message;
    EXPECT_TRUE(message.empty());
    settings.SetCoreSize(10);
    settings.SetPSpaceSize(1);
    settings.SetBattleType(sbt_duel);
    EXPECT_TRUE(settings.IsValid(&message)) << message;

    // Every fault is listed, one per line.
    settings.SetCoreSize(0);
    settings.SetMaxProcesses(0);
    // Faults are joined by newlines, so MaxProcesses follows a newline after the CoreSize line.
    EXPECT_FALSE(settings.IsValid(&message));
    EXPECT_NE(message.find("CoreSize"), std::string::npos);
    EXPECT_NE(message.find("\nMaxProcesses"), std::string::npos);
}

} // namespace
