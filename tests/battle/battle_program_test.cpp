// quorvane-battle run as a real process: its command line, what it prints where, and
// how it exits.

#include "battle_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace battle_test;
using testing::HasSubstr;

struct TRun {
    int mExitCode = -1;
    std::string mOut;
    std::string mErr;
};

std::string ReadText(const fs::path& ParaPath) {
    std::ifstream file(ParaPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class BattleProgram : public TWarriorFolder {
protected:
    // Runs the program with ParaArguments, its output and errors sent to files.
    TRun Run(const std::vector<std::string>& ParaArguments) const {
        const std::string out = (mFolder / "stdout.txt").string();
        const std::string err = (mFolder / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<std::string> words = {QUORVANE_BATTLE_PATH};
        words.insert(words.end(), ParaArguments.begin(), ParaArguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        TRun run;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.mOut = ReadText(out);
        run.mErr = ReadText(err);
        return run;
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
        {{"-s", "0", imp, imp}, "cannot run a battle"},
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
    EXPECT_THAT(run.mOut, HasSubstr("--scoring"));
}

} // namespace
