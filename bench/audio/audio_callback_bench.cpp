// What one buffer of the audio callback costs while a battle runs unthrottled
// on the simulator's worker: the whole callback, the wait for the simulator
// lock and how long the callback then holds it (the worker's stall). The
// device's deadline for 256 samples at 44100 Hz is 5.8 ms.
#include "audio/unit_TAudioBufferFiller_version_001.h"
#include "audio/unit_TSimulatorAudioSource_version_001.h"

#include "tests/audio/audio_battle_rig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Passes everything on to the battle and times the lock.
class TTimedSource : public TAudioSampleSource {
public:
    explicit TTimedSource(TAudioSampleSource& ParaInner) : mInner(ParaInner) {}

    double CyclesPerSecond() override { return mInner.CyclesPerSecond(); }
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
    double GetAudioSample(double ParaSamplesPerCycle) override {
        return mInner.GetAudioSample(ParaSamplesPerCycle);
    }

    Clock::duration mWait{};
    Clock::duration mHold{};
    Clock::duration mLongestHold{};

private:
    TAudioSampleSource& mInner;
    Clock::time_point mLockedAt;
};

double Microseconds(Clock::duration ParaDuration) {
    return std::chrono::duration<double, std::micro>(ParaDuration).count();
}

// Argument 0: cycles per second (25: each cycle sounds for 1764 samples;
// 88200: two cycles are mixed into each sample). Argument 1: whether the
// battle runs meanwhile.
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

BENCHMARK(BM_AudioCallback256)
    ->ArgNames({"cycles_per_s", "battle"})
    ->Args({25, 0})
    ->Args({25, 1})
    ->Args({88200, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
