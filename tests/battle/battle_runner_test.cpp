// The runner in-process: battles whose outcome is known by reasoning, the refusals,
// and how warrior files are told apart.

#include "battle/battle_runner.h"

#include "battle_test_support.h"

#include "core/unit_TByteStream_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using namespace battle_test;
using testing::HasSubstr;

struct TProgramRun {
    int mStatus = -1;
    std::string mOut;
    std::string mErr;
};

class BattleRunner : public TWarriorFolder {
protected:
    TBattleOptions mOptions;

    BattleRunner() {
        mOptions.mBrief = true;
        mOptions.mCycles = 2000;
        mOptions.mRounds = 10;
        mOptions.mSeed = 1234;
    }

    TProgramRun Run() const {
        std::ostringstream out;
        std::ostringstream err;
        TProgramRun run;
        run.mStatus = RunBattleProgram(mOptions, out, err);
        run.mOut = out.str();
        run.mErr = err.str();
        return run;
    }

    // The series' results and figures, straight from the runner.
    TBattleSeriesResult Series() const {
        TBattleSetup setup;
        std::string error;
        const auto count = static_cast<std::int32_t>(mOptions.mWarriorFiles.size());
        EXPECT_TRUE(PrepareBattleSetup(mOptions, count, setup, error)) << error;
        std::vector<TLoadedWarrior> warriors(mOptions.mWarriorFiles.size());
        for (std::size_t i = 0; i < warriors.size(); ++i)
            EXPECT_TRUE(LoadBattleWarrior(mOptions.mWarriorFiles[i], setup.mAssemblerSettings,
                                          warriors[i], error))
                << error;
        TThreadBattleExecutor executor(1);
        TBattleSeriesResult result;
        EXPECT_TRUE(RunBattleSeries(setup, warriors, executor, result, error)) << error;
        return result;
    }
};

TEST_F(BattleRunner, ImpBeatsLoneDatInTheFirstCycleOfEveryRound) {
    mOptions.mWarriorFiles = {Write("imp.red", ImpSource), Write("dat.red", LoneDatSource)};
    const TBattleSeriesResult result = Series();
    ASSERT_EQ(result.mWarriors.size(), 2u);
    EXPECT_EQ(result.mWarriors[0].mWins, 10);
    EXPECT_EQ(result.mWarriors[0].mTies, 0);
    EXPECT_EQ(result.mWarriors[1].mWins, 0);
    // Survivors scoring of a lone survivor of two: (2 x 2 - 1) / 1 = 3 a round.
    EXPECT_EQ(result.mWarriors[0].mScore, 30);
    EXPECT_EQ(result.mWarriors[1].mScore, 0);
    // One cycle a round: the imp's move and the DAT's death.
    EXPECT_EQ(result.mStatistics.mRounds, 10);
    EXPECT_EQ(result.mStatistics.mCycles, 10);
    EXPECT_EQ(result.mStatistics.mInstructions, 20);

    const TProgramRun run = Run();
    EXPECT_EQ(run.mStatus, BattleExitSuccess) << run.mErr;
    EXPECT_EQ(run.mOut, "Imp by A. K. Dewdney scores 30\n"
                        "Lone DAT by Nobody scores 0\n"
                        "Results: 10 0 0\n");
}

TEST_F(BattleRunner, TwoImpsTieEveryRound) {
    mOptions.mWarriorFiles = {Write("a.red", ImpSource), Write("b.red", ImpSource)};
    mOptions.mScoring = sst_wins_plus_ties;
    const TBattleSeriesResult result = Series();
    for (const TBattleWarriorResult& warrior : result.mWarriors) {
        EXPECT_EQ(warrior.mWins, 0);
        EXPECT_EQ(warrior.mTies, 10);
        EXPECT_EQ(warrior.mScore, 10);
    }
    EXPECT_EQ(result.mStatistics.mCycles, 10 * 2000);
    EXPECT_EQ(result.mStatistics.mInstructions, 2 * 10 * 2000);
}

