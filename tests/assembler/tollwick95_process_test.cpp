// tollwick95 run as a real process: what it writes, what it says and how it exits.

#include "../support/program_run.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The exit code stays -1 until a run fills it in.
struct TRun {
    int mExitCode = -1;
    std::string mErrors; // standard error
};

std::string ReadText(const fs::path& ParaPath) {
    return program_run::ReadWholeFile(ParaPath);
}

// Each test gets its own scratch folder named after the test. TearDown removes it with everything
// in it, so files written by one test never reach another.
class Tollwick95 : public testing::Test {
protected:
    fs::path mFolder;

    void SetUp() override {
        mFolder = program_run::MakeScratchFolder(
            "tollwick95_test_", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { fs::remove_all(mFolder); }

    fs::path Write(const std::string& ParaName, const std::string& ParaText) const {
        const fs::path path = mFolder / ParaName;
        // Binary mode writes the text bytes unchanged. The temporary stream is closed at the end
        // of the statement, so the file is complete before Run reads it.
        std::ofstream(path, std::ios::binary) << ParaText;
        return path;
    }

    // Runs the program with ParaArguments.
    TRun Run(const std::vector<std::string>& ParaArguments) const {
        // Only the exit code and standard error are kept from the run.
        const program_run::TProgramRun run =
            program_run::RunProgram(QUORVANE_TOLLWICK95_PATH, ParaArguments, mFolder);
        return TRun{run.mExitCode, run.mErr};
    }
};

TEST_F(Tollwick95, ImpGivesAListingAndABinaryThatReadsBackAsTheSameWarrior) {
    const fs::path source =
        Write("imp.red", ";redcode\n;name Imp\n;author A. K. Dewdney\n;assert CORESIZE > 1\n"
                         "start mov 0, 1 ; the imp\nend start\n");
    const fs::path listing = mFolder / "imp.load";
    const fs::path binary = mFolder / "imp.bin";
    const TRun run = Run({source.string(), "-W", listing.string(), "-A", binary.string()});
    EXPECT_EQ(run.mExitCode, 0);
    EXPECT_EQ(run.mErrors, "");
    // The listing is upper-cased, gives every operand an explicit mode and MOV its .I modifier,
    // and drops the ;assert line and the comment after the instruction. START marks the
    // instruction named by "end start".
    EXPECT_EQ(ReadText(listing),
              ";redcode\n;name Imp\n;author A. K. Dewdney\nSTART MOV.I $0, $1\n");

    TRedcodeWarrior warrior;
    ASSERT_TRUE(warrior.LoadFromFile(binary.string()));
    EXPECT_EQ(warrior.Name(), "Imp");
    EXPECT_EQ(warrior.Author(), "A. K. Dewdney");
    EXPECT_EQ(warrior.InstructionStart(), 0);
    ASSERT_EQ(warrior.Size(), 1);
    const TRedcodeInstruction imp{1, 6, 1, 1, 0, 1};
    EXPECT_EQ(*warrior.GetInstructionPointer(0), imp);
}

// The listing is a load file: three comment lines, then one normalised instruction
// per line, and the letters START only where the start instruction is.
TEST_F(Tollwick95, ListingIsALoadFileWithOneStartLine) {
    const fs::path source =
        Write("restart.red", ";redcode-94\n;name Restart\n;author Start Smith\n"
                             ";strategy start late\nbomb dat #0, #0\n"
                             "go add #4, bomb\nmov.ab bomb, @bomb\njmp go, <-5\nend go\n");
    const fs::path listing = mFolder / "restart.load";
    ASSERT_EQ(Run({source.string(), "-W", listing.string()}).mExitCode, 0);
    std::istringstream lines(ReadText(listing));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0], ";redcode");
    EXPECT_EQ(all[1].rfind(";name ", 0), 0u);
    EXPECT_EQ(all[2].rfind(";author ", 0), 0u);
    // Instruction lines have an optional "START ", a three-letter opcode, a modifier of one or two
    // letters, and two operands, each a mode sign followed by unsigned digits. Negative offsets
    // must therefore appear wrapped into the core.
    const std::regex instruction(R"(^(START )?[A-Z]{3}\.[A-Z]{1,2} [#$@<>*{}]\d+, [#$@<>*{}]\d+$)");
    int start_line = -1;
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string upper = all[i];
        for (char& character : upper)
            character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
        if (upper.find("START") != std::string::npos && start_line < 0)
            start_line = static_cast<int>(i);
        if (i >= 3) {
            EXPECT_TRUE(std::regex_match(all[i], instruction)) << all[i];
        }
    }
    EXPECT_EQ(start_line, 4); // three comment lines, then the instruction at index 1
    // "add #4, bomb" sits at index 1 and bomb at index 0, an offset of -1, written as 7999 (-1
    // modulo 8000). "jmp go, <-5" at index 3 reaches go at index 1, giving -2 → 7998, and -5 →
    // 7995.
    EXPECT_EQ(all[4], "START ADD.AB #4, $7999");
    EXPECT_EQ(all[6], "JMP.B $7998, <7995");
}

