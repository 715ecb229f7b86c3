// quorvane-battle: runs a battle series from the command line on the Quorvane engine.
//
//   quorvane-battle [-r ROUNDS] [-s CORESIZE] [-c CYCLES] [-p PROCESSES] [-l LENGTH]
//                   [-d DISTANCE] [-S PSPACESIZE] [-8] [-F POS] [--seed N] [--jobs N] [--duel]
//                   [--scoring wins|ties|survivors] [-k] [-b] [-o] [--stats] WARRIOR...
//   quorvane-battle --bench [SETTINGS] [--json|--csv] SET... WARRIOR
//   quorvane-battle --round-robin [SETTINGS] [--json|--csv] SET...
//   quorvane-battle --optimize WARRIOR --vary NAME=FROM..TO[:STEP]... [--top K]
//                   [--budget N] [--resume FILE] [SETTINGS] [--json|--csv] SET...
//   quorvane-battle --optima CORESIZE [--vary STEP=FROM..TO[:STRIDE]] [--json|--csv]
//
// A SET is a warrior file or a folder of them.
// The options are those that Core War simulators share, so existing scripts work.
// Exit status 0 when the series ran, 2 when anything was refused, 130 when an
// optimisation was interrupted.

#include "battle/battle_runner.h"
#include "battle/battle_tournament.h"
#include "battle/optima_program.h"
#include "battle/optimizer_program.h"
#include "core/quorvane_version.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

void AddSettingOptions(CLI::App& ParaApp, TBattleOptions& ParaOptions) {
    ParaApp.add_option("-r", ParaOptions.mRounds, "rounds (default 100)");
    ParaApp.add_option("-s", ParaOptions.mCoreSize, "core size (default 8000)");
    ParaApp.add_option("-c", ParaOptions.mCycles, "cycles per round (default 80000)");
    ParaApp.add_option("-p", ParaOptions.mProcesses, "processes per warrior (default 8000)");
    ParaApp.add_option("-l", ParaOptions.mMaxLength, "maximum warrior length (default 100)");
    ParaApp.add_option("-d", ParaOptions.mMinDistance,
                       "minimum distance between warriors (default 100)");
    ParaApp.add_option("-S", ParaOptions.mPSpaceSize, "P-space size (default core size / 16)");
    ParaApp.add_flag("-8", ParaOptions.mIcws88,
                     "Redcode sources must be ICWS '88 Redcode: its opcodes and modes, no "
                     "modifiers");
}

void AddBattleOptions(CLI::App& ParaApp, TBattleOptions& ParaOptions) {
    ParaApp.add_option("-F", ParaOptions.mFixedPosition,
                       "first round: first warrior at 0, second at POS; seeds the placement");
    ParaApp.add_option("--seed", ParaOptions.mSeed, "seed of the placement generator");
    ParaApp.add_option("--jobs", ParaOptions.mJobs,
                       "simulators run at once (default: one per processor); the results "
                       "do not depend on it");
    ParaApp.add_flag("--duel", ParaOptions.mDuel,
                     "every pair of warriors fights its own battle (default: one battle of all)");
    const std::map<std::string, TSimulatorScoringType> scoring{
        {"wins", sst_wins_only}, {"ties", sst_wins_plus_ties}, {"survivors", sst_survivors}};
    ParaApp
        .add_option("--scoring", ParaOptions.mScoring,
                    "points per round: wins, ties (wins plus ties) or survivors (default)")
        ->transform(CLI::CheckedTransformer(scoring, CLI::ignore_case))
        ->option_text("wins|ties|survivors");
}

void AddModeOptions(CLI::App& ParaApp, TBattleOptions& ParaOptions) {
    ParaApp.add_flag("--bench", ParaOptions.mBench,
                     "the last warrior fights each warrior of the sets before it, one battle "
                     "each (sets: warrior files or folders of them)");
    ParaApp.add_flag("--round-robin", ParaOptions.mRoundRobin,
                     "every pair of warriors of the sets fights one battle; prints a ranking");
    ParaApp
        .add_option("--optimize", ParaOptions.mOptimize,
                    "vary WARRIOR's EQU constants (--vary) and fight every candidate against "
                    "the sets; prints the best")
        ->option_text("WARRIOR");
    ParaApp
        .add_option("--vary", ParaOptions.mVary,
                    "--optimize: a constant and its values (repeat for more constants); "
                    "--optima: the steps to score")
        ->option_text("NAME=FROM..TO[:STEP]")
        ->allow_extra_args(false);
    ParaApp
        .add_option("--top", ParaOptions.mTop,
                    "--optimize: candidates fought in full and printed (default 10)")
        ->option_text("K");
    ParaApp
        .add_option("--budget", ParaOptions.mBudget,
                    "--optimize: with more candidates than this, they race in stages, "
                    "costing about this many full benchmarks (default 100)")
        ->option_text("N");
    ParaApp
        .add_option("--resume", ParaOptions.mResumeFile,
                    "--optimize: keep the results in FILE as they come, and go on from "
                    "those it holds")
        ->option_text("FILE");
    ParaApp
        .add_option("--optima", ParaOptions.mOptima,
                    "score every step from 1 to CORESIZE/2 by the three published step "
                    "scorings; no battle")
        ->option_text("CORESIZE");
}

