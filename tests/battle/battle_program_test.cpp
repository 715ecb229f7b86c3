// quorvane-battle run as a real process: its command line, what it prints where, and
// how it exits.

#include "../support/program_run.h"
#include "battle_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace battle_test;
using testing::HasSubstr;

struct TRun {
    int mExitCode = -1;
    std::string mOut;
    std::string mErr;
};

class BattleProgram : public TWarriorFolder {
protected:
    // Runs the program with ParaArguments.
    TRun Run(const std::vector<std::string>& ParaArguments) const {
        const program_run::TProgramRun run =
            program_run::RunProgram(QUORVANE_BATTLE_PATH, ParaArguments, mFolder);
        return TRun{run.mExitCode, run.mOut, run.mErr};
    }
};

TEST_F(BattleProgram, ImpAgainstLoneDatPrintsListingsScoresAndResults) {
    const TRun run = Run(
        {"-r", "7", "-c", "1000", Write("imp.red", ImpSource), Write("dat.red", LoneDatSource)});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_THAT(run.mOut, HasSubstr(";name Imp\n;author A. K. Dewdney\nSTART MOV.I $0, $1\n"));
    EXPECT_THAT(run.mOut, HasSubstr("Imp by A. K. Dewdney scores 21\n"
                                    "Lone DAT by Nobody scores 0\n"
                                    "Results: 7 0 0\n"));
}

TEST_F(BattleProgram, Icws88RulesRunAnIcws88Battle) {
    const std::string imp = Write("imp88.red", ";name Imp\n;author A. K. Dewdney\nmov 0, 1\n");
    const TRun run =
        Run({"-8", "-b", "-r", "3", "-c", "100", imp, Write("dat.red", LoneDatSource)});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_THAT(run.mOut, HasSubstr("Results: 3 0 0\n"));
}

TEST_F(BattleProgram, HillFormDuelsAndScoring) {
    const std::string imp = Write("imp.red", ImpSource);
    const std::string dat = Write("dat.red", LoneDatSource);
    const std::string imp2 = Write("imp2.red", ImpSource);
    const TRun run = Run({"-b", "-k", "--duel", "--scoring", "ties", "-r", "5", "-c", "500",
                          "--seed", "9", imp, dat, imp2});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(run.mOut, "5 5\n0 0\n5 5\n");
}

TEST_F(BattleProgram, StatsAndSeedRepeatability) {
    const std::vector<std::string> arguments = {"-b",
                                                "--stats",
                                                "-r",
                                                "20",
                                                "-c",
                                                "8000",
                                                "-F",
                                                "4000",
                                                Write("dwarf.red", DwarfSource),
                                                Write("imp.red", ImpSource)};
    const TRun first = Run(arguments);
    const TRun second = Run(arguments);
    EXPECT_EQ(first.mExitCode, 0) << first.mErr;
    EXPECT_THAT(first.mOut, HasSubstr("Rounds: 20\n"));
    EXPECT_THAT(first.mOut, HasSubstr("Instructions per second: "));
    // Everything but the timing repeats.
    const auto untimed = [](const std::string& ParaText) {
        return ParaText.substr(0, ParaText.find("Seconds:"));
    };
    EXPECT_EQ(untimed(first.mOut), untimed(second.mOut));
}

// Published warriors of the large-core hill, one round each at a fixed position with
// the hill's settings (core 55440, 10000 processes, 500000 cycles, length and
// distance 200): how each round ends, and after how many cycles, as this engine
// recorded it. Numbers above 32767 are everywhere in these warriors and their
// bombing; any fault of the unsigned arithmetic changes an end.
TEST_F(BattleProgram, LargeCoreHillRoundsEndAsRecorded) {
    const fs::path hill = fs::path(QUORVANE_SHARED_DIR) / "redcode" / "94x";
    if (!fs::exists(hill))
        GTEST_SKIP() << "no corpus at " << hill;
    const struct {
        const char* mFirst;
        const char* mSecond;
        const char* mPosition;
        const char* mOutcome; // -k lines, then the cycles of the round
    } rounds[] = {
        {"55hsb.red", "bigiffs.red", "20000", "1 0\n0 0\nCycles: 311938\n"},
        {"bluefunk.red", "cocktail.red", "30000", "1 0\n0 0\nCycles: 9030\n"},
        {"blackandwhite.red", "sauron24.red", "41000", "0 1\n0 1\nCycles: 500000\n"},
        {"paper8.red", "qimp.red", "27720", "1 0\n0 0\nCycles: 57\n"},
        {"falcon03x.red", "stimp2.red", "50000", "1 0\n0 0\nCycles: 190386\n"},
        {"impostor.red", "tie.red", "12345", "0 1\n0 1\nCycles: 500000\n"},
    };
    for (const auto& round : rounds) {
        const TRun run = Run({"-s", "55440", "-p", "10000", "-c", "500000", "-l", "200", "-d",
                              "200", "-r", "1", "-b", "-k", "--stats", "-F", round.mPosition,
                              (hill / round.mFirst).string(), (hill / round.mSecond).string()});
        EXPECT_EQ(run.mExitCode, 0) << run.mErr;
        const std::size_t cycles = run.mOut.find("Cycles:");
        const std::size_t end = run.mOut.find('\n', cycles);
        std::string outcome = run.mOut.substr(0, run.mOut.find("Rounds:"));
        if (cycles != std::string::npos && end != std::string::npos)
            outcome += run.mOut.substr(cycles, end + 1 - cycles);
        EXPECT_EQ(outcome, round.mOutcome) << round.mFirst << " against " << round.mSecond;
    }
}

