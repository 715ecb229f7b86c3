// What one buffer of the audio callback costs while a battle runs unthrottled
// on the simulator's worker: the whole callback, the wait for the simulator
// lock and how long the callback then holds it (the worker's stall). The
// device's deadline for 256 samples at 44100 Hz is 5.8 ms.
#include "audio/battle_sound_render.h"
#include "audio/unit_TAudioBufferFiller_version_001.h"
#include "audio/unit_TSimulatorAudioSource_version_001.h"

#include "tests/audio/audio_battle_rig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Passes everything on to the battle and times the lock.
class TTimedSource : public TAudioCycleSource {
public:
    explicit TTimedSource(TAudioCycleSource& ParaInner) : mInner(ParaInner) {}

    double CyclesPerSecond() override { return mInner.CyclesPerSecond(); }
    bool Paused() override { return mInner.Paused(); }
    void Lock() override {
        const Clock::time_point asked = Clock::now();
        mInner.Lock();
        mLockedAt = Clock::now();
        mWait += mLockedAt - asked;
    }
    void UnLock() override {
        const Clock::duration hold = Clock::now() - mLockedAt;
        mHold += hold;
        mLongestHold = std::max(mLongestHold, hold);
        mInner.UnLock();
    }
    TAudioBattleView View() override { return mInner.View(); }
    double CycleValue(std::int32_t ParaWarrior, std::int32_t ParaCycle) override {
        return mInner.CycleValue(ParaWarrior, ParaCycle);
    }

    Clock::duration mWait{};
    Clock::duration mHold{};
    Clock::duration mLongestHold{};

private:
    TAudioCycleSource& mInner;
    Clock::time_point mLockedAt;
};

double Microseconds(Clock::duration ParaDuration) {
    return std::chrono::duration<double, std::micro>(ParaDuration).count();
}

// Argument 0: cycles per second (25: each cycle sounds for 1764 samples;
// 88200: the sound presents every other cycle). Argument 1: whether the
// battle runs meanwhile (unthrottled: the sound keeps skipping ahead to it).
void BM_AudioCallback256(benchmark::State& ParaState) {
    const double cyclesPerSecond = static_cast<double>(ParaState.range(0));
    const bool battleRuns = ParaState.range(1) != 0;
    audio_test::TAudioBattleRig rig(cyclesPerSecond, false, 80000, 100);
    if (battleRuns) {
        rig.mSimulator->Start();
    }
    TSimulatorAudioSource battle(*rig.mSimulator);
    TTimedSource source(battle);
    TAudioBufferFiller filler;
    std::vector<float> buffer(256 * 2);
    for (auto iteration : ParaState) {
        filler.FillInterleaved(&source, buffer.data(), 256, 2);
        benchmark::DoNotOptimize(buffer.data());
    }
    const auto buffers = static_cast<double>(ParaState.iterations());
    ParaState.counters["lock_wait_us"] = Microseconds(source.mWait) / buffers;
    ParaState.counters["lock_hold_us"] = Microseconds(source.mHold) / buffers;
    ParaState.counters["longest_hold_us"] = Microseconds(source.mLongestHold);
    ParaState.counters["cycle_reached"] = rig.mSimulator->Cycle();
}

// The sound itself, without a battle to wait for: one buffer of 256 frames
// with argument 0 warriors sounding, each changing its note every cycle.
void BM_SoundOfWarriors256(benchmark::State& ParaState) {
    TRoundSignals signals;
    signals.mValues.assign(static_cast<std::size_t>(ParaState.range(0)),
                           std::vector<double>(100000));
    for (std::size_t warrior = 0; warrior < signals.mValues.size(); ++warrior) {
        for (std::size_t cycle = 0; cycle < 100000; ++cycle) {
            signals.mValues[warrior][cycle] =
                -1.0 + 0.001 * static_cast<double>((cycle + warrior) % 1000);
        }
    }
    TRoundSignalSource source(signals, 1000.0);
    TAudioBufferFiller filler;
    std::vector<float> buffer(256 * 2);
    for (auto iteration : ParaState) {
        source.Advance(256.0 / 44100.0);
        if (source.Over()) {
            source.Restart();
        }
        filler.FillInterleaved(&source, buffer.data(), 256, 2);
        benchmark::DoNotOptimize(buffer.data());
    }
}

BENCHMARK(BM_SoundOfWarriors256)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_AudioCallback256)
    ->ArgNames({"cycles_per_s", "battle"})
    ->Args({25, 0})
    ->Args({25, 1})
    ->Args({88200, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
