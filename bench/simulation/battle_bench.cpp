// Whole battles through TSimulator at full speed: every throttle disabled, the
// core visualizer attached, the worker thread doing the work. Reports executed
// instructions per second (wall-clock time, since the main thread only waits).

#include "core/unit_Tinstruction_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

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

    void Run() {
        mSimulator->Start();
        mSimulator->WaitForDone();
    }

    // Both warriors live through every cycle of every round in these battles.
    double InstructionsPerSeries() const {
        return 2.0 * mSettings.MaxRounds() * mSettings.MaxCycles();
    }

private:
    TsimulatorSettings mSettings;
    TSimulatorCoreVisualizer mVisualizer;
    std::unique_ptr<TSimulator> mSimulator;
};

void RunSeries(benchmark::State& ParaState, TBenchBattle& ParaBattle) {
    for (auto _ : ParaState)
        ParaBattle.Run();
    const double instructions = ParaBattle.InstructionsPerSeries() * ParaState.iterations();
    ParaState.counters["instructions/s"] =
        benchmark::Counter(instructions, benchmark::Counter::kIsRate);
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

} // namespace
