#pragma once

// Small helpers shared by the simulator's tests: building cells, and a simulator
// with the throttles out of the way.

#include "core/unit_Tinstruction_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

namespace simulator_test {

// Polls ParaCondition until it holds or about ten seconds have passed: for tests
// that watch the simulator's worker from another thread.
inline bool Eventually(const std::function<bool()>& ParaCondition) {
    for (int i = 0; i < 2000; ++i) {
        if (ParaCondition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A cell; negative numbers are written as they would be in a core of ParaCoreSize.
inline Tinstruction Cell(TInstructionCode ParaCode, TInstructionModifier ParaModifier,
                         TInstructionAddressing ParaModeA, int ParaA,
                         TInstructionAddressing ParaModeB, int ParaB, int ParaCoreSize = 8000) {
    Tinstruction cell;
    cell.xSet(ParaCode, ParaModifier, ParaModeA, Tinstruction::WarpAround(ParaA, ParaCoreSize),
              ParaModeB, Tinstruction::WarpAround(ParaB, ParaCoreSize));
    return cell;
}

// DAT.F $A, $B: a data cell with two numbers.
inline Tinstruction Data(int ParaA, int ParaB) {
    return Cell(ic_dat, im_f, ia_direct, ParaA, ia_direct, ParaB);
}

inline double Sample(int ParaValue, int ParaCoreSize = 8000) {
    return (static_cast<double>(ParaValue) / ParaCoreSize - 0.5) * 2.0;
}

inline void DisableAllThrottles(TSimulator& ParaSimulator) {
    for (TSpeedThrottle* throttle :
         {&ParaSimulator.ActionThrottle(), &ParaSimulator.WarriorThrottle(),
          &ParaSimulator.ProcessThrottle(), &ParaSimulator.CycleThrottle(),
          &ParaSimulator.RoundThrottle()})
        throttle->SetEnabled(false);
}

// Enables a throttle at a speed no battle can use up: it meters without ever
// making the worker wait.
inline void MeterWithoutWaiting(TSpeedThrottle& ParaThrottle) {
    ParaThrottle.SetSpeed(1e15);
    ParaThrottle.SetMaximumExtractionQuantity(1e15);
    ParaThrottle.SetEnabled(true);
}

// Settings, a visualizer sized for them and a simulator with every throttle
// disabled; tests add warriors to Battle() and run series.
struct TSimulatorRig {
    TsimulatorSettings mSettings;
    TSimulatorCoreVisualizer mVisualizer;
    std::unique_ptr<TSimulator> mSimulator;

    explicit TSimulatorRig(int ParaCoreSize = 8000) {
        mSettings.SetCoreSize(ParaCoreSize);
        mSimulator = std::make_unique<TSimulator>(mSettings);
        DisableAllThrottles(*mSimulator);
        mSimulator->SetCoreVisualizer(&mVisualizer);
        SizeVisualizer(2);
    }

    void SizeVisualizer(int ParaWarriors) {
        mVisualizer.SetCoreSize(mSettings.CoreSize());
        mVisualizer.SetWarriorCount(ParaWarriors);
        mVisualizer.Reset();
    }

    // Adds a warrior with this code; its first process starts at ParaStart.
    TSimulatorWarrior& AddWarrior(std::initializer_list<Tinstruction> ParaCode, int ParaStart = 0) {
        TSimulatorWarrior& warrior = *mSimulator->Battle().AddWarrior(mSettings);
        warrior.SetSize(static_cast<std::int32_t>(ParaCode.size()));
        std::int32_t i = 0;
        for (const Tinstruction& cell : ParaCode)
            warrior.Instruction()[static_cast<std::size_t>(i++)] = cell;
        warrior.SetInstructionStart(ParaStart);
        return warrior;
    }

    // Runs one series to its end.
    void Run() {
        mSimulator->Start();
        mSimulator->WaitForDone();
    }
};

} // namespace simulator_test