TEST_F(BattleRunner, ImpNeverBeatsDwarf) {
    mOptions.mWarriorFiles = {Write("dwarf.red", DwarfSource), Write("imp.red", ImpSource)};
    mOptions.mRounds = 40;
    mOptions.mCycles = 8000;
    const TBattleSeriesResult result = Series();
    const TBattleWarriorResult& dwarf = result.mWarriors[0];
    const TBattleWarriorResult& imp = result.mWarriors[1];
    EXPECT_EQ(imp.mWins, 0);
    EXPECT_EQ(dwarf.mWins + dwarf.mTies, 40) << "the dwarf never dies";
    EXPECT_EQ(imp.mTies, dwarf.mTies);
    EXPECT_GT(dwarf.mWins, 0) << "in 40 rounds the dwarf bombs the imp at least once";
    EXPECT_EQ(dwarf.mScore, 3 * dwarf.mWins + dwarf.mTies);
}

// The reader dies unless P-space says it lost the round before: the results show
// that every round's result reached the next round, and that the battle started
// from a cleared P-space.
TEST_F(BattleRunner, PSpaceCarriesEachRoundsResultIntoTheNext) {
    mOptions.mWarriorFiles = {Write("reader.red", PSpaceReaderSource), Write("imp.red", ImpSource)};
    mOptions.mRounds = 6;
    const TBattleSeriesResult result = Series();
    EXPECT_EQ(result.mWarriors[0].mWins, 0);
    EXPECT_EQ(result.mWarriors[0].mTies, 3);
    EXPECT_EQ(result.mWarriors[1].mWins, 3);
    EXPECT_EQ(result.mWarriors[1].mTies, 3);
}

TEST_F(BattleRunner, DuelSeriesCountsEveryPairAndClearsAtTheNextStart) {
    mOptions.mWarriorFiles = {Write("imp.red", ImpSource), Write("dat.red", LoneDatSource),
                              Write("imp2.red", ImpSource)};
    mOptions.mDuel = true;
    mOptions.mRounds = 3;
    const TBattleSeriesResult result = Series();
    // imp-dat: imp wins; imp-imp: ties; dat-imp: imp wins.
    EXPECT_EQ(result.mWarriors[0].mWins, 3);
    EXPECT_EQ(result.mWarriors[0].mTies, 3);
    EXPECT_EQ(result.mWarriors[1].mWins + result.mWarriors[1].mTies, 0);
    EXPECT_EQ(result.mWarriors[2].mWins, 3);
    EXPECT_EQ(result.mWarriors[2].mTies, 3);
    EXPECT_EQ(result.mStatistics.mRounds, 9);
}

// The simulator itself, started twice on the same roster: round results and figures
// belong to one series and start again from zero.
TEST(SimulatorRoundResults, ClearedAtEveryStart) {
    TsimulatorSettings settings;
    settings.SetBattleType(sbt_multi);
    settings.SetMaxRounds(5);
    settings.SetMaxCycles(100);
    TSimulatorCoreVisualizer visualizer;
    visualizer.SetCoreSize(settings.CoreSize());
    visualizer.SetWarriorCount(2);
    TSimulator simulator(settings);
    simulator.SetCoreVisualizer(&visualizer);
    simulator.CycleThrottle().SetEnabled(false);
    TSimulatorBattle& battle = simulator.Battle();
    TSimulatorWarrior& imp = *battle.AddWarrior(settings);
    imp.SetSize(1);
    imp.Instruction()[0].xSet(ic_mov, im_i, ia_direct, 0, ia_direct, 1);
    TSimulatorWarrior& dat = *battle.AddWarrior(settings);
    dat.SetSize(1);
    dat.Instruction()[0] = EmptyInstruction;
    for (int start = 0; start < 2; ++start) {
        simulator.Start();
        simulator.WaitForDone();
        ASSERT_EQ(simulator.RefusalReason(), "");
        EXPECT_EQ(imp.Wins(), 5);
        EXPECT_EQ(imp.Ties(), 0);
        EXPECT_EQ(dat.Wins(), 0);
        EXPECT_EQ(simulator.SeriesStatistics().mRounds, 5);
        EXPECT_EQ(simulator.SeriesStatistics().mCycles, 5);
        EXPECT_EQ(simulator.SeriesStatistics().mInstructions, 10);
    }
}

