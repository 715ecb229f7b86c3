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
//   quorvane-battle --sound FILE.wav [--speed N] [--frequency F] [--max-sounds M]
//                   [--panorama P] [--seconds S] [SETTINGS] WARRIOR...
//
// A SET is a warrior file or a folder of them. Built with MPI, the program started
// by mpirun or srun on several processes shares every mode's battles among them and
// prints what one process prints (battle_cluster.h).
// The options are those that Core War simulators share, so existing scripts work.
// Exit status 0 when the series ran, 2 when anything was refused, 3 when a process
// of an MPI run was lost, 130 when an optimisation was interrupted.

#include "battle/battle_cluster.h"
#include "battle/battle_number_options.h"
#include "battle/battle_runner.h"
#include "battle/battle_sound_program.h"
#include "battle/battle_tournament.h"
#include "battle/optima_program.h"
#include "battle/optimizer_program.h"
#include "core/quorvane_version.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace rows = number_options;

// A whole number read by its row of the table: a number outside the row's range,
// or one too long for 64 bits, is refused naming the option and the range.
template <typename T>
void StoreNumber(const TNumberOption& ParaOption, const std::string& ParaText, T& ParaTarget) {
    std::int64_t value = 0;
    std::string error;
    if (!ReadNumberOption(ParaOption, ParaText, value, error))
        throw CLI::ValidationError(error + '.');
    ParaTarget = static_cast<T>(value);
}

template <typename T>
CLI::Option* AddNumberOption(CLI::App& ParaApp, const TNumberOption& ParaOption, T& ParaTarget,
                             const std::string& ParaHelp, const std::string& ParaPlaceholder) {
    return ParaApp
        .add_option_function<std::string>(
            std::string(ParaOption.mOption),
            [&ParaOption, &ParaTarget](const std::string& ParaText) {
                StoreNumber(ParaOption, ParaText, ParaTarget);
            },
            ParaHelp)
        ->option_text(ParaPlaceholder);
}

void AddSettingOptions(CLI::App& ParaApp, TBattleOptions& ParaOptions) {
    AddNumberOption(ParaApp, rows::Rounds, ParaOptions.mRounds, "rounds (default 100)", "ROUNDS");
    AddNumberOption(ParaApp, rows::CoreSize, ParaOptions.mCoreSize, "core size (default 8000)",
                    "CORESIZE");
    AddNumberOption(ParaApp, rows::Cycles, ParaOptions.mCycles, "cycles per round (default 80000)",
                    "CYCLES");
    AddNumberOption(ParaApp, rows::Processes, ParaOptions.mProcesses,
                    "processes per warrior (default 8000)", "PROCESSES");
    AddNumberOption(ParaApp, rows::MaxLength, ParaOptions.mMaxLength,
                    "maximum warrior length (default 100)", "LENGTH");
    AddNumberOption(ParaApp, rows::MinDistance, ParaOptions.mMinDistance,
                    "minimum distance between warriors (default 100)", "DISTANCE");
    AddNumberOption(ParaApp, rows::PSpaceSize, ParaOptions.mPSpaceSize,
                    "P-space size (default core size / 16)", "SIZE");
    ParaApp.add_flag("-8", ParaOptions.mIcws88,
                     "Redcode sources must be ICWS '88 Redcode: its opcodes and modes, no "
                     "modifiers");
}

void AddBattleOptions(CLI::App& ParaApp, TBattleOptions& ParaOptions) {
    AddNumberOption(ParaApp, rows::FixedPosition, ParaOptions.mFixedPosition,
                    "first round: first warrior at 0, second at POS; seeds the placement", "POS");
    ParaApp
        .add_option_function<std::string>(
            "--seed",
            [&ParaOptions](const std::string& ParaText) {
                std::uint64_t seed = 0;
                std::string error;
                if (!ReadSeedOption(ParaText, seed, error))
                    throw CLI::ValidationError(error + '.');
                ParaOptions.mSeed = seed;
            },
            "seed of the placement generator")
        ->option_text("N");
    AddNumberOption(ParaApp, rows::Jobs, ParaOptions.mJobs,
                    "simulators run at once (default: one per processor); the results do not "
                    "depend on it",
                    "N");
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
    AddNumberOption(ParaApp, rows::Top, ParaOptions.mTop,
                    "--optimize: candidates fought in full and printed (default 10)", "K");
    AddNumberOption(ParaApp, rows::Budget, ParaOptions.mBudget,
                    "--optimize: with more candidates than this, they race in stages, costing "
                    "about this many full benchmarks (default 100)",
                    "N");
    ParaApp
        .add_option("--resume", ParaOptions.mResumeFile,
                    "--optimize: keep the results in FILE as they come, and go on from "
                    "those it holds")
        ->option_text("FILE");
    AddNumberOption(ParaApp, rows::Optima, ParaOptions.mOptima,
                    "score every step from 1 to CORESIZE/2 by the three published step "
                    "scorings; no battle",
                    "CORESIZE");
}