// Whatever is refused, the status is 2, the reason goes to standard error and no
// result is printed.
TEST_F(BattleProgram, RefusalsExitWithStatusTwo) {
    const std::string imp = Write("imp.red", ImpSource);
    const std::string bad = Write("bad.red", "mov.i $0, $1\njmp nowhere\n");
    const struct {
        std::vector<std::string> mArguments;
        const char* mMessage;
    } cases[] = {
        {{imp, bad}, "bad.red:2: error:"},
        {{"-8", imp, imp}, "imp.red:3: error: ICWS '88 Redcode has no modifiers"},
        {{"-s", "0", imp, imp}, "-s 0: the core size must be 1..65535."},
        {{"-r", "0", imp, imp}, "-r 0: the rounds must be 1..1000000."},
        {{"-r", "99999999999", imp, imp}, "-r 99999999999: the rounds must be 1..1000000."},
        // Beyond what the engine can run, though a 32-bit number holds them.
        {{"-r", "2147483647", imp, imp}, "-r 2147483647: the rounds must be 1..1000000."},
        {{"-p", "2147483647", imp, imp}, "-p 2147483647: the processes must be 1..1000000."},
        {{"-S", "2147483647", imp, imp}, "-S 2147483647: the P-space size must be 1..65535."},
        {{"-l", "2147483647", imp, imp}, "-l 2147483647: the maximum length must be 1..65535."},
        {{"-F", "99999999999999999999", imp, imp},
         "-F 99999999999999999999: the position must be "
         "-9223372036854775808..9223372036854775807."},
        {{"--seed", "99999999999999999999999", imp, imp},
         "--seed 99999999999999999999999: the seed must be a whole number "
         "0..18446744073709551615."},
        {{"-d", "9000", imp, imp},
         "-d 9000: the minimum distance must be 0..2000 for battles of 2 warriors in a core "
         "of 8000 cells."},
        {{"--jobs", "0", imp, imp}, "--jobs 0: the number of jobs must be 1..1024."},
        {{"--jobs", "-5", imp, imp}, "--jobs -5: the number of jobs must be 1..1024."},
        {{"--jobs", "100000", imp, imp}, "--jobs 100000: the number of jobs must be 1..1024."},
        {{"-s", "800", imp, imp, imp, imp, imp}, "do not fit one battle"},
        {{"-F", "10", imp, imp}, "minimum distance is 100"},
        {{"--scoring", "points", imp, imp}, "--scoring"},
        {{"-r", "many", imp, imp}, "-r"},
        {{}, "warriors"},
    };
    for (const auto& c : cases) {
        const TRun run = Run(c.mArguments);
        EXPECT_EQ(run.mExitCode, 2) << c.mMessage;
        EXPECT_THAT(run.mErr, HasSubstr(c.mMessage));
        EXPECT_THAT(run.mOut, testing::Not(HasSubstr("scores"))) << c.mMessage;
    }
}

TEST_F(BattleProgram, HelpExitsWithSuccess) {
    const TRun run = Run({"--help"});
    EXPECT_EQ(run.mExitCode, 0);
    // The three words as they are typed, not the parser's picture of its table.
    EXPECT_THAT(run.mOut, HasSubstr("--scoring wins|ties|survivors"));
    EXPECT_THAT(run.mOut, testing::Not(HasSubstr("ENUM")));
    EXPECT_THAT(run.mOut, HasSubstr("--vary NAME=FROM..TO[:STEP]"));
}