void AddOutputOptions(CLI::App& ParaApp, TBattleOptions& ParaOptions) {
    ParaApp.add_flag("-k", ParaOptions.mHillOutput, "print \"WINS TIES\" per warrior");
    ParaApp.add_flag("-b", ParaOptions.mBrief, "do not print the assembled listings");
    ParaApp.add_flag("-o", ParaOptions.mOrderByScore, "order the warriors by score");
    ParaApp.add_flag("--stats", ParaOptions.mStatistics,
                     "print rounds, cycles and instructions executed, and their speed");
    ParaApp.add_flag("--json", ParaOptions.mJson,
                     "--bench, --round-robin, --optimize, --optima: results as JSON");
    ParaApp.add_flag("--csv", ParaOptions.mCsv,
                     "--bench, --round-robin, --optimize, --optima: results as CSV");
}

// Ctrl-C during an optimisation: the first ends the run (it prints the best so far),
// a second one ends the program at once. A program started with Ctrl-C ignored (in
// the background of a shell) keeps ignoring it.
std::atomic<bool> Interrupted{false};

extern "C" void InterruptOptimization(int) {
    Interrupted.store(true);
    std::signal(SIGINT, SIG_DFL);
}

int ModesGiven(const TBattleOptions& ParaOptions) {
    return int{ParaOptions.mBench} + int{ParaOptions.mRoundRobin} +
           int{ParaOptions.mOptimize.has_value()} + int{ParaOptions.mOptima.has_value()};
}

} // namespace

int main(int argc, char** argv) {
    TBattleOptions options;
    CLI::App app{"quorvane-battle: Core War battles from the command line"};
    AddSettingOptions(app, options);
    AddBattleOptions(app, options);
    AddModeOptions(app, options);
    AddOutputOptions(app, options);
    app.set_version_flag("--version", std::string("quorvane-battle ") + QuorvaneVersion());
    app.add_option("warriors", options.mWarriorFiles,
                   "Redcode sources or binary warrior files (the sets, for --bench, "
                   "--round-robin and --optimize)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : BattleExitRefused;
    }
    if (ModesGiven(options) > 1) {
        std::cerr << "Give at most one of --bench, --round-robin, --optimize and --optima.\n";
        return BattleExitRefused;
    }
    const bool tournament = options.mBench || options.mRoundRobin;
    if ((options.mJson || options.mCsv) && ModesGiven(options) == 0) {
        std::cerr << "--json and --csv go with --bench, --round-robin, --optimize or --optima.\n";
        return BattleExitRefused;
    }
    if (!options.mVary.empty() && !options.mOptimize && !options.mOptima) {
        std::cerr << "--vary goes with --optimize or --optima.\n";
        return BattleExitRefused;
    }
    if (options.mOptima)
        return RunOptimaProgram(options, std::cout, std::cerr);
    if (options.mWarriorFiles.empty()) {
        std::cerr << "warriors: at least one warrior file is required.\n";
        return BattleExitRefused;
    }
    options.mProgress = isatty(STDERR_FILENO) != 0;
    // A tournament and an optimisation score as the hills do, 3 points a win and 1 a
    // tie, unless told otherwise.
    if ((tournament || options.mOptimize) && app.count("--scoring") == 0)
        options.mScoring = sst_wins_plus_ties;
    if (options.mOptimize) {
        options.mInterrupt = &Interrupted;
        if (std::signal(SIGINT, InterruptOptimization) == SIG_IGN)
            std::signal(SIGINT, SIG_IGN);
        return RunOptimizeProgram(options, std::cout, std::cerr);
    }
    if (tournament)
        return RunTournamentProgram(options, std::cout, std::cerr);
    return RunBattleProgram(options, std::cout, std::cerr);
}