TEST_F(BattleRunner, SameSeedSameSeriesAndFixedPositionSeedsToo) {
    mOptions.mWarriorFiles = {Write("dwarf.red", DwarfSource), Write("imp.red", ImpSource)};
    mOptions.mRounds = 20;
    mOptions.mCycles = 8000;
    mOptions.mStatistics = false;
    const TProgramRun first = Run();
    const TProgramRun second = Run();
    EXPECT_EQ(first.mOut, second.mOut);
    mOptions.mSeed.reset();
    mOptions.mFixedPosition = 4000;
    const TProgramRun fixedFirst = Run();
    const TProgramRun fixedSecond = Run();
    EXPECT_EQ(fixedFirst.mStatus, BattleExitSuccess) << fixedFirst.mErr;
    EXPECT_EQ(fixedFirst.mOut, fixedSecond.mOut);
}

TEST_F(BattleRunner, AssemblyFailureRunsNothing) {
    mOptions.mWarriorFiles = {Write("imp.red", ImpSource),
                              Write("bad.red", "mov.i $0, $1\nfrobnicate 1, 2\n")};
    const TProgramRun run = Run();
    EXPECT_EQ(run.mStatus, BattleExitRefused);
    EXPECT_EQ(run.mOut, "");
    EXPECT_THAT(run.mErr, HasSubstr("bad.red:2: error:"));
    EXPECT_THAT(run.mErr, HasSubstr("bad.red: the warrior does not assemble"));
    EXPECT_THAT(run.mErr, HasSubstr("No battle is run."));
}

TEST_F(BattleRunner, MissingFileIsRefused) {
    mOptions.mWarriorFiles = {Write("imp.red", ImpSource), (mFolder / "absent.red").string()};
    const TProgramRun run = Run();
    EXPECT_EQ(run.mStatus, BattleExitRefused);
    EXPECT_THAT(run.mErr, HasSubstr("absent.red: cannot open the file: No such file or directory"));
}

// Settings and rosters that must not run, each with the words that explain it.
struct TRefusalCase {
    const char* mWhat;
    void (*mChange)(TBattleOptions&);
    int mWarriors;
    const char* mMessage;
};

const TRefusalCase RefusalCases[] = {
    {"core of 0 cells", [](TBattleOptions& o) { o.mCoreSize = 0; }, 2,
     "-s 0: the core size must be 1..65535."},
    {"core too large", [](TBattleOptions& o) { o.mCoreSize = 65536; }, 2,
     "-s 65536: the core size must be 1..65535."},
    {"length 0", [](TBattleOptions& o) { o.mMaxLength = 0; }, 2,
     "-l 0: the maximum length must be 1..65535."},
    {"no processes", [](TBattleOptions& o) { o.mProcesses = 0; }, 2,
     "-p 0: the processes must be 1..1000000."},
    {"negative rounds", [](TBattleOptions& o) { o.mRounds = -1; }, 2,
     "-r -1: the rounds must be 1..1000000."},
    {"P-space of 0", [](TBattleOptions& o) { o.mPSpaceSize = 0; }, 2,
     "-S 0: the P-space size must be 1..65535."},
    {"tiny core, no P-space",
     [](TBattleOptions& o) { o.mCoreSize = 10, o.mMaxLength = 2, o.mMinDistance = 2; }, 2,
     "cannot run a battle:\nPSpaceSize 0 is below 1."},
    {"negative distance", [](TBattleOptions& o) { o.mMinDistance = -5; }, 2,
     "-d -5: the minimum distance must be 0..65535."},
    {"distance beyond the core", [](TBattleOptions& o) { o.mMinDistance = 9000; }, 2,
     "-d 9000: the minimum distance must be 0..2000 for battles of 2 warriors in a core of 8000 "
     "cells."},
    {"length beyond the core", [](TBattleOptions& o) { o.mMaxLength = 2001; }, 2,
     "-l 2001: the maximum length must be 1..2000 for battles of 2 warriors in a core of 8000 "
     "cells."},
    {"no jobs", [](TBattleOptions& o) { o.mJobs = 0; }, 2,
     "--jobs 0: the number of jobs must be 1..1024."},
    {"too many warriors", [](TBattleOptions& o) { o.mCoreSize = 800; }, 5,
     "5 warriors do not fit one battle: at most 4"},
    {"duel of one", [](TBattleOptions& o) { o.mDuel = true; }, 1, "at least two warriors"},
    {"-F too close", [](TBattleOptions& o) { o.mFixedPosition = 99; }, 2,
     "minimum distance is 100"},
    {"-F too close round the end", [](TBattleOptions& o) { o.mFixedPosition = -50; }, 2,
     "50 cells from the first"},
    {"-F on the first", [](TBattleOptions& o) { o.mFixedPosition = 8000; }, 2,
     "0 cells from the first"},
};

