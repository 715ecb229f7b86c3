// quorvane-battle as an MPI program, started by mpirun on three processes of this
// machine (more processes than cores, as root where the tests run as root): every
// mode prints byte for byte what one process prints with the same seed, though the
// other two processes run in an empty folder (they read no warrior file), and a
// process killed in the middle of an optimisation ends the run with a clear error,
// after which --resume finishes it as if nothing had happened.

#include "../support/program_run.h"
#include "battle_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

using namespace battle_test;
using testing::HasSubstr;

class BattleOnMpi : public TWarriorFolder {
protected:
    fs::path mRun;   // the first process's folder: the set is in it
    fs::path mEmpty; // the other processes' folder: nothing in it

    void SetUp() override {
        TWarriorFolder::SetUp();
        mRun = mFolder / "run";
        mEmpty = mFolder / "empty";
        fs::create_directories(mRun / "set");
        fs::create_directories(mEmpty);
        const fs::path shipped = fs::path(QUORVANE_SOURCE_DIR) / "warriors";
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().extension() == ".red")
                fs::copy_file(entry.path(), mRun / "set" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(shipped / "benchmark"))
            fs::copy_file(entry.path(), mRun / "set" / ("b_" + entry.path().filename().string()));
        std::ofstream(mRun / "reader.red") << PSpaceReaderSource;
    }

    // The words that start quorvane-battle with ParaArguments on one process (in the
    // run folder), or on three with mpirun: the first in the run folder, the other
    // two in the empty one.
    std::vector<std::string> OnMpi(const std::vector<std::string>& ParaArguments) const {
        std::vector<std::string> words = {
            "--oversubscribe", "--allow-run-as-root", "-np", "1", "--wdir",
            mRun.string(),     QUORVANE_BATTLE_PATH};
        words.insert(words.end(), ParaArguments.begin(), ParaArguments.end());
        const std::vector<std::string> others = {":",      "-np",           "2",
                                                 "--wdir", mEmpty.string(), QUORVANE_BATTLE_PATH};
        words.insert(words.end(), others.begin(), others.end());
        words.insert(words.end(), ParaArguments.begin(), ParaArguments.end());
        return words;
    }

    program_run::TProgramRun RunAlone(const std::vector<std::string>& ParaArguments) const {
        std::vector<std::string> words = {"-c", "cd \"$0\" && exec \"$@\"", mRun.string(),
                                          QUORVANE_BATTLE_PATH};
        words.insert(words.end(), ParaArguments.begin(), ParaArguments.end());
        return program_run::RunProgram("/bin/sh", words, mFolder);
    }

    program_run::TProgramRun RunOnMpi(const std::vector<std::string>& ParaArguments) const {
        return program_run::RunProgram(QUORVANE_MPIEXEC, OnMpi(ParaArguments), mFolder);
    }
};