TEST_F(Tollwick95, ErrorsGoToStandardErrorWithFileAndLineAndNothingIsWritten) {
    const fs::path source = Write("bad.red", ";assert 1\nmov 0, 1\nmvo 0, 1\njmp nowhere\n");
    const fs::path listing = mFolder / "bad.load";
    const fs::path binary = mFolder / "bad.bin";
    const TRun run = Run({source.string(), "-W", listing.string(), "-A", binary.string()});
    EXPECT_EQ(run.mExitCode, 1);
    EXPECT_EQ(run.mErrors, source.string() + ":3: error: unknown opcode 'mvo'\n" + source.string() +
                               ":4: error: undefined label 'nowhere'\n");
    EXPECT_FALSE(fs::exists(listing));
    EXPECT_FALSE(fs::exists(binary));
}

TEST_F(Tollwick95, WarningsAloneStillProduceAWarrior) {
    const fs::path source = Write("warn.red", "org\ndat 0, 0\n");
    const fs::path binary = mFolder / "warn.bin";
    // An ORG with no operand draws a warning on its line. The missing ;assert draws a warning with
    // no line number: the path is followed directly by ": warning". The exit code is still 0 and
    // the binary is written.
    const TRun run = Run({source.string(), "-A", binary.string()});
    EXPECT_EQ(run.mExitCode, 0);
    EXPECT_EQ(run.mErrors, source.string() + ":1: warning: ORG without a start; ignored\n" +
                               source.string() +
                               ": warning: no ;assert line: nothing checks that the warrior "
                               "suits these settings\n");
    EXPECT_TRUE(fs::exists(binary));
}

TEST_F(Tollwick95, Icws88RulesRefuseWhatTheyLackLineByLine) {
    const fs::path source = Write("94.red", ";assert 1\nmov.i 0, 1\ndat #0\nsne 0, 1\n");
    const fs::path binary = mFolder / "94.bin";
    const TRun run = Run({source.string(), "-8", "-A", binary.string()});
    EXPECT_EQ(run.mExitCode, 1);
    EXPECT_EQ(run.mErrors, source.string() +
                               ":2: error: ICWS '88 Redcode has no modifiers ('.I')\n" +
                               source.string() + ":4: error: 'SNE' is not an ICWS '88 opcode\n");
    EXPECT_FALSE(fs::exists(binary));
    EXPECT_EQ(Run({source.string()}).mExitCode, 0);
}