class BattleRefusal : public BattleRunner, public testing::WithParamInterface<TRefusalCase> {};

TEST_P(BattleRefusal, ExitsWithStatusTwoAndSaysWhy) {
    const TRefusalCase& c = GetParam();
    for (int i = 0; i < c.mWarriors; ++i)
        mOptions.mWarriorFiles.push_back(Write("imp" + std::to_string(i) + ".red", ImpSource));
    c.mChange(mOptions);
    const TProgramRun run = Run();
    EXPECT_EQ(run.mStatus, BattleExitRefused) << c.mWhat;
    EXPECT_THAT(run.mErr, HasSubstr(c.mMessage)) << c.mWhat;
    EXPECT_EQ(run.mOut, "") << c.mWhat;
}

INSTANTIATE_TEST_SUITE_P(Cases, BattleRefusal, testing::ValuesIn(RefusalCases),
                         [](const testing::TestParamInfo<TRefusalCase>& ParaInfo) {
                             return "Case" + std::to_string(ParaInfo.index);
                         });

// Bombs the 150 cells after its own code, then waits: it beats the sitting target
// only when the target starts within its reach. Starts at least 200 cells apart
// never are.
TEST_F(BattleRunner, MinimumDistanceKeepsTheWarriorsApart) {
    const std::string reach = Write("reach.red", ";name Reach\n;author Test\n"
                                                 "ptr    dat    #0, #4\n"
                                                 "start  mov.i  bomb, >ptr\n"
                                                 "       djn.b  start, #150\n"
                                                 "       jmp    $0\n"
                                                 "bomb   dat    #0, #0\n"
                                                 "       end    start\n");
    const std::string sitter = Write("sitter.red", ";name Sitter\n;author Test\njmp $0\n");
    mOptions.mWarriorFiles = {reach, sitter};
    mOptions.mCoreSize = 800;
    mOptions.mMaxLength = 10;
    mOptions.mRounds = 40;
    mOptions.mHillOutput = true;
    const auto reachWins = [this](std::int32_t ParaDistance) {
        mOptions.mMinDistance = ParaDistance;
        const TProgramRun run = Run();
        EXPECT_EQ(run.mStatus, BattleExitSuccess) << run.mErr;
        return std::stoi(run.mOut);
    };
    EXPECT_GT(reachWins(10), 0) << "the sitter starts within reach in some rounds";
    EXPECT_EQ(reachWins(200), 0);
}

TEST_F(BattleRunner, FixedPositionAtTheMinimumDistanceIsAccepted) {
    for (const std::int64_t position : {100, 7900, 12000}) {
        mOptions.mWarriorFiles = {Write("imp.red", ImpSource), Write("dat.red", LoneDatSource)};
        mOptions.mFixedPosition = position;
        const TProgramRun run = Run();
        EXPECT_EQ(run.mStatus, BattleExitSuccess) << position << ": " << run.mErr;
    }
}

