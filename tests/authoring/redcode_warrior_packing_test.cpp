// Packing a compiled warrior into a roster warrior: what reaches the core must be in
// range whatever the file held, and legal values must pass through unchanged.

#include "authoring/redcode_warrior_packing.h"

#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "simulation/unit_TSimulatorWarrior_version_001.h"

#include <gtest/gtest.h>

namespace {

struct TPackCase {
    const char* mWhat;
    // The six initialiser values are code, modifier, mode A, mode B, A-number and B-number, in the
    // order the expected fields below repeat.
    TRedcodeInstruction mSource;
    std::int32_t mCoreSize;
    // Expected cell fields.
    unsigned mCode, mModifier, mModeA, mModeB;
    std::uint16_t mValueA, mValueB;
};

// Numbers reduce modulo the core size into 0..size-1: -8001 becomes 7999 and 16003 becomes 3. The
// whole 32-bit value is reduced, so 70000 gives 6000 rather than the 4464 that cutting to 16 bits
// first would give. Codes fold modulo 18, modifiers modulo 27 and modes modulo 8 (15 gives 7). A
// core of one cell turns every number into 0, 40000 stays whole in a core of 55440, and -65536 in
// a core of 65535 becomes 65534.
const TPackCase PackCases[] = {
    {"legal values pass unchanged", {1, 6, 1, 1, 0, 1}, 8000, 1, 6, 1, 1, 0, 1},
    {"numbers of the last cell stay", {0, 4, 0, 0, 7999, 7999}, 8000, 0, 4, 0, 0, 7999, 7999},
    {"negative numbers wrap to the top", {0, 4, 0, 0, -1, -8001}, 8000, 0, 4, 0, 0, 7999, 7999},
    {"numbers past the core fold back", {0, 4, 0, 0, 8000, 16003}, 8000, 0, 4, 0, 0, 0, 3},
    {"numbers beyond 16 bits fold whole",
     {0, 4, 0, 0, 70000, -70000},
     8000,
     0,
     4,
     0,
     0,
     6000,
     2000},
    {"codes beyond the tables fold", {18, 27, 8, 15, 0, 0}, 8000, 0, 0, 0, 7, 0, 0},
    {"byte-sized codes fold", {255, 255, 255, 255, 0, 0}, 8000, 255 % 18, 255 % 27, 7, 7, 0, 0},
    {"a core of one cell", {17, 26, 7, 7, 5, -5}, 1, 17, 26, 7, 7, 0, 0},
    {"a large core keeps numbers above 32767",
     {0, 4, 0, 0, -1, 40000},
     55440,
     0,
     4,
     0,
     0,
     55439,
     40000},
    {"the largest core folds its own size",
     {0, 4, 0, 0, 65535, -65536},
     65535,
     0,
     4,
     0,
     0,
     0,
     65534},
};

class PackRedcodeInstructionTest : public testing::TestWithParam<TPackCase> {};

TEST_P(PackRedcodeInstructionTest, FoldsIntoLegalCell) {
    const TPackCase& c = GetParam();
    // The packed cell is compared field by field so that a mismatch names the field that went
    // wrong.
    const Tinstruction cell = PackRedcodeInstruction(c.mSource, c.mCoreSize);
    EXPECT_EQ(cell.Code(), c.mCode);
    EXPECT_EQ(cell.Modifier(), c.mModifier);
    EXPECT_EQ(cell.AddressingA(), c.mModeA);
    EXPECT_EQ(cell.AddressingB(), c.mModeB);
    EXPECT_EQ(cell.mValueA, c.mValueA);
    EXPECT_EQ(cell.mValueB, c.mValueB);
    // Whatever came in, the cell is one that Secure would leave alone.
    Tinstruction secured = cell;
    secured.Secure(c.mCoreSize);
    EXPECT_EQ(secured, cell);
}

// The names come from the index because mWhat holds spaces, which gtest does not accept in
// parameter names.
INSTANTIATE_TEST_SUITE_P(Cases, PackRedcodeInstructionTest, testing::ValuesIn(PackCases),
                         [](const testing::TestParamInfo<TPackCase>& ParaInfo) {
                             return "Case" + std::to_string(ParaInfo.index);
                         });

// Instruction i has A-number i and B-number -i, so every cell after the first holds a negative
// number that packing must wrap.
TRedcodeWarrior MakeWarrior(std::int32_t ParaSize, std::int16_t ParaStart) {
    TRedcodeWarrior warrior;
    // SetSize comes first because GetInstructionPointer returns nullptr past the current size.
    warrior.SetSize(ParaSize);
    warrior.SetInstructionStart(ParaStart);
    for (std::int32_t i = 0; i < ParaSize; ++i) {
        TRedcodeInstruction& instruction = *warrior.GetInstructionPointer(i);
        instruction = {1, 6, 1, 1, i, -i};
    }
    return warrior;
}

TEST(PackRedcodeWarriorTest, CopiesSizeStartAndEveryCell) {
    const TRedcodeWarrior source = MakeWarrior(3, 2);
    TSimulatorWarrior target;
    PackRedcodeWarrior(source, target, 8000);
    ASSERT_EQ(target.Size(), 3);
    EXPECT_EQ(target.InstructionStart(), 2);
    for (std::int32_t i = 0; i < 3; ++i) {
        const Tinstruction& cell = target.Instruction()[static_cast<std::size_t>(i)];
        EXPECT_EQ(cell,
                  PackRedcodeInstruction(source.Instructions()[static_cast<std::size_t>(i)], 8000));
        // In a core of 8000 the B-number -i packs to 8000 - i, so -1 gives 7999 and -2 gives 7998,
        // while 0 stays 0 because 8000 would be out of range.
        EXPECT_EQ(cell.mValueB, static_cast<std::uint16_t>(i == 0 ? 0 : 8000 - i));
    }
}

// A roster warrior is reused from battle to battle: a shorter warrior must not keep
// the old one's tail, and an empty one (never compiled) enters with no code.
TEST(PackRedcodeWarriorTest, ReusedWarriorTakesTheNewLength) {
    TSimulatorWarrior target;
    // The score is set before packing so that the final check can show packing leaves it
    // untouched.
    target.SetScore(7);
    PackRedcodeWarrior(MakeWarrior(5, 4), target, 8000);
    // Packing a two-instruction warrior over a five-instruction one must leave Size at 2 and take
    // the new start.
    PackRedcodeWarrior(MakeWarrior(2, 1), target, 8000);
    EXPECT_EQ(target.Size(), 2);
    EXPECT_EQ(target.InstructionStart(), 1);
    // A default-constructed warrior has size 0 and start 0, and packing copies both.
    PackRedcodeWarrior(TRedcodeWarrior{}, target, 8000);
    EXPECT_EQ(target.Size(), 0);
    EXPECT_EQ(target.InstructionStart(), 0);
    EXPECT_EQ(target.Score(), 7) << "packing touches only the code";
}

} // namespace
