// The load-file reader: instruction lines, their errors, start offsets, whole files.

#include "halvetone/halvetone_errors.h"
#include "halvetone/unit_core_utils.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

struct TParsedLine {
    const char* mLine;
    int mOpcode;
    int mModifier;
    int mAMode;
    int mBMode;
    int mA;
    int mB;
};

class HalvetoneParseInstructionAccepts : public ::testing::TestWithParam<TParsedLine> {};

TEST_P(HalvetoneParseInstructionAccepts, FillsEveryPartOfTheCell) {
    const TParsedLine& expected = GetParam();
    Tcell cell;
    ParseInstruction(expected.mLine, cell);
    EXPECT_EQ(OpcodeOf(cell), expected.mOpcode);
    EXPECT_EQ(ModifierOf(cell), expected.mModifier);
    EXPECT_EQ(AModeOf(cell), expected.mAMode);
    EXPECT_EQ(BModeOf(cell), expected.mBMode);
    EXPECT_EQ(cell.mA, expected.mA);
    EXPECT_EQ(cell.mB, expected.mB);
}

INSTANTIATE_TEST_SUITE_P(
    HalvetoneLines, HalvetoneParseInstructionAccepts,
    ::testing::Values(
        TParsedLine{"START   MOV.AB #   0, $  -1", op_MOV, mod_AB, am_immediate, am_direct, 0,
                    7999},
        TParsedLine{"        DAT.F  $0, $0", op_DAT, mod_F, am_direct, am_direct, 0, 0},
        TParsedLine{"CMP.I $1, $2", op_CMP, mod_I, am_direct, am_direct, 1, 2},
        TParsedLine{"SEQ.I $1, $2", op_SEQ, mod_I, am_direct, am_direct, 1, 2},
        TParsedLine{"SPL.B $2, <7990", op_SPL, mod_B, am_direct, am_b_predecrement, 2, 7990},
        TParsedLine{"MOV.I $8001, $-8001", op_MOV, mod_I, am_direct, am_direct, 1, 7999},
        TParsedLine{"mov.ba }3, {4", op_MOV, mod_BA, am_a_postincrement, am_a_predecrement, 3, 4},
        TParsedLine{"STP.X *+5, >6\r", op_STP, mod_X, am_a_indirect, am_b_postincrement, 5, 6},
        // Table order: an earlier opcode named in a label wins over the instruction.
        TParsedLine{"DATA MOV.I $0, $1", op_DAT, mod_I, am_direct, am_direct, 0, 1},
        // ".A " found first, corrected to .AB when the line holds ".AB" as well.
        TParsedLine{"X.A MOV.AB #1, $2", op_MOV, mod_AB, am_immediate, am_direct, 1, 2},
        // An earlier symbol of the mode table wins when an operand holds two.
        TParsedLine{"JMP.B @#3, $0", op_JMP, mod_B, am_immediate, am_direct, 3, 0}));

struct TRefusedLine {
    const char* mLine;
    const char* mMessage;
};

class HalvetoneParseInstructionRefuses : public ::testing::TestWithParam<TRefusedLine> {};

