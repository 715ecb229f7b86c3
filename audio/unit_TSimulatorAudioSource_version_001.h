#pragma once

#include "audio/audio_cycle_source.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"
#include "simulation/unit_Tsimulator_version_001.h"

#include <cstdint>
#include <vector>

// A battle as the sound hears it: the cycle throttle's speed sets how long
// each cycle sounds, its pause (or a breakpoint the worker holds at) holds
// the sound, and the values come from the warriors' per-cycle signals of the
// round under way. Only cycles the worker has finished are read: those
// before the one it is running.
class TSimulatorAudioSource : public TAudioCycleSource {
public:
    explicit TSimulatorAudioSource(TSimulator& ParaSimulator) : mSimulator(ParaSimulator) {}

    // The throttle takes its own lock for these; the simulator's is not held.
    double CyclesPerSecond() override { return mSimulator.CycleThrottle().Speed(); }
    bool Paused() override {
        return mSimulator.CycleThrottle().Paused() || mSimulator.HoldsAtBreakpoint();
    }
    void Lock() override { mSimulator.Lock(); }
    void UnLock() override { mSimulator.UnLock(); }

    TAudioBattleView View() override {
        TAudioBattleView view;
        view.mWarriors = mSimulator.WarriorCount();
        view.mCyclesReady = mSimulator.Cycle();
        // The battle of the series and the round within it; a new series is
        // told apart by the moment between two series when no battle runs.
        view.mRound =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(mSimulator.BattleNumber()))
             << 32) |
            static_cast<std::uint32_t>(mSimulator.Round());
        return view;
    }
    // A warrior holds a signal only while the simulator reports its battle; one
    // without is silent.
    double CycleValue(std::int32_t ParaWarrior, std::int32_t ParaCycle) override {
        const std::vector<double>& signal = mSimulator.Warrior(ParaWarrior)->AudioSignal();
        const auto cycle = static_cast<std::size_t>(ParaCycle);
        return cycle < signal.size() ? signal[cycle] : 0.0;
    }

private:
    TSimulator& mSimulator;
};