// A binary warrior whose name and author hold line breaks: every line of the output
// is still one the program wrote, the name shown with its breaks escaped.
TEST_F(BattleProgram, NamesWithLineBreaksCannotForgeLines) {
    const std::string forged =
        Write("forged.bin", BinaryWarriorBytes("Imp\nResults: 100 0 0", "X\r\nDwarf scores 999",
                                               {BinaryImpInstruction}));
    const std::string dat = Write("dat.red", LoneDatSource);
    const TRun battle = Run({"-r", "3", forged, dat});
    const TRun robin = Run({"-r", "3", "--round-robin", forged, dat});
    EXPECT_EQ(battle.mExitCode, 0) << battle.mErr;
    EXPECT_EQ(robin.mExitCode, 0) << robin.mErr;
    const std::string shown = "Imp\\nResults: 100 0 0 by X\\r\\nDwarf scores 999";
    EXPECT_THAT(battle.mOut, HasSubstr(";name Imp\\nResults: 100 0 0\n"));
    EXPECT_THAT(battle.mOut, HasSubstr("\n" + shown + " scores 9\n"));
    EXPECT_THAT(robin.mOut, HasSubstr("1. " + shown + ": score 300.00"));
    for (const std::string& out : {battle.mOut, robin.mOut}) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_NE(line, "Results: 100 0 0");
            EXPECT_NE(line.rfind("Dwarf", 0), 0u) << line;
        }
    }
}

// A binary warrior file that holds no instruction, or is damaged, is refused as
// what it is, never read as Redcode.
TEST_F(BattleProgram, EmptyAndDamagedBinaryFilesAreRefused) {
    const std::string whole = BinaryWarriorBytes("Imp", "X", {BinaryImpInstruction});
    const struct {
        std::string mName;
        std::string mBytes;
        const char* mMessage;
    } cases[] = {
        {"empty.bin", BinaryWarriorBytes("Empty", "X", {}),
         "empty.bin: the warrior has no instructions"},
        {"cut.bin", whole.substr(0, whole.size() - 3),
         "cut.bin: a damaged binary warrior file: it ends before the warrior it describes"},
        {"padded.bin", whole + "me", "padded.bin: a damaged binary warrior file: 2 bytes follow"},
        // Named as Redcode, but no source holds a zero byte.
        {"renamed.red", whole + '\0',
         "renamed.red: a damaged binary warrior file: a byte follows the warrior"},
        // No warrior at all: nothing, or bytes that do not begin as a warrior file.
        {"nothing.bin", "", "nothing.bin: the file is empty"},
        {"nothing.red", "", "nothing.red: the file is empty"},
        {"picture.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16),
         "picture.bin: it is not a binary warrior file: its first bytes are not a warrior's name "
         "and author"},
    };
    const std::string dat = Write("dat.red", LoneDatSource);
    for (const auto& c : cases) {
        const TRun run = Run({"-b", Write(c.mName, c.mBytes), dat});
        EXPECT_EQ(run.mExitCode, 2) << c.mName;
        EXPECT_THAT(run.mErr, HasSubstr(c.mMessage));
        EXPECT_THAT(run.mErr, testing::Not(HasSubstr("error:"))) << c.mName;
        EXPECT_EQ(run.mOut, "") << c.mName;
    }
}

// Three of the shipped warriors in a folder of the test's own: a tiny set with a
// fixed seed, whose results are known.
class TournamentProgram : public BattleProgram {
protected:
    std::string mSet;

    void SetUp() override {
        BattleProgram::SetUp();
        mSet = (mFolder / "set").string();
        fs::create_directories(mSet);
        for (const char* name : {"imp.red", "dwarf.red", "paper.red"})
            fs::copy_file(fs::path(QUORVANE_SOURCE_DIR) / "warriors" / name, fs::path(mSet) / name);
    }

    // ParaText with "SET/" standing for the set folder.
    std::string InSet(std::string ParaText) const {
        for (std::size_t at = ParaText.find("SET/"); at != std::string::npos;
             at = ParaText.find("SET/", at + mSet.size()))
            ParaText.replace(at, 3, mSet);
        return ParaText;
    }

    TRun RunTournament(std::vector<std::string> ParaArguments) const {
        const std::vector<std::string> common = {"-r", "6", "--seed", "3"};
        ParaArguments.insert(ParaArguments.begin(), common.begin(), common.end());
        return Run(ParaArguments);
    }
};