// One mode per row, each with settings that make the distribution matter: many
// battles, a single battle cut into stretches, a battle that reads P-space (fought
// again whole), an optimisation that races in stages.
TEST_F(BattleOnMpi, EveryModePrintsWhatOneProcessPrints) {
    const std::vector<std::string> seed = {"--seed", "5", "-r", "24"};
    const struct {
        const char* mMode;
        std::vector<std::string> mArguments;
    } cases[] = {
        {"round robin", {"--round-robin", "--json", "set"}},
        {"benchmark", {"--bench", "set", "set/b_stone.red"}},
        {"optimisation",
         {"--optimize", "set/b_stone.red", "--vary", "step=4..64:4", "--budget", "4", "--top", "3",
          "--csv", "set"}},
        {"one battle in stretches", {"-c", "20000", "set/dwarf.red", "set/imp.red"}},
        {"one battle that reads P-space", {"-b", "reader.red", "set/imp.red"}},
        {"duels", {"--duel", "-k", "-b", "set/dwarf.red", "set/imp.red", "set/paper.red"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = seed;
        arguments.insert(arguments.end(), c.mArguments.begin(), c.mArguments.end());
        std::vector<std::string> alone = arguments;
        alone.insert(alone.end(), {"--jobs", "1"});
        std::vector<std::string> wide = arguments;
        wide.insert(wide.end(), {"--jobs", "2"});
        const program_run::TProgramRun one = RunAlone(alone);
        const program_run::TProgramRun three = RunOnMpi(wide);
        EXPECT_EQ(one.mExitCode, 0) << c.mMode << ": " << one.mErr;
        EXPECT_EQ(three.mExitCode, 0) << c.mMode << ": " << three.mErr;
        EXPECT_FALSE(one.mOut.empty()) << c.mMode;
        EXPECT_EQ(three.mOut, one.mOut) << c.mMode;
    }
}

// A refusal on the first process ends the others too, with the program's status.
TEST_F(BattleOnMpi, RefusalEndsEveryProcess) {
    const program_run::TProgramRun run = RunOnMpi({"-r", "0", "set/imp.red", "set/imp.red"});
    EXPECT_EQ(run.mExitCode, 2);
    EXPECT_THAT(run.mErr, HasSubstr("-r 0: the rounds must be 1..1000000."));
    EXPECT_EQ(run.mOut, "");
}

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

// The process of rank ParaRank among the children of ParaLauncher, or 0.
pid_t RankProcess(pid_t ParaLauncher, int ParaRank) {
    const std::string rank = "OMPI_COMM_WORLD_RANK=" + std::to_string(ParaRank);
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::istringstream stat(program_run::ReadWholeFile(entry.path() / "stat"));
        std::string pid, command, state;
        pid_t parent = 0;
        stat >> pid >> command >> state >> parent;
        if (parent != ParaLauncher)
            continue;
        const std::string environment = program_run::ReadWholeFile(entry.path() / "environ");
        std::istringstream entries(environment);
        for (std::string variable; std::getline(entries, variable, '\0');)
            if (variable == rank)
                return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

// Rank 1 is killed while the optimisation fights (its ties with the imp run every
// cycle, so it lasts long enough): the run ends within seconds, not waiting for the
// lost process, with a nonzero status and the reason. The same command with
// --resume then fights what the file lacks and prints what one uninterrupted
// process prints.
TEST_F(BattleOnMpi, LostProcessEndsTheRunAndResumeFinishesIt) {
    const std::string kept = (mFolder / "kept.txt").string();
    const std::vector<std::string> search = {"--seed",      "11",
                                             "-r",          "30",
                                             "--jobs",      "1",
                                             "--optimize",  "set/b_stone.red",
                                             "--vary",      "step=4..32:4",
                                             "--budget",    "2",
                                             "--top",       "2",
                                             "set/imp.red", "set/dwarf.red",
                                             "--resume",    kept};
    std::vector<std::string> words = OnMpi(search);
    words.insert(words.begin(), QUORVANE_MPIEXEC);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string err = (mFolder / "killed_stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t launcher = 0;
    ASSERT_EQ(posix_spawn(&launcher, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    for (int waited = 0; waited < 3000 && ResultLines(kept).empty(); ++waited)
        usleep(10000);
    ASSERT_FALSE(ResultLines(kept).empty()) << program_run::ReadWholeFile(err);
    const pid_t worker = RankProcess(launcher, 1);
    ASSERT_NE(worker, 0);
    ASSERT_EQ(kill(worker, SIGKILL), 0);
    int status = 0;
    for (int waited = 0; waited < 3000 && waitpid(launcher, &status, WNOHANG) == 0; ++waited)
        usleep(10000);
    ASSERT_TRUE(WIFEXITED(status)) << "the run did not end within 30 s";
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_THAT(program_run::ReadWholeFile(err),
                HasSubstr("quorvane-battle: the run was ended from outside: one of its processes "
                          "was lost"));
    const std::size_t foughtBefore = ResultLines(kept).size();

    const program_run::TProgramRun resumed = RunOnMpi(search);
    std::vector<std::string> alone(search.begin(), search.end() - 2);
    const program_run::TProgramRun uninterrupted = RunAlone(alone);
    EXPECT_EQ(resumed.mExitCode, 0) << resumed.mErr;
    EXPECT_EQ(uninterrupted.mExitCode, 0) << uninterrupted.mErr;
    EXPECT_EQ(resumed.mOut, uninterrupted.mOut);
    EXPECT_GT(ResultLines(kept).size(), foughtBefore);
}

} // namespace
