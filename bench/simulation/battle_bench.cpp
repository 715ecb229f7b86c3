// Whole battles through TSimulator at full speed: every throttle disabled, the
// core visualizer attached, the worker thread doing the work, marks and audio
// samples kept as the windows keep them. Reports executed instructions per second
// (wall-clock time, since the main thread only waits).
//
// Besides two synthetic battles, the four tie-heavy pairs of published warriors
// that quorvane-battle is measured on, as the windows would run them and as
// quorvane-battle runs them (no marks, no samples); the warriors live outside the
// project and a pair whose files are absent is skipped.

#include "authoring/redcode_warrior_packing.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "battle/battle_runner.h"
#include "core/unit_Tinstruction_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

Tinstruction Cell(TInstructionCode ParaCode, TInstructionModifier ParaModifier,
                  TInstructionAddressing ParaModeA, int ParaA, TInstructionAddressing ParaModeB,
                  int ParaB) {
    Tinstruction cell;
    cell.xSet(ParaCode, ParaModifier, ParaModeA, Tinstruction::WarpAround(ParaA, 8000), ParaModeB,
              Tinstruction::WarpAround(ParaB, 8000));
    return cell;
}

class TBenchBattle {
public:
    TBenchBattle(std::int32_t ParaRounds, std::int32_t ParaMaxProcesses) {
        mSettings.SetBattleType(sbt_duel);
        mSettings.SetMaxRounds(ParaRounds);
        mSettings.SetMaxProcesses(ParaMaxProcesses);
        mVisualizer.SetCoreSize(mSettings.CoreSize());
        mVisualizer.SetDisplayWidth(mVisualizer.MinDisplayWidth());
        mVisualizer.SetDisplayHeight(mVisualizer.MinDisplayHeight());
        mVisualizer.SetWarriorCount(2);
        mVisualizer.Reset();
        mSimulator = std::make_unique<TSimulator>(mSettings);
        mSimulator->SetCoreVisualizer(&mVisualizer);
        for (TSpeedThrottle* throttle :
             {&mSimulator->ActionThrottle(), &mSimulator->WarriorThrottle(),
              &mSimulator->ProcessThrottle(), &mSimulator->CycleThrottle(),
              &mSimulator->RoundThrottle()})
            throttle->SetEnabled(false);
    }

    void AddWarrior(std::initializer_list<Tinstruction> ParaCode) {
        TSimulatorWarrior& warrior = *mSimulator->Battle().AddWarrior(mSettings);
        warrior.SetSize(static_cast<std::int32_t>(ParaCode.size()));
        std::size_t i = 0;
        for (const Tinstruction& cell : ParaCode)
            warrior.Instruction()[i++] = cell;
        warrior.SetInstructionStart(0);
    }

    // Loads a warrior file as quorvane-battle loads it, for this battle's settings;
    // false when it cannot be read or does not assemble.
    bool AddWarriorFile(const std::filesystem::path& ParaFile) {
        TLoadedWarrior loaded;
        std::string error;
        if (!LoadBattleWarrior(ParaFile.string(), AssemblerSettingsFor(mSettings, 2), loaded,
                               error))
            return false;
        PackRedcodeWarrior(loaded.mWarrior, *mSimulator->Battle().AddWarrior(mSettings),
                           mSettings.CoreSize());
        return true;
    }

    // Off for the runs that nobody watches or hears, as quorvane-battle runs them.
    void SetReporting(bool ParaOn) { mSimulator->SetReporting(ParaOn); }

    // Runs one series; returns the instructions it executed.
    double Run() {
        mSimulator->Start();
        mSimulator->WaitForDone();
        return static_cast<double>(mSimulator->SeriesStatistics().mInstructions);
    }

private:
    TsimulatorSettings mSettings;
    TSimulatorCoreVisualizer mVisualizer;
    std::unique_ptr<TSimulator> mSimulator;
};