TEST_F(TournamentProgram, BenchKnownResultsAsTextAndJson) {
    const std::string scanner =
        (fs::path(QUORVANE_SOURCE_DIR) / "warriors" / "scanner.red").string();
    const TRun text = RunTournament({"--bench", mSet, scanner});
    EXPECT_EQ(text.mExitCode, 0) << text.mErr;
    EXPECT_EQ(text.mErr, ""); // no progress line: standard error is not a terminal
    // Each line is from the scanner's side: its wins and losses against that opponent.
    EXPECT_EQ(text.mOut, "Dwarf by Quorvane developers: wins 1, losses 4, ties 1, score 66.67\n"
                         "Imp by Quorvane developers: wins 1, losses 0, ties 5, score 133.33\n"
                         "Paper Mouse by Quorvane developers: wins 0, losses 1, ties 5, score "
                         "83.33\n"
                         "Average score: 94.44\n");
    const TRun json = RunTournament({"--json", "--bench", mSet, scanner});
    EXPECT_EQ(json.mExitCode, 0) << json.mErr;
    EXPECT_EQ(
        json.mOut,
        InSet(
            R"({
  "mode": "bench",
  "rounds": 6,
  "average_score": 94.4444,
  "warriors": [
    {"file": ")" +
            scanner +
            R"(", "name": "Gap Scanner", "author": "Quorvane developers", "battles": 3, "rounds": 18, "wins": 2, "losses": 5, "ties": 11, "score": 94.4444},
    {"file": "SET/dwarf.red", "name": "Dwarf", "author": "Quorvane developers", "battles": 1, "rounds": 6, "wins": 4, "losses": 1, "ties": 1, "score": 216.6667},
    {"file": "SET/imp.red", "name": "Imp", "author": "Quorvane developers", "battles": 1, "rounds": 6, "wins": 0, "losses": 1, "ties": 5, "score": 83.3333},
    {"file": "SET/paper.red", "name": "Paper Mouse", "author": "Quorvane developers", "battles": 1, "rounds": 6, "wins": 1, "losses": 0, "ties": 5, "score": 133.3333}
  ],
  "battles": [
    {"first": 0, "second": 1, "wins": [1, 4], "ties": 1, "scores": [66.6667, 216.6667]},
    {"first": 0, "second": 2, "wins": [1, 0], "ties": 5, "scores": [133.3333, 83.3333]},
    {"first": 0, "second": 3, "wins": [0, 1], "ties": 5, "scores": [83.3333, 133.3333]}
  ]
}
)"));
}

TEST_F(TournamentProgram, RoundRobinKnownRankingAsTextJsonAndCsv) {
    const TRun text = RunTournament({"--round-robin", mSet});
    EXPECT_EQ(text.mExitCode, 0) << text.mErr;
    EXPECT_EQ(text.mErr, "");
    EXPECT_EQ(text.mOut,
              "1. Paper Mouse by Quorvane developers: score 166.67, wins 33.3%, losses 0.0%, "
              "ties 66.7%\n"
              "2. Dwarf by Quorvane developers: score 116.67, wins 25.0%, losses 33.3%, ties "
              "41.7%\n"
              "3. Imp by Quorvane developers: score 75.00, wins 0.0%, losses 25.0%, ties 75.0%\n");
    const TRun json = RunTournament({"--round-robin", "--json", mSet});
    EXPECT_EQ(json.mOut, InSet(R"({
  "mode": "round-robin",
  "rounds": 6,
  "warriors": [
    {"file": "SET/dwarf.red", "name": "Dwarf", "author": "Quorvane developers", "rank": 2, "battles": 2, "rounds": 12, "wins": 3, "losses": 4, "ties": 5, "score": 116.6667},
    {"file": "SET/imp.red", "name": "Imp", "author": "Quorvane developers", "rank": 3, "battles": 2, "rounds": 12, "wins": 0, "losses": 3, "ties": 9, "score": 75.0000},
    {"file": "SET/paper.red", "name": "Paper Mouse", "author": "Quorvane developers", "rank": 1, "battles": 2, "rounds": 12, "wins": 4, "losses": 0, "ties": 8, "score": 166.6667}
  ],
  "battles": [
    {"first": 0, "second": 1, "wins": [3, 0], "ties": 3, "scores": [200.0000, 50.0000]},
    {"first": 0, "second": 2, "wins": [0, 4], "ties": 2, "scores": [33.3333, 233.3333]},
    {"first": 1, "second": 2, "wins": [0, 0], "ties": 6, "scores": [100.0000, 100.0000]}
  ]
}
)"));
    const TRun csv = RunTournament({"--round-robin", "--csv", mSet});
    EXPECT_EQ(csv.mOut,
              InSet("rank,file,name,author,score,wins %,losses %,ties %\n"
                    "1,SET/paper.red,Paper Mouse,Quorvane developers,166.67,33.3,0.0,66.7\n"
                    "2,SET/dwarf.red,Dwarf,Quorvane developers,116.67,25.0,33.3,41.7\n"
                    "3,SET/imp.red,Imp,Quorvane developers,75.00,0.0,25.0,75.0\n"));
}