TEST_F(Tollwick95, SettingsOnTheCommandLineReachTheSource) {
    const fs::path source = Write("nano.red", ";assert CORESIZE == 80 && MAXLENGTH == 5\n"
                                              "dat -1, MAXPROCESSES+MAXCYCLES+MINDISTANCE\n"
                                              "dat PSPACESIZE, ROUNDS*100+WARRIORS\n");
    const fs::path listing = mFolder / "nano.load";
    // With -s 80, -1 becomes 79. MAXPROCESSES 7 + MAXCYCLES 800 + MINDISTANCE 3 = 810, and 810
    // modulo 80 = 10. PSPACESIZE gives 4, and ROUNDS 2*100 + WARRIORS 6 = 206, which modulo 80 =
    // 46. With no ;name, ;author or END, the listing shows "Unknown", "Anonymous" and START on the
    // first instruction.
    const TRun run = Run({source.string(), "-W", listing.string(), "-s", "80", "-p", "7", "-c",
                          "800", "-l", "5", "-d", "3", "-S", "4", "-r", "2", "-w", "6"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErrors;
    EXPECT_EQ(ReadText(listing), ";redcode\n;name Unknown\n;author Anonymous\n"
                                 "START DAT.F $79, $10\nDAT.F $4, $46\n");
    // The default settings make the assertion fail.
    EXPECT_EQ(Run({source.string()}).mExitCode, 1);
}

TEST_F(Tollwick95, FailuresOutsideTheSourceAreReportedToo) {
    const fs::path source = Write("imp.red", "mov 0, 1\n");
    const std::string missing = (mFolder / "missing.red").string();
    const TRun unreadable = Run({missing});
    EXPECT_EQ(unreadable.mExitCode, 1);
    EXPECT_EQ(unreadable.mErrors,
              missing + ": error: cannot open the file: No such file or directory\n");

    // The folders on this path do not exist, so the write fails after the source has assembled;
    // only part of the message is checked.
    const std::string unwritable = (mFolder / "no" / "such" / "folder.bin").string();
    const TRun unwritten = Run({source.string(), "-A", unwritable});
    EXPECT_EQ(unwritten.mExitCode, 1);
    EXPECT_NE(unwritten.mErrors.find("cannot write the binary warrior file"), std::string::npos);

    // A FIFO would block the open until a writer came.
    const std::string fifo = (mFolder / "pipe.red").string();
    // The program must refuse the FIFO by its type, before it tries to open it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const TRun blocking = Run({fifo});
    EXPECT_EQ(blocking.mExitCode, 1);
    EXPECT_EQ(blocking.mErrors, fifo + ": error: a FIFO or socket, not a file; it is not opened\n");

    // Only the exit codes are checked here, not the messages.
    EXPECT_NE(Run({}).mExitCode, 0);                           // no source
    EXPECT_NE(Run({source.string(), "-s", "0"}).mExitCode, 0); // core size out of range
    EXPECT_NE(Run({source.string(), "--no-such-option"}).mExitCode, 0);
}

struct TRefusalCase {
    std::vector<std::string> mArguments;
    const char* mFirstLine; // of standard error
};

// Gives each refusal case the fixture's scratch folder and Run.
class Tollwick95Refuses : public Tollwick95, public testing::WithParamInterface<TRefusalCase> {};

// Each numeric option names itself and the whole numbers it takes.
TEST_P(Tollwick95Refuses, ANumberOutOfRangeNamingTheOptionAndTheRange) {
    std::vector<std::string> arguments = {Write("imp.red", "mov 0, 1\n").string()};
    arguments.insert(arguments.end(), GetParam().mArguments.begin(), GetParam().mArguments.end());
    const TRun run = Run(arguments);
    // The exit code must be neither 0 nor 1, which keeps option faults apart from source and file
    // faults, which exit with 1. Only the first line of standard error is compared; with no
    // newline, find gives npos and the whole text is used.
    EXPECT_NE(run.mExitCode, 0);
    EXPECT_NE(run.mExitCode, 1);
    EXPECT_EQ(run.mErrors.substr(0, run.mErrors.find('\n')), GetParam().mFirstLine);
}

// The cases test both ends of the ranges and text that is not a whole number: "1e3" and "1.5" are
// refused outright. -l is also checked against the -s given before it, so 81 is refused with a
// core size of 80 even though it lies within 1 to 65535.
INSTANTIATE_TEST_SUITE_P(
    Options, Tollwick95Refuses,
    testing::Values(
        TRefusalCase{{"-s", "65536"},
                     "-s: the core size must be a whole number from 1 to 65535, not '65536'"},
        TRefusalCase{{"-p", "1000001"},
                     "-p: the processes per warrior must be a whole number from 1 to 1000000, "
                     "not '1000001'"},
        TRefusalCase{{"-c", "1e3"},
                     "-c: the cycles per round must be a whole number from 1 to 2147483647, not "
                     "'1e3'"},
        TRefusalCase{{"-l", "0"},
                     "-l: the maximum warrior length must be a whole number from 1 "
                     "to 65535, not '0'"},
        TRefusalCase{{"-s", "80", "-l", "81"},
                     "-l: the maximum warrior length must not exceed the core size (80), not '81'"},
        TRefusalCase{{"-d", "-1"},
                     "-d: the minimum distance between warriors must be a whole "
                     "number from 0 to 65535, not '-1'"},
        TRefusalCase{{"-d", "65536"},
                     "-d: the minimum distance between warriors must be a whole "
                     "number from 0 to 65535, not '65536'"},
        TRefusalCase{{"-S", "0"},
                     "-S: the P-space size must be a whole number from 1 to 65535, not '0'"},
        TRefusalCase{{"-S", "2147483647"},
                     "-S: the P-space size must be a whole number from 1 to 65535, not "
                     "'2147483647'"},
        TRefusalCase{{"-r", "many"},
                     "-r: the rounds must be a whole number from 1 to 1000000, not 'many'"},
        TRefusalCase{{"-w", "1.5"},
                     "-w: the warriors in a battle must be a whole number from 1 "
                     "to 2147483647, not '1.5'"}));

} // namespace