// Reports instructions per second of wall-clock time and, since a busy shared
// machine lends the worker only part of a processor, per second of the process's
// processor time as well.
void RunSeries(benchmark::State& ParaState, TBenchBattle& ParaBattle) {
    double instructions = 0.0;
    const std::clock_t processorStart = std::clock();
    for (auto _ : ParaState)
        instructions += ParaBattle.Run();
    const double processorSeconds =
        static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;
    ParaState.counters["instructions/s"] =
        benchmark::Counter(instructions, benchmark::Counter::kIsRate);
    if (processorSeconds > 0.0)
        ParaState.counters["instructions/cpu-s"] = instructions / processorSeconds;
}

// (a) Two one-instruction imps, MOV.I $0, $1, for 200 rounds of 80000 cycles.
void BM_TwoImps200Rounds(benchmark::State& ParaState) {
    TBenchBattle battle(200, 8000);
    const Tinstruction imp = Cell(ic_mov, im_i, ia_direct, 0, ia_direct, 1);
    battle.AddWarrior({imp});
    battle.AddWarrior({imp});
    RunSeries(ParaState, battle);
}
BENCHMARK(BM_TwoImps200Rounds)->Unit(benchmark::kMillisecond)->UseRealTime();

// (b) Two warriors that each keep 500 processes alive all round: a split loop
// with an addition on its own counter, so the queues stay full and the work is
// a mix of SPL, ADD and JMP.
void BM_TwoProcessSwarms(benchmark::State& ParaState) {
    TBenchBattle battle(50, 500);
    const std::initializer_list<Tinstruction> swarm = {
        Cell(ic_spl, im_b, ia_direct, 0, ia_direct, 0),
        Cell(ic_add, im_ab, ia_immediate, 7, ia_direct, 2),
        Cell(ic_jmp, im_b, ia_direct, -2, ia_direct, 0),
        Cell(ic_dat, im_f, ia_direct, 0, ia_direct, 0),
    };
    battle.AddWarrior(swarm);
    battle.AddWarrior(swarm);
    RunSeries(ParaState, battle);
}
BENCHMARK(BM_TwoProcessSwarms)->Unit(benchmark::kMillisecond)->UseRealTime();

// (c) The published pairs, 200 rounds each, placed at random as the windows place
// them.
namespace fs = std::filesystem;

struct TPublishedPair {
    const char* mName;
    fs::path mFirst;
    fs::path mSecond;
};

void RunPublishedPair(benchmark::State& ParaState, const TPublishedPair& ParaPair,
                      bool ParaReporting) {
    TBenchBattle battle(200, 8000);
    battle.SetReporting(ParaReporting);
    for (const fs::path& file : {ParaPair.mFirst, ParaPair.mSecond}) {
        if (!fs::exists(file)) {
            ParaState.SkipWithError("the published warriors are absent");
            return;
        }
        if (!battle.AddWarriorFile(file)) {
            ParaState.SkipWithError(("cannot assemble " + file.string()).c_str());
            return;
        }
    }
    RunSeries(ParaState, battle);
}

const int RegisteredPairs = [] {
    const fs::path corpus = fs::path(QUORVANE_SHARED_DIR) / "redcode" / "94nop";
    const fs::path imp = fs::path(QUORVANE_WARRIORS_DIR) / "imp.red";
    static const TPublishedPair pairs[] = {
        {"imps", imp, imp},
        {"assassin1-jezebel2", corpus / "assassin1.red", corpus / "jezebel2.red"},
        {"barbarian3-heartofgold11", corpus / "barbarian3.red", corpus / "heartofgold11.red"},
        {"firestorm-imptest02", corpus / "firestorm.red", corpus / "imptest02.red"},
    };
    // Each pair as the windows run it and, beside it, without the picture's marks and
    // the audio samples, so that one series shows what reporting costs.
    for (const TPublishedPair& pair : pairs)
        for (const bool reporting : {true, false})
            benchmark::RegisterBenchmark(
                (std::string(reporting ? "BM_PublishedPair/" : "BM_PublishedPairUnreported/") +
                 pair.mName)
                    .c_str(),
                [&pair, reporting](benchmark::State& ParaState) {
                    RunPublishedPair(ParaState, pair, reporting);
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    return 0;
}();

} // namespace