TEST_F(TournamentProgram, SameSeedSameOutputForOneAndThreeJobs) {
    for (const char* mode : {"--bench", "--round-robin"}) {
        const TRun one = RunTournament({"--jobs", "1", "--json", mode, mSet, mSet + "/imp.red"});
        const TRun three = RunTournament({"--jobs", "3", "--json", mode, mSet, mSet + "/imp.red"});
        EXPECT_EQ(one.mExitCode, 0) << one.mErr;
        EXPECT_EQ(one.mOut, three.mOut) << mode;
    }
}

TEST_F(TournamentProgram, BrokenSourceIsReportedAndLeftOut) {
    const std::string broken = Write("set/broken.red", ";name Broken\nmov.i $0, $1\njmp nowhere\n");
    const TRun run = RunTournament({"--round-robin", mSet});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_THAT(run.mErr, HasSubstr(broken + ":3: error:"));
    EXPECT_THAT(run.mErr, HasSubstr(broken + ": the warrior does not assemble; left out."));
    EXPECT_THAT(run.mOut, testing::Not(HasSubstr("Broken")));
    EXPECT_THAT(run.mOut, HasSubstr("3. "));
}

// Entries of a set folder named as warriors that are no files are reported one by
// one and left out; the others fight. A FIFO is never opened: it would wait for a
// writer for ever.
TEST_F(TournamentProgram, EntriesThatAreNoFilesAreReportedAndLeftOut) {
    const fs::path set(mSet);
    ASSERT_EQ(mkfifo((set / "fifo.red").c_str(), 0600), 0);
    fs::create_symlink("loop.red", set / "loop.red");
    fs::create_symlink("/dev/null", set / "device.rc");
    fs::create_symlink("nowhere.red", set / "gone.red");
    fs::create_directories(set / "folder.bin");
    const TRun run = RunTournament({"--round-robin", mSet});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(run.mErr, InSet("SET/device.rc: a device; left out.\n"
                              "SET/fifo.red: a FIFO; left out.\n"
                              "SET/folder.bin: a folder; left out.\n"
                              "SET/gone.red: a link to nothing; left out.\n"
                              "SET/loop.red: cannot be read: Too many levels of symbolic links; "
                              "left out.\n"));
    EXPECT_THAT(run.mOut, HasSubstr("3. "));
}

// Nothing to fight is refused with status 2 and a reason; so are contradictory modes.
TEST_F(TournamentProgram, EmptyOrUnusableSetsExitWithStatusTwo) {
    const std::string empty = (mFolder / "empty").string();
    fs::create_directories(empty);
    const std::string broken = Write("broken.red", "jmp nowhere\n");
    const std::string imp = mSet + "/imp.red";
    const struct {
        std::vector<std::string> mArguments;
        const char* mMessage;
    } cases[] = {
        {{"--round-robin", empty}, "The set holds no warrior that loads"},
        {{"--bench", empty, imp}, "The set holds no warrior that loads"},
        {{"--round-robin", broken, empty}, "The set holds no warrior that loads"},
        {{"--round-robin", imp}, "at least two warriors"},
        {{"--bench", mSet, broken}, "The warrior to benchmark does not load"},
        {{"--bench", imp}, "--bench needs a set and a warrior"},
        {{"--bench", "--round-robin", mSet}, "Give at most one of --bench, --round-robin"},
        {{"--json", "--csv", "--round-robin", mSet}, "at most one of --json and --csv"},
        {{"--json", imp, imp}, "--json and --csv go with --bench, --round-robin"},
        {{"-s", "0", "--round-robin", mSet}, "-s 0: the core size must be 1..65535."},
    };
    for (const auto& c : cases) {
        const TRun run = RunTournament(c.mArguments);
        EXPECT_EQ(run.mExitCode, 2) << c.mMessage;
        EXPECT_THAT(run.mErr, HasSubstr(c.mMessage));
        EXPECT_EQ(run.mOut, "") << c.mMessage;
    }
}