void AddSoundOptions(CLI::App& ParaApp, TBattleOptions& ParaOptions) {
    ParaApp
        .add_option("--sound", ParaOptions.mSoundFile,
                    "write the sound of the first round of one battle of the warriors to "
                    "FILE (WAV), as the windows play it")
        ->option_text("FILE");
    AddNumberOption(ParaApp, rows::SoundSpeed, ParaOptions.mSoundSpeed,
                    "--sound: cycles per second the battle is heard at (default 25)", "N");
    AddNumberOption(ParaApp, rows::SoundFrequency, ParaOptions.mSoundFrequency,
                    "--sound: the base pitch, 1 (110 Hz) to 1000 (default 1)", "F");
    AddNumberOption(ParaApp, rows::MaxSounds, ParaOptions.mMaxSounds,
                    "--sound: most warriors heard at once (default: every warrior)", "M");
    AddNumberOption(ParaApp, rows::Panorama, ParaOptions.mPanorama,
                    "--sound: stereo width, 0 (mono) to 100 (full width) (default 50)", "P");
    AddNumberOption(ParaApp, rows::SoundSeconds, ParaOptions.mSoundSeconds,
                    "--sound: the file's length at most, in seconds (default 60)", "S");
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

// An optimisation benches its candidates against the sets, so `--optimize W --bench
// SET...` names the sets as plainly as the sets alone: --bench adds no mode to it.
bool BenchIsItsOwnMode(const TBattleOptions& ParaOptions) {
    return ParaOptions.mBench && !ParaOptions.mOptimize;
}

int ModesGiven(const TBattleOptions& ParaOptions) {
    return int{BenchIsItsOwnMode(ParaOptions)} + int{ParaOptions.mRoundRobin} +
           int{ParaOptions.mOptimize.has_value()} + int{ParaOptions.mOptima.has_value()} +
           int{ParaOptions.mSoundFile.has_value()};
}

// The program after its command line, on the first (or only) process.
int RunProgram(const TBattleOptions& ParaOptions, const CLI::App& ParaApp,
               TBattleCluster& ParaCluster) {
    if (ModesGiven(ParaOptions) > 1) {
        std::cerr
            << "Give at most one of --bench, --round-robin, --optimize, --optima and --sound.\n";
        return BattleExitRefused;
    }
    const bool tournament = BenchIsItsOwnMode(ParaOptions) || ParaOptions.mRoundRobin;
    if (const auto fault = SoundOptionsFault(ParaOptions)) {
        std::cerr << *fault << '\n';
        return BattleExitRefused;
    }
    if ((ParaOptions.mJson || ParaOptions.mCsv) && ModesGiven(ParaOptions) == 0) {
        std::cerr << "--json and --csv go with --bench, --round-robin, --optimize or --optima.\n";
        return BattleExitRefused;
    }
    if (!ParaOptions.mVary.empty() && !ParaOptions.mOptimize && !ParaOptions.mOptima) {
        std::cerr << "--vary goes with --optimize or --optima.\n";
        return BattleExitRefused;
    }
    // Taken silently, they would let a user believe a benchmark or a series heeded them.
    if ((ParaApp.count("--top") > 0 || ParaApp.count("--budget") > 0) && !ParaOptions.mOptimize) {
        std::cerr << "--top and --budget go with --optimize.\n";
        return BattleExitRefused;
    }
    if (ParaOptions.mOptima)
        return RunOptimaProgram(ParaOptions, std::cout, std::cerr);
    if (ParaOptions.mWarriorFiles.empty()) {
        std::cerr << "warriors: at least one warrior file is required.\n";
        return BattleExitRefused;
    }
    if (ParaOptions.mSoundFile)
        return RunSoundProgram(ParaOptions, std::cout, std::cerr);
    TBattleOptions options = ParaOptions;
    options.mProgress = isatty(STDERR_FILENO) != 0;
    // A tournament and an optimisation score as the hills do, 3 points a win and 1 a
    // tie, unless told otherwise.
    if ((tournament || options.mOptimize) && ParaApp.count("--scoring") == 0)
        options.mScoring = sst_wins_plus_ties;
    const std::unique_ptr<TBattleExecutor> executor = ParaCluster.MakeExecutor();
    if (options.mOptimize) {
        options.mInterrupt = &Interrupted;
        if (std::signal(SIGINT, InterruptOptimization) == SIG_IGN)
            std::signal(SIGINT, SIG_IGN);
        return RunOptimizeProgram(options, *executor, std::cout, std::cerr);
    }
    if (tournament)
        return RunTournamentProgram(options, *executor, std::cout, std::cerr);
    return RunBattleProgram(options, *executor, std::cout, std::cerr);
}

// A stream that failed once stays bad, so the state after the last flush tells
// whether every write of the run reached standard output. What did not is reported,
// and the run is not a success whatever it computed.
int WithOutputWritten(int ParaStatus) {
    errno = 0;
    std::cout.flush();
    if (std::cout.good())
        return ParaStatus;
    // A stream that went bad earlier does not try again; what is left in the C
    // buffer beneath it does, and names the cause.
    if (errno == 0)
        std::fflush(stdout);
    const int error = errno;
    std::cerr << "The output could not be written"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << ".\n";
    return ParaStatus == BattleExitSuccess ? BattleExitOutputLost : ParaStatus;
}

} // namespace

int main(int argc, char** argv) {
    TBattleOptions options;
    CLI::App app{"quorvane-battle: Core War battles from the command line"};
    AddSettingOptions(app, options);
    AddBattleOptions(app, options);
    AddModeOptions(app, options);
    AddSoundOptions(app, options);
    AddOutputOptions(app, options);
    app.set_version_flag("--version", std::string("quorvane-battle ") + QuorvaneVersion());
    app.add_option("warriors", options.mWarriorFiles,
                   "Redcode sources or binary warrior files (the sets, for --bench, "
                   "--round-robin and --optimize)");
    std::exception_ptr parseError;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError&) {
        parseError = std::current_exception();
    }
    // Every process of an MPI run reads the same command line, for its --jobs; only
    // the first says what is wrong with it, and runs the program.
    TBattleCluster cluster(argc, argv, BattleJobs(options));
    if (cluster.IsWorker())
        return cluster.ServeWorks();
    if (parseError) {
        try {
            std::rethrow_exception(parseError);
        } catch (const CLI::ParseError& error) {
            const int status = app.exit(error);
            return WithOutputWritten(status == 0 ? 0 : BattleExitRefused);
        }
    }
    return WithOutputWritten(RunProgram(options, app, cluster));
}
