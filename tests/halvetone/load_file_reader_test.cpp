// The load-file reader: instruction lines, their errors, start offsets, whole files.

#include "../support/program_run.h"
#include "halvetone/halvetone_errors.h"
#include "halvetone/unit_core_utils.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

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

// Where the start line sits; a start of -1 means no start is found.
struct TStartCase {
    const char* mName;
    TlineList mLines;
    int mStart;
};

TEST(HalvetoneFindStartOffset, CountsInstructionLinesOnly) {
    const TStartCase cases[] = {
        {"three header lines", {";redcode", ";name x", ";assert 1", "START JMP.B $0, $0"}, 0},
        {"an extra header line",
         {";redcode", ";name x", ";author y", ";assert 1", "START JMP.B $0, $0"},
         0},
        {"no header", {"DAT.F $0, $0", "START JMP.B $0, $0"}, 1},
        {"blank lines", {";redcode", "", "DAT.F $0, $0", "", "", "START MOV.I $0, $1", ""}, 1},
        {"lines of blanks and indented comments",
         {"  ", "DAT.F $0, $0", "\t", "  ; x", "START JMP.B $0, $0"},
         1},
        {"comments between instructions",
         {"DAT.F $0, $0", ";x", "DAT.F $0, $0", ";y", "START JMP.B $0, $0"},
         2},
        {"START in comments and the name",
         {";name Startle", ";strategy START fast", "DAT.F $0, $0", "start MOV.I $0, $1"},
         1},
        {"indented, any case", {"DAT.F $0, $0", " \tStArT\tJMP.B $0, $0"}, 1},
        {"the first START line of two",
         {"DAT.F $0, $0", "START JMP.B $0, $0", "START DAT.F $0, $0"},
         1},
        {"START only inside a longer first word",
         {"STARTER DAT.F $0, $0", "START JMP.B $0, $0"},
         1},
        {"START missing", {";redcode", "MOV.I $0, $1"}, -1},
        {"START only in comments", {";name Start", "; START", "MOV.I $0, $1"}, -1},
        {"START not the first word", {"X START MOV.I $0, $1"}, -1},
        {"no lines", {}, -1},
    };
    for (const TStartCase& c : cases) {
        int start = 12345;
        try {
            FindStartOffset(c.mLines, start);
            EXPECT_EQ(start, c.mStart) << c.mName;
        } catch (const Exception& error) {
            EXPECT_EQ(c.mStart, -1) << c.mName << ": " << error.what();
            EXPECT_STREQ(error.ClassName(), "Exception");
            EXPECT_STREQ(error.what(), "Failed to find start");
        }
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

TEST_F(HalvetoneLoadWarriorTest, AFileOfOnlyCommentsHasNoStart) {
    const std::string name = mFolder.WriteFile("c.red", ";redcode\n;name nothing\n;assert 1\n");
    try {
        LoadWarrior(name, mProgram, mStart);
        FAIL() << "loaded a file without instructions";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Failed to find start");
    }
    TlineList lines = {";redcode", ";name nothing"};
    ParseProgram(lines, mProgram);
    EXPECT_TRUE(mProgram.empty());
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

// A device or a huge file given by mistake is refused at a fixed size, before it fills
// the memory; a file of no size of its own (a device) is measured as it is read.
TEST_F(HalvetoneLoadWarriorTest, AFileBeyondTheSizeLimitIsRefused) {
    for (const std::string& name : {std::string("/dev/zero"), [this] {
                                        const std::string path = mFolder.WriteFile("huge.red", "");
                                        std::filesystem::resize_file(path, 17 * 1024 * 1024);
                                        return path;
                                    }()}) {
        try {
            LoadWarrior(name, mProgram, mStart);
            FAIL() << "loaded " << name;
        } catch (const Exception& error) {
            EXPECT_STREQ(error.ClassName(), "EFOpenError");
            EXPECT_NE(std::string(error.what()).find("larger than 16 MiB"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(HalvetoneLoadWarriorTest, AnErrorOnAnyLineEndsTheLoad) {
    const std::string name =
        mFolder.WriteFile("bad.red", ";redcode\n;\n;\nSTART MOV.I $0, $1\nMOV.I $0 $1\n");
    EXPECT_THROW(LoadWarrior(name, mProgram, mStart), Exception);
}

#ifdef TOLLWICK95_PROGRAM
// The start each published warrior's reference form names, by file name.
std::map<std::string, int> ExpectedStarts(const std::filesystem::path& ParaExpectedFile) {
    std::map<std::string, int> starts;
    std::istringstream text(ReadFile(ParaExpectedFile));
    std::string line;
    std::string fileName;
    while (std::getline(text, line)) {
        if (line.starts_with("=== ")) {
            fileName = line.substr(4);
        } else if (line.starts_with("start ")) {
            starts[fileName] = std::stoi(line.substr(6));
        }
    }
    return starts;
}

// How the start used to be found: the index of the first line that contains START
// anywhere, less three header lines; 0 without one.
int StartByLineNumber(const TlineList& ParaLines) {
    for (std::size_t index = 0; index < ParaLines.size(); ++index) {
        std::string upper = ParaLines[index];
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (upper.find("START") != std::string::npos) {
            return static_cast<int>(index) - 3;
        }
    }
    return 0;
}

// Every published warrior assembled by tollwick95 into a listing: the start found in
// it is the one its reference form names, and the one the line-number rule gave.
TEST(HalvetoneTollwick95Listings, KeepEveryPublishedWarriorsStart) {
    const std::filesystem::path redcode = std::filesystem::path(QUORVANE_SHARED_DIR) / "redcode";
    if (!std::filesystem::exists(redcode)) {
        GTEST_SKIP() << "no published warriors in " << redcode;
    }
    if (!std::filesystem::exists(TOLLWICK95_PROGRAM)) {
        GTEST_SKIP() << "tollwick95 has not been built";
    }
    const struct {
        const char* mHill;
        std::vector<std::string> mSettings;
    } hills[] = {
        {"94nop", {}},
        {"88", {}},
        {"tiny", {"-s", "800", "-p", "800", "-c", "8000", "-l", "20", "-d", "20"}},
        {"nano", {"-s", "80", "-p", "80", "-c", "800", "-l", "5", "-d", "5"}},
    };
    TtemporaryFolder folder;
    const std::string listing = (folder.Path() / "listing.txt").string();
    int compared = 0;
    for (const auto& hill : hills) {
        const std::map<std::string, int> expected =
            ExpectedStarts(redcode / (std::string(hill.mHill) + ".expected"));
        ASSERT_FALSE(expected.empty()) << hill.mHill;
        // Every assembly is a process of its own, slow under the sanitizers: every
        // third warrior of each hill, in file-name order, keeps the test within its
        // time limit there.
        int position = 0;
        for (const auto& [fileName, expectedStart] : expected) {
            if (position++ % 3 != 0) {
                continue;
            }
            std::filesystem::remove(listing);
            std::vector<std::string> arguments = {(redcode / hill.mHill / fileName).string(), "-W",
                                                  listing};
            arguments.insert(arguments.end(), hill.mSettings.begin(), hill.mSettings.end());
            const program_run::TProgramRun run =
                program_run::RunProgram(TOLLWICK95_PROGRAM, arguments, folder.Path());
            ASSERT_EQ(run.mExitCode, 0) << fileName << ": " << run.mErr;
            const TlineList lines = SplitLines(ReadFile(listing));
            int start = -1;
            FindStartOffset(lines, start);
            EXPECT_EQ(start, StartByLineNumber(lines)) << hill.mHill << "/" << fileName;
            EXPECT_EQ(start, expectedStart) << hill.mHill << "/" << fileName;
            ++compared;
        }
    }
    EXPECT_GT(compared, 500);
}
#endif

} // namespace