// --optima: the scorings of core 10 as worked out by hand (see the step optima
// tests), as JSON and as the best of each.
TEST_F(BattleProgram, OptimaScoresTheSteps) {
    const TRun json = Run({"--optima", "10", "--json"});
    EXPECT_EQ(json.mExitCode, 0) << json.mErr;
    EXPECT_EQ(json.mOut,
              "{\"coresize\": 10, \"steps\": [\n"
              "  {\"step\": 1, \"closest_hit\": 9, \"midpoint\": 18, \"bomb_free\": 36},\n"
              "  {\"step\": 2, \"closest_hit\": 8, \"midpoint\": 6, \"bomb_free\": 16},\n"
              "  {\"step\": 3, \"closest_hit\": 13, \"midpoint\": 5, \"bomb_free\": 18},\n"
              "  {\"step\": 4, \"closest_hit\": 10, \"midpoint\": 2, \"bomb_free\": 12},\n"
              "  {\"step\": 5, \"closest_hit\": 5, \"midpoint\": 0, \"bomb_free\": 4}\n"
              "]}\n");
    const TRun text = Run({"--optima", "8000", "--vary", "step=3000..3400"});
    EXPECT_EQ(text.mExitCode, 0) << text.mErr;
    EXPECT_THAT(text.mOut,
                HasSubstr("Closest previous hit (higher is better):\n1. step 3039 (mod 1): "
                          "closest hit 41350, midpoint 13354, bomb-free 93411\n"));
    // The largest core a battle takes is scored as well, every step of it.
    const TRun largest = Run({"--optima", "65535", "--csv"});
    EXPECT_EQ(largest.mExitCode, 0) << largest.mErr;
    EXPECT_EQ(std::count(largest.mOut.begin(), largest.mOut.end(), '\n'), 1 + 65535 / 2);
    const struct {
        std::vector<std::string> mArguments;
        const char* mMessage;
    } refusals[] = {
        {{"--optima", "1"}, "--optima 1: the core size must be 2..65535."},
        {{"--optima", "65536"}, "--optima 65536: the core size must be 2..65535."},
        {{"--optima", "10", "--vary", "step=0..5"}, "within 1..9"},
        {{"--optima", "10", "--vary", "a=1..2", "--vary", "b=1..2"}, "takes one --vary"},
        {{"--optima", "10", "--bench", "x"}, "at most one of"},
        {{"--vary", "a=1..2", "imp.red"}, "--vary goes with --optimize or --optima"},
        {{"--top", "3", "imp.red"}, "--top and --budget go with --optimize."},
        {{"--budget", "5", "--optima", "80"}, "--top and --budget go with --optimize."},
        {{"--round-robin", "--budget", "5", "a.red", "b.red"}, "--top and --budget go with"},
    };
    for (const auto& c : refusals) {
        const TRun run = Run(c.mArguments);
        EXPECT_EQ(run.mExitCode, 2) << c.mMessage;
        EXPECT_THAT(run.mErr, HasSubstr(c.mMessage));
    }
}