TEST_P(HalvetoneParseInstructionRefuses, WithItsMessage) {
    Tcell cell;
    try {
        ParseInstruction(GetParam().mLine, cell);
        FAIL() << "accepted: " << GetParam().mLine;
    } catch (const Exception& error) {
        EXPECT_STREQ(error.ClassName(), "Exception");
        EXPECT_STREQ(error.what(), GetParam().mMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    HalvetoneLines, HalvetoneParseInstructionRefuses,
    ::testing::Values(TRefusedLine{"FOO.I $0, $1", "Failed to find instruction"},
                      TRefusedLine{" ;a comment led by a blank", "Failed to find instruction"},
                      TRefusedLine{"MOV.A#1, $2", "Failed to find modifier"},
                      TRefusedLine{"MOV $0, $1", "Failed to find modifier"},
                      TRefusedLine{"MOV.I $0 $1", "Failed to find comma"},
                      TRefusedLine{"MOV.I 0, $1", "Failed to find addressing A"},
                      TRefusedLine{"MOV.I $0, 1", "Failed to find addressing B"},
                      TRefusedLine{"MOV.I $zero, $1", "Failed to read value A"},
                      TRefusedLine{"MOV.I $, $1", "Failed to read value A"},
                      TRefusedLine{"MOV.I $99999999999, $1", "Failed to read value A"},
                      TRefusedLine{"MOV.I $0, $one", "Failed to read value B"},
                      TRefusedLine{"MOV.I $0, $1 ; trailing comment", "Failed to read value B"},
                      TRefusedLine{"MOV.I $0, $1, $2", "Failed to read value B"},
                      TRefusedLine{"MOV.I $0, $+-1", "Failed to read value B"}));

TEST(HalvetoneWrapValue, ReducesIntoTheCoreByTrueModulo) {
    const struct {
        int mValue;
        int mWrapped;
    } cases[] = {{0, 0},
                 {7999, 7999},
                 {8000, 0},
                 {8001, 1},
                 {-1, 7999},
                 {-8001, 7999},
                 {-8000, 0},
                 {2147483647, 2147483647 % 8000},
                 {-2147483647 - 1, 4352}};
    for (const auto& c : cases) {
        EXPECT_EQ(WrapValue(c.mValue), c.mWrapped) << c.mValue;
    }
}

TEST(HalvetoneSplitLines, BreaksAtCrLfAndCrLfAlike) {
    EXPECT_EQ(SplitLines("a\rb\nc\r\nd"), (TlineList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\nb\n"), (TlineList{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), TlineList{});
}

struct TStartCase {
    const char* mName;
    TlineList mLines;
    int mStart;
};

TEST(HalvetoneFindStartOffset, CountsFromTheFourthLine) {
    const TStartCase cases[] = {
        {"three header lines", {";redcode", ";name x", ";assert 1", "START JMP.B $0, $0"}, 0},
        {"four header lines",
         {";redcode", ";name x", ";author y", ";assert 1", "START JMP.B $0, $0"},
         1},
        {"start on the first line", {"START JMP.B $0, $0"}, -3},
        {"no start", {";redcode", "MOV.I $0, $1"}, 0},
        {"any case, comments too",
         {";a", ";b", ";c", "DAT.F $0, $0", ";strategy start fast", "start MOV.I $0, $1"},
         1},
    };
    for (const TStartCase& c : cases) {
        int start = 12345;
        FindStartOffset(c.mLines, start);
        EXPECT_EQ(start, c.mStart) << c.mName;
    }
}

TEST(HalvetoneParseProgram, SkipsCommentsAndEmptyLines) {
    Tprogram program;
    ParseProgram({";redcode", "", "MOV.I $0, $1", ";x", "", "DAT.F $0, $0"}, program);
    ASSERT_EQ(program.size(), 2u);
    EXPECT_EQ(OpcodeOf(program[0]), op_MOV);
    EXPECT_EQ(program[1], kEmptyCell);
    EXPECT_EQ(kEmptyCell.mMode, 9);
    EXPECT_EQ(kEmptyCell.mCode, 4);
}

TEST(HalvetoneParseProgram, GrowsPastOneCoreOfInstructions) {
    TlineList lines(8001, "MOV.I $0, $1");
    lines.back() = "DAT.F $3, $4";
    Tprogram program;
    ParseProgram(lines, program);
    ASSERT_EQ(program.size(), 8001u);
    EXPECT_EQ(program.back().mA, 3);
}

class HalvetoneLoadWarriorTest : public ::testing::Test {
protected:
    TtemporaryFolder mFolder;
    Tprogram mProgram;
    int mStart = 99;
};

TEST_F(HalvetoneLoadWarriorTest, ReadsProgramAndStartOffset) {
    const std::string name = mFolder.WriteFile(
        "jmp.red", ";redcode\r\n;name jmp\r\n;assert 1\r\nSTART JMP.B $0, $0\r\n");
    LoadWarrior(name, mProgram, mStart);
    ASSERT_EQ(mProgram.size(), 1u);
    EXPECT_EQ(OpcodeOf(mProgram[0]), op_JMP);
    EXPECT_EQ(mStart, 0);
}

TEST_F(HalvetoneLoadWarriorTest, AFileOfOnlyCommentsIsAnEmptyProgram) {
    LoadWarrior(mFolder.WriteFile("c.red", ";redcode\n;name nothing\n;assert 1\n"), mProgram,
                mStart);
    EXPECT_TRUE(mProgram.empty());
    EXPECT_EQ(mStart, 0);
}

TEST_F(HalvetoneLoadWarriorTest, AnUnreadableFileRaisesTheFileOpenError) {
    try {
        LoadWarrior((mFolder.Path() / "missing.red").string(), mProgram, mStart);
        FAIL() << "loaded a missing file";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.ClassName(), "EFOpenError");
        EXPECT_NE(std::string(error.what()).find("missing.red"), std::string::npos);
    }
}

TEST_F(HalvetoneLoadWarriorTest, AnErrorOnAnyLineEndsTheLoad) {
    const std::string name =
        mFolder.WriteFile("bad.red", ";redcode\n;\n;\nSTART MOV.I $0, $1\nMOV.I $0 $1\n");
    EXPECT_THROW(LoadWarrior(name, mProgram, mStart), Exception);
}

} // namespace