// With more than two warriors the others are drawn at random, clear of the two
// fixed ones.
TEST_F(BattleRunner, FixedPositionInABattleOfThreeRuns) {
    mOptions.mWarriorFiles = {Write("a.red", ImpSource), Write("b.red", ImpSource),
                              Write("c.red", ImpSource)};
    mOptions.mFixedPosition = 4000;
    const TProgramRun run = Run();
    EXPECT_EQ(run.mStatus, BattleExitSuccess) << run.mErr;
}

// The writer stores 7 in P-space cell 5 in its first turn; the reader, after it in
// every cycle, loads cell 5 and dies unless it holds 7. So the reader survives
// (and ties) only when it shares the writer's P-space, that is when both sources
// give the same PIN.
TEST_F(BattleRunner, SourcesWithTheSamePinShareTheirPSpace) {
    const auto writer = [](const char* ParaPin) {
        return std::string(";name Writer\n;author Test\n") + ParaPin +
               "        stp.ab #7, #5\n"
               "loop    jmp loop\n";
    };
    const auto reader = [](const char* ParaPin) {
        return std::string(";name Reader\n;author Test\n") + ParaPin +
               "        ldp.ab #5, value\n"
               "        seq.ab #7, value\n"
               "        dat 0, 0\n"
               "loop    jmp loop\n"
               "value   dat 0, 0\n";
    };
    const struct {
        const char* mWriterPin;
        const char* mReaderPin;
        const char* mResults; // WINS TIES of the writer, then of the reader
    } cases[] = {
        {"        pin 42\n", "        pin 42\n", "0 10\n0 10\n"},
        {"        pin 42\n", "        pin 43\n", "10 0\n0 0\n"},
        {"", "        pin 42\n", "10 0\n0 0\n"},
        {"        pin 42\n", "", "10 0\n0 0\n"},
        {"", "", "10 0\n0 0\n"},
    };
    mOptions.mHillOutput = true;
    for (const auto& c : cases) {
        mOptions.mWarriorFiles = {Write("writer.red", writer(c.mWriterPin)),
                                  Write("reader.red", reader(c.mReaderPin))};
        const TProgramRun run = Run();
        EXPECT_EQ(run.mStatus, BattleExitSuccess) << run.mErr;
        EXPECT_EQ(run.mOut, c.mResults)
            << "writer [" << c.mWriterPin << "], reader [" << c.mReaderPin << "]";
    }
}