// A program run that the test interrupts: started, waited for, read back.
class TRunningProgram {
public:
    TRunningProgram(const std::vector<std::string>& ParaArguments, const fs::path& ParaFolder)
        : mFolder(ParaFolder) {
        std::vector<std::string> words{QUORVANE_BATTLE_PATH};
        words.insert(words.end(), ParaArguments.begin(), ParaArguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, Out().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, Err().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // Ctrl-C reaches it even when the tests run in the background of a shell.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &interrupt);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        mStarted = posix_spawn(&mPid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    bool Started() const { return mStarted; }
    void Interrupt() const { kill(mPid, SIGINT); }

    // The exit status once it has ended (-1 when it did not end normally or within
    // ParaSeconds; it is then killed).
    int Wait(int ParaSeconds) {
        int status = 0;
        for (int waited = 0; waited < ParaSeconds * 100; ++waited) {
            if (waitpid(mPid, &status, WNOHANG) == mPid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            usleep(10000);
        }
        kill(mPid, SIGKILL);
        waitpid(mPid, &status, 0);
        return -1;
    }

    std::string Out() const { return (mFolder / "running_stdout.txt").string(); }
    std::string Err() const { return (mFolder / "running_stderr.txt").string(); }

private:
    fs::path mFolder;
    pid_t mPid = 0;
    bool mStarted = false;
};

// The result lines of a results file, sorted.
std::vector<std::string> ResultLines(const fs::path& ParaFile) {
    std::istringstream text(program_run::ReadWholeFile(ParaFile));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        if (line.rfind("result ", 0) == 0)
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Interrupted with Ctrl-C while it fights, the run prints the best so far and says
// how to go on; --resume then ends it, fighting only what the file lacks, and
// prints what an uninterrupted run prints.
TEST_F(TournamentProgram, OptimizationInterruptedAndResumed) {
    const std::string stone =
        (fs::path(QUORVANE_SOURCE_DIR) / "warriors" / "benchmark" / "stone.red").string();
    fs::remove(fs::path(mSet) / "paper.red");
    // Ties with the imp run all 80000 cycles: the run lasts long enough to be stopped
    // in its first stage.
    const std::vector<std::string> search = {
        "--optimize", stone, "--vary", "step=4..32:4", "--budget", "2", "--top", "2", mSet};
    const auto with =
        [&search](std::vector<std::string> ParaMore,
                  std::vector<std::string> ParaSettings = {"-r", "40", "--seed", "11"}) {
            ParaMore.insert(ParaMore.begin(), search.begin(), search.end());
            ParaMore.insert(ParaMore.end(), ParaSettings.begin(), ParaSettings.end());
            return ParaMore;
        };
    const std::string whole = (mFolder / "whole.txt").string();
    const TRun uninterrupted = Run(with({"--jobs", "1", "--resume", whole}));
    ASSERT_EQ(uninterrupted.mExitCode, 0) << uninterrupted.mErr;

    const std::string kept = (mFolder / "kept.txt").string();
    TRunningProgram interrupted(with({"--jobs", "1", "--resume", kept}), mFolder);
    ASSERT_TRUE(interrupted.Started());
    for (int waited = 0; waited < 2000 && ResultLines(kept).empty(); ++waited)
        usleep(5000);
    ASSERT_FALSE(ResultLines(kept).empty()) << program_run::ReadWholeFile(interrupted.Err());
    // While it runs, the file is its run's: a second run on it would tear its lines.
    const TRun second = Run(with({"--jobs", "1", "--resume", kept}));
    EXPECT_EQ(second.mExitCode, 2);
    EXPECT_THAT(second.mErr, HasSubstr(kept + ": another run is writing its results there"));
    interrupted.Interrupt();
    EXPECT_EQ(interrupted.Wait(30), 130) << program_run::ReadWholeFile(interrupted.Err());
    EXPECT_THAT(program_run::ReadWholeFile(interrupted.Out()),
                HasSubstr("Interrupted in stage 1 of "));
    EXPECT_THAT(program_run::ReadWholeFile(interrupted.Err()),
                HasSubstr("Interrupted; --resume " + kept + " goes on from here.\n"));
    const std::size_t foughtBefore = ResultLines(kept).size();
    EXPECT_LT(foughtBefore, ResultLines(whole).size());

    const TRun resumed = Run(with({"--jobs", "2", "--resume", kept}));
    EXPECT_EQ(resumed.mExitCode, 0) << resumed.mErr;
    EXPECT_EQ(resumed.mOut, uninterrupted.mOut);
    EXPECT_EQ(ResultLines(kept), ResultLines(whole));

    // The file belongs to its run: other settings or another seed are refused.
    EXPECT_THAT(Run(with({"--resume", kept}, {"-r", "41", "--seed", "11"})).mErr,
                HasSubstr("holds the results of another run: it has \"settings core 8000 "));
    EXPECT_THAT(Run(with({"--resume", kept}, {"-r", "40", "--seed", "12"})).mErr,
                HasSubstr("holds a run with --seed 11, not 12"));

    // A result that this run cannot have written (points its rounds cannot give, a
    // candidate beyond the 8 of the grid, an opponent beyond the set) is refused,
    // naming its line, rather than dropped.
    const std::string original = program_run::ReadWholeFile(whole);
    const std::size_t start = original.find("\nresult ") + 1;
    const std::size_t end = original.find('\n', start);
    const auto line =
        1 + std::count(original.begin(), original.begin() + static_cast<long>(start), '\n');
    const struct {
        std::size_t mWord;
        const char* mValue;
        const char* mMessage;
    } faults[] = {
        {5, "99999", ": points, wins and ties that "},
        {1, "8", ": candidate 8 does not exist (the ranges make 8)"},
        {2, "999", ": opponent 999 does not exist (the sets hold "},
    };
    for (const auto& fault : faults) {
        std::istringstream fields(original.substr(start, end - start));
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        ASSERT_EQ(words.size(), 9u);
        words[fault.mWord] = fault.mValue;
        std::string changed;
        for (const std::string& word : words)
            changed += (changed.empty() ? "" : " ") + word;
        std::string text = original;
        text.replace(start, end - start, changed);
        std::ofstream(whole, std::ios::binary | std::ios::trunc) << text;
        const TRun refused = Run(with({"--resume", whole}));
        EXPECT_EQ(refused.mExitCode, 2) << fault.mMessage;
        EXPECT_THAT(refused.mErr, HasSubstr(whole + ":" + std::to_string(line) + fault.mMessage));
    }
}

// The sets of an optimisation may follow --bench, as they do for a benchmark; the
// run is the one the sets alone give. --round-robin is still a mode of its own.
TEST_F(TournamentProgram, OptimizationTakesItsSetsAfterBench) {
    const std::string stone =
        (fs::path(QUORVANE_SOURCE_DIR) / "warriors" / "benchmark" / "stone.red").string();
    const std::vector<std::string> common = {
        "--optimize", stone, "--vary", "step=4..8:4", "--budget", "1", "--top",  "1",
        "-r",         "4",   "-c",     "2000",        "--seed",   "3", "--jobs", "1"};
    std::vector<std::string> alone = common;
    alone.push_back(mSet);
    std::vector<std::string> benched = common;
    benched.insert(benched.end(), {"--bench", mSet});
    const TRun setsAlone = Run(alone);
    ASSERT_EQ(setsAlone.mExitCode, 0) << setsAlone.mErr;
    const TRun afterBench = Run(benched);
    EXPECT_EQ(afterBench.mExitCode, 0) << afterBench.mErr;
    EXPECT_EQ(afterBench.mOut, setsAlone.mOut);

    std::vector<std::string> roundRobin = common;
    roundRobin.insert(roundRobin.end(), {"--round-robin", mSet});
    EXPECT_THAT(Run(roundRobin).mErr, HasSubstr("Give at most one of --bench, --round-robin"));
}

// Results that cannot be written are no success: in every mode and format, output
// to a full device gives a message naming the cause and status 4.
TEST_F(TournamentProgram, OutputThatCannotBeWrittenIsAFailure) {
    const std::string imp = mSet + "/imp.red";
    const std::vector<std::vector<std::string>> runs = {
        {"-r", "3", "-c", "100", imp, imp},
        {"-r", "3", "-c", "100", "--round-robin", mSet},
        {"-r", "3", "-c", "100", "--round-robin", "--json", mSet},
        {"-r", "3", "-c", "100", "--round-robin", "--csv", mSet},
        {"-r", "3", "-c", "100", "--bench", mSet, imp},
        {"--optima", "100"},
        {"--help"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const program_run::TProgramRun run =
            program_run::RunProgram(QUORVANE_BATTLE_PATH, arguments, mFolder, nullptr, "/dev/full");
        EXPECT_EQ(run.mExitCode, 4) << arguments.front() << " " << arguments[arguments.size() - 2];
        EXPECT_THAT(run.mErr,
                    HasSubstr("The output could not be written: No space left on device."))
            << arguments.front();
    }
}

// A results file that cannot take every result (the disk fills up, here a file size
// limit with its signal ignored) is no success: the run says so and exits with 4.
TEST_F(TournamentProgram, ResultsTheFileCannotTakeAreAFailure) {
    const std::string stone =
        (fs::path(QUORVANE_SOURCE_DIR) / "warriors" / "benchmark" / "stone.red").string();
    const std::string kept = (mFolder / "kept.txt").string();
    const std::string command = "ulimit -f 1; trap '' XFSZ; exec '" +
                                std::string(QUORVANE_BATTLE_PATH) + "' --optimize '" + stone +
                                "' --vary step=4..64:4 --budget 2 --top 2 -r 4 -c 2000 --jobs 1 "
                                "--resume '" +
                                kept + "' '" + mSet + "' >/dev/null";
    const program_run::TProgramRun run =
        program_run::RunProgram("/bin/sh", {"-c", command}, mFolder);
    EXPECT_EQ(run.mExitCode, 4) << run.mErr;
    EXPECT_THAT(run.mErr, HasSubstr(kept + ": cannot write the results: File too large"));
}

// A FIFO named as a warrior, a results file or a sound file would block the program
// in its open until a writer came: it is refused, with status 2 and the path.
TEST_F(TournamentProgram, FifosAreRefusedInsteadOfOpened) {
    const std::string fifo = (mFolder / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string imp = mSet + "/imp.red";
    const std::string stone =
        (fs::path(QUORVANE_SOURCE_DIR) / "warriors" / "benchmark" / "stone.red").string();
    const std::vector<std::vector<std::string>> runs = {
        {imp, fifo},
        {"--sound", fifo, imp, imp},
        {"--optimize", stone, "--vary", "step=4..8:4", "--resume", fifo, mSet},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const TRun run = Run(arguments);
        EXPECT_EQ(run.mExitCode, 2) << arguments.front();
        EXPECT_THAT(run.mErr, HasSubstr(fifo + ": a FIFO or socket, not a file; it is not opened"))
            << arguments.front();
    }
}

// Names the source lacks are refused with the name and the file.
TEST_F(TournamentProgram, OptimizationRefusesNamesTheSourceLacks) {
    const std::string imp = mSet + "/imp.red";
    const TRun run = Run({"--optimize", imp, "--vary", "step=1..4", mSet});
    EXPECT_EQ(run.mExitCode, 2);
    EXPECT_THAT(run.mErr, HasSubstr(imp + ": no EQU defines 'step'; no battle is run."));
    EXPECT_EQ(run.mOut, "");
}

} // namespace
