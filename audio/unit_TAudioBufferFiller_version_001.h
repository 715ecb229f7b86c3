#pragma once

#include "audio/unit_TAudioSampleSource_version_001.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

// Limits a sample to -1..1 without a branch: x becomes (|x + 1| - |x - 1|) / 2.
inline double DigitalClip(double ParaSample) {
    return (std::fabs(ParaSample + 1.0) - std::fabs(ParaSample - 1.0)) / 2.0;
}

// Samples each simulated cycle is heard for, or 0 when there is no finite
// positive answer (cycles stepped by hand, a rate of 0 or below): the output
// is silent then.
inline double SamplesPerCycle(double ParaSampleRate, double ParaCyclesPerSecond) {
    if (!(ParaCyclesPerSecond > 0.0)) {
        return 0.0;
    }
    const double samplesPerCycle = ParaSampleRate / ParaCyclesPerSecond;
    return (std::isfinite(samplesPerCycle) && samplesPerCycle > 0.0) ? samplesPerCycle : 0.0;
}

// Fills the output buffers of the audio device from a battle. Runs on the
// device's callback thread under its deadline, so it allocates nothing and
// takes the battle's lock once per buffer. The rate is read before the lock
// because the two locks must never be held together.
class TAudioBufferFiller {
public:
    // Written on the window's thread, read for every buffer on the callback
    // thread: kept whole in one atomic 64-bit value.
    void SetVolume(double ParaVolume) { mVolume.store(ParaVolume, std::memory_order_relaxed); }
    double Volume() const { return mVolume.load(std::memory_order_relaxed); }

    void SetSampleRate(double ParaSampleRate) {
        mSampleRate.store(ParaSampleRate, std::memory_order_relaxed);
    }
    double SampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }

    // ParaOutput holds ParaFrames frames of ParaChannels interleaved samples.
    // Every channel gets the same value: the battle's mix times the volume,
    // clipped to -1..1. Without a source, or while cycles are stepped by hand,
    // the buffer is silent and the battle is not touched.
    template <typename TSample>
    void FillInterleaved(TAudioSampleSource* ParaSource, TSample* ParaOutput,
                         std::size_t ParaFrames, std::size_t ParaChannels) const;

private:
    std::atomic<double> mVolume{1.0};
    std::atomic<double> mSampleRate{44100.0};
};

template <typename TSample>
void TAudioBufferFiller::FillInterleaved(TAudioSampleSource* ParaSource, TSample* ParaOutput,
                                         std::size_t ParaFrames, std::size_t ParaChannels) const {
    const double samplesPerCycle =
        ParaSource == nullptr ? 0.0 : SamplesPerCycle(SampleRate(), ParaSource->CyclesPerSecond());
    if (samplesPerCycle == 0.0) {
        std::fill(ParaOutput, ParaOutput + ParaFrames * ParaChannels, TSample(0));
        return;
    }
    const double volume = Volume();
    ParaSource->Lock();
    for (std::size_t frame = 0; frame < ParaFrames; ++frame) {
        const auto value =
            static_cast<TSample>(DigitalClip(ParaSource->GetAudioSample(samplesPerCycle) * volume));
        std::fill(ParaOutput + frame * ParaChannels, ParaOutput + (frame + 1) * ParaChannels,
                  value);
    }
    ParaSource->UnLock();
}