// Every round is placed from its own draw, whoever fights it, and rounds run apart
// are rerun together when a warrior read P-space: every number of jobs prints the
// same figures (these, from one job), speeds aside.
TEST_F(BattleRunner, OutputDoesNotDependOnTheNumberOfJobs) {
    const struct {
        const char* mWhat;
        std::vector<std::pair<const char*, const char*>> mWarriors;
        void (*mChange)(TBattleOptions&);
        const char* mOutput;
    } cases[] = {
        {"two warriors",
         {{"dwarf.red", DwarfSource}, {"imp.red", ImpSource}},
         [](TBattleOptions&) {},
         "Dwarf by A. K. Dewdney scores 30\nImp by A. K. Dewdney scores 15\nResults: 5 0 15\n"
         "Rounds: 20\nCycles: 135685\nInstructions: 271370\n"},
        {"three warriors with -F",
         {{"dwarf.red", DwarfSource}, {"imp.red", ImpSource}, {"splitter.red", SplitterSource}},
         [](TBattleOptions& o) {
             o.mSeed.reset();
             o.mFixedPosition = 4000;
         },
         "Dwarf by A. K. Dewdney scores 46\nImp by A. K. Dewdney scores 34\n"
         "Splitter by Test scores 46\nRounds: 20\nCycles: 160000\nInstructions: 469149\n"},
        {"duel series",
         {{"dwarf.red", DwarfSource}, {"imp.red", ImpSource}, {"splitter.red", SplitterSource}},
         [](TBattleOptions& o) {
             o.mSeed = 77;
             o.mDuel = true;
         },
         "Dwarf by A. K. Dewdney scores 50\nImp by A. K. Dewdney scores 35\n"
         "Splitter by Test scores 40\nRounds: 60\nCycles: 454188\nInstructions: 908376\n"},
        {"P-space read",
         {{"reader.red", PSpaceReaderSource}, {"imp.red", ImpSource}},
         [](TBattleOptions& o) {
             o.mSeed = 5;
             o.mRounds = 6;
             o.mCycles = 2000;
         },
         "Reader by Test scores 3\nImp by A. K. Dewdney scores 12\nResults: 0 3 3\n"
         "Rounds: 6\nCycles: 6009\nInstructions: 12018\n"},
    };
    for (const auto& c : cases) {
        for (const std::int32_t jobs : {1, 4}) {
            mOptions = {};
            mOptions.mBrief = true;
            mOptions.mStatistics = true;
            mOptions.mRounds = 20;
            mOptions.mCycles = 8000;
            mOptions.mSeed = 1234;
            mOptions.mJobs = jobs;
            c.mChange(mOptions);
            for (const auto& [name, source] : c.mWarriors)
                mOptions.mWarriorFiles.push_back(Write(name, source));
            const TProgramRun run = Run();
            EXPECT_EQ(run.mStatus, BattleExitSuccess) << run.mErr;
            // The figures up to the speed, which differs from run to run.
            EXPECT_EQ(run.mOut.substr(0, run.mOut.find("Seconds: ")), c.mOutput)
                << c.mWhat << ", " << jobs << " jobs";
        }
    }
}

TEST_F(BattleRunner, OutputForms) {
    mOptions.mWarriorFiles = {Write("dat.red", LoneDatSource), Write("imp.red", ImpSource)};
    mOptions.mRounds = 4;
    mOptions.mHillOutput = true;
    EXPECT_EQ(Run().mOut, "0 0\n4 0\n");

    mOptions.mHillOutput = false;
    mOptions.mOrderByScore = true;
    EXPECT_EQ(Run().mOut, "Imp by A. K. Dewdney scores 12\n"
                          "Lone DAT by Nobody scores 0\n"
                          "Results: 0 4 0\n");

    mOptions.mOrderByScore = false;
    mOptions.mBrief = false;
    const std::string listed = Run().mOut;
    EXPECT_THAT(listed, HasSubstr(";name Lone DAT\n;author Nobody\nSTART DAT.F #0, #0\n"));
    EXPECT_THAT(listed, HasSubstr("START MOV.I $0, $1\n"));

    mOptions.mBrief = true;
    mOptions.mStatistics = true;
    const std::string figures = Run().mOut;
    EXPECT_THAT(figures, HasSubstr("Rounds: 4\nCycles: 4\nInstructions: 8\nSeconds: "));
    EXPECT_THAT(figures, HasSubstr("Instructions per second: "));
}

TEST_F(BattleRunner, ScoringTypes) {
    const struct {
        TSimulatorScoringType mScoring;
        std::int32_t mImpScore;
    } cases[] = {{sst_wins_only, 0}, {sst_wins_plus_ties, 3}, {sst_survivors, 12}};
    // Three warriors, two imps survive every round: no win, a tie each, and
    // (3 x 3 - 1) / 2 = 4 survivor points a round.
    mOptions.mWarriorFiles = {Write("a.red", ImpSource), Write("b.red", ImpSource),
                              Write("dat.red", LoneDatSource)};
    mOptions.mRounds = 3;
    for (const auto& c : cases) {
        mOptions.mScoring = c.mScoring;
        const TBattleSeriesResult result = Series();
        EXPECT_EQ(result.mWarriors[0].mScore, c.mImpScore) << int{c.mScoring};
        EXPECT_EQ(result.mWarriors[0].mTies, 3);
    }
}

