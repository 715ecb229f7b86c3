// The optimiser as a warrior author runs it on the shipped benchmark folder:
//   quorvane-battle --optimize stone.red --vary step=4..80:4 -r 100 warriors/benchmark
// twenty candidates, each fighting the five warriors of the folder for 100 rounds in a
// core of 8000, with one job and with one job per processor. Reports candidates per
// second of wall-clock time.

#include "battle/optimizer_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path Benchmark = fs::path(QUORVANE_WARRIORS_DIR) / "benchmark";
constexpr int Candidates = 20;

void Optimize(benchmark::State& ParaState, bool ParaAllCores) {
    TBattleOptions options;
    options.mOptimize = (Benchmark / "stone.red").string();
    options.mVary = {"step=4..80:4"};
    options.mWarriorFiles = {Benchmark.string()};
    options.mRounds = 100;
    options.mSeed = 1;
    options.mScoring = sst_wins_plus_ties;
    if (!ParaAllCores)
        options.mJobs = 1;
    for (auto _ : ParaState) {
        std::ostringstream out;
        std::ostringstream err;
        if (RunOptimizeProgram(options, out, err) != BattleExitSuccess) {
            ParaState.SkipWithError(err.str().c_str());
            return;
        }
    }
    ParaState.counters["candidates/s"] = benchmark::Counter(
        static_cast<double>(Candidates) * static_cast<double>(ParaState.iterations()),
        benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(Optimize, one_job, false)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(Optimize, every_core, true)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