// ------------------------------------------------------------------ warrior files

std::vector<std::uint8_t> Bytes(const TRedcodeWarrior& ParaWarrior) {
    TMemoryStream stream;
    EXPECT_TRUE(ParaWarrior.SaveToStream(stream));
    return stream.Bytes();
}

TRedcodeWarrior BinaryImp() {
    TRedcodeWarrior warrior;
    warrior.SetName("Binary Imp");
    warrior.SetAuthor("Test");
    warrior.SetSize(1);
    *warrior.GetInstructionPointer(0) = {1, 6, 1, 1, 0, 1};
    return warrior;
}

TEST(ReadBinaryWarrior, TellsBinaryFilesFromSources) {
    const std::vector<std::uint8_t> good = Bytes(BinaryImp());
    const auto edited = [&good](auto ParaEdit) {
        std::vector<std::uint8_t> bytes = good;
        ParaEdit(bytes);
        return bytes;
    };
    const struct {
        const char* mWhat;
        std::vector<std::uint8_t> mBytes;
        const char* mDamage; // empty for a binary warrior file
    } cases[] = {
        {"a saved warrior", good, ""},
        {"a byte too many", edited([](auto& b) { b.push_back(0); }), "a byte follows the warrior"},
        {"a byte short", edited([](auto& b) { b.pop_back(); }),
         "it ends before the warrior it describes"},
        {"an opcode beyond the table", edited([&](auto& b) { b[b.size() - 12] = 18; }),
         "instruction 0 holds codes outside the instruction tables"},
        {"a negative name length", edited([](auto& b) { b[1] = 0xFF; }),
         "it is not a binary warrior file: its first bytes are not a warrior's name and author"},
        {"a start beyond the code", edited([&](auto& b) { b[b.size() - 20] = 1; }),
         "its start 1 lies outside its 1 instructions"},
        {"a Redcode source", std::vector<std::uint8_t>(ImpSource, ImpSource + 40),
         "it is not a binary warrior file: its first bytes are not a warrior's name and author"},
        {"an empty file", {}, "the file is empty"},
    };
    for (const auto& c : cases) {
        TRedcodeWarrior warrior;
        std::string damage;
        EXPECT_EQ(ReadBinaryWarrior(c.mBytes, warrior, &damage), *c.mDamage == '\0') << c.mWhat;
        EXPECT_EQ(damage, c.mDamage) << c.mWhat;
    }
}

TEST_F(BattleRunner, BinaryWarriorFightsLikeItsSource) {
    const std::string binary = (mFolder / "imp.bin").string();
    ASSERT_TRUE(BinaryImp().SaveToFile(binary));
    mOptions.mWarriorFiles = {binary, Write("dat.red", LoneDatSource)};
    mOptions.mBrief = false;
    const TProgramRun run = Run();
    EXPECT_EQ(run.mStatus, BattleExitSuccess) << run.mErr;
    EXPECT_THAT(run.mOut, HasSubstr(";name Binary Imp\n;author Test\nSTART MOV.I $0, $1\n"));
    EXPECT_THAT(run.mOut, HasSubstr("Binary Imp by Test scores 30\n"));
    EXPECT_THAT(run.mOut, HasSubstr("Results: 10 0 0\n"));
}

TEST_F(BattleRunner, BinaryWarriorLongerThanTheLimitIsRefused) {
    TRedcodeWarrior warrior = BinaryImp();
    warrior.SetSize(101);
    const std::string binary = (mFolder / "long.bin").string();
    ASSERT_TRUE(warrior.SaveToFile(binary));
    mOptions.mWarriorFiles = {binary, Write("dat.red", LoneDatSource)};
    const TProgramRun run = Run();
    EXPECT_EQ(run.mStatus, BattleExitRefused);
    EXPECT_THAT(run.mErr, HasSubstr("101 instructions, more than the maximum length of 100"));
}

} // namespace
