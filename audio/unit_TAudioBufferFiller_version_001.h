#pragma once

#include "audio/audio_cycle_source.h"
#include "audio/cycle_cursor.h"
#include "audio/sound_chain.h"
#include "audio/unit_TAudioRecorder_version_001.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>

// Limits a sample to -1..1 without a branch: x becomes (|x + 1| - |x - 1|) / 2.
inline double DigitalClip(double ParaSample) {
    return (std::fabs(ParaSample + 1.0) - std::fabs(ParaSample - 1.0)) / 2.0;
}

// Fills the output buffers of an audio device (or of an offline render) from
// a battle: reads the cycles the sound presents (TCycleCursor) and hands them
// to the sound chain (TSoundChain), then puts the chain's stereo on the
// chosen pair of the device's channels.
//
// On a device's callback thread it works under the device's deadline: it
// allocates nothing, reads the rate and the pause before the battle's lock
// (the two locks must never be held together), and takes the battle's lock
// once per block of at most TSoundChain::BlockFrames frames, only to copy the
// values out; the sound is made after the lock is let go. While cycles are
// stepped by hand or the battle is paused, the battle is not touched at all
// and the sound fades out.
//
// The settings are written on the window's thread and read once per buffer,
// each whole in an atomic value.
class TAudioBufferFiller {
public:
    TAudioBufferFiller() { mChain.Reset(mSampleRate.load()); }

    void SetVolume(double ParaVolume) { mVolume.store(ParaVolume, std::memory_order_relaxed); }
    double Volume() const { return mVolume.load(std::memory_order_relaxed); }
    // Stereo width, 0 (mono) to 1 (full).
    void SetPanorama(double ParaWidth) { mPanorama.store(ParaWidth, std::memory_order_relaxed); }
    double Panorama() const { return mPanorama.load(std::memory_order_relaxed); }
    // "Frequency", 1 to 1000: the base pitch (BasePitchHz).
    void SetFrequency(int ParaFrequency) {
        mFrequency.store(ParaFrequency, std::memory_order_relaxed);
    }
    int Frequency() const { return mFrequency.load(std::memory_order_relaxed); }
    // "Max Sounds": voices heard at once; 0 for every warrior.
    void SetMaxSounds(int ParaMaxSounds) {
        mMaxSounds.store(std::max(0, ParaMaxSounds), std::memory_order_relaxed);
    }
    int MaxSounds() const { return mMaxSounds.load(std::memory_order_relaxed); }
    // The pair of device channels that carries the sound: 0 for channels 1
    // and 2, 1 for 3 and 4, and so on. A change fades out on the old pair
    // and in on the new one.
    void SetChannelPair(int ParaPair) {
        mChannelPair.store(std::max(0, ParaPair), std::memory_order_relaxed);
    }
    int ChannelPair() const { return mChannelPair.load(std::memory_order_relaxed); }

    void SetSampleRate(double ParaSampleRate) {
        mSampleRate.store(ParaSampleRate, std::memory_order_relaxed);
        Restart();
    }
    double SampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }

    // The next buffer starts the sound afresh: from silence, fading in, the
    // battle read anew and the volume taken as set. For a stream that starts.
    void Restart() { mRestart.store(true, std::memory_order_release); }
    // False fades the sound out and keeps it silent (before a stream stops);
    // true lets it sound again.
    void SetSoundWanted(bool ParaWanted) {
        mSoundWanted.store(ParaWanted, std::memory_order_release);
    }
    // After the last buffer: faded out and silent.
    bool Silent() const { return mSilent.load(std::memory_order_acquire); }

    // ParaOutput holds ParaFrames frames of ParaChannels interleaved samples.
    // Two or more channels: the left and right of the sound go to the chosen
    // pair (the first pair when the device has fewer), the others are
    // silent; one channel gets both sides at half each. ParaTap, when given,
    // receives the stereo sound as played (for "Record to file").
    template <typename TSample>
    void FillInterleaved(TAudioCycleSource* ParaSource, TSample* ParaOutput, std::size_t ParaFrames,
                         std::size_t ParaChannels, TAudioRecorder* ParaTap = nullptr);

    // The sound's parts, for tests.
    const TSoundChain& Chain() const { return mChain; }
    const TCycleCursor& Cursor() const { return mCursor; }

private:
    // Reads the cycles of one block; true when the sound should be on.
    bool ReadCycles(TAudioCycleSource* ParaSource, bool ParaBattleMoves, double ParaCyclesPerSecond,
                    std::size_t ParaFrames);

    std::atomic<double> mVolume{1.0};
    std::atomic<double> mPanorama{0.5};
    std::atomic<int> mFrequency{1};
    std::atomic<int> mMaxSounds{0};
    std::atomic<int> mChannelPair{0};
    std::atomic<double> mSampleRate{44100.0};
    std::atomic<bool> mRestart{true};
    std::atomic<bool> mSoundWanted{true};
    std::atomic<bool> mSilent{true};

    // Only the thread that fills buffers touches these.
    TCycleCursor mCursor;
    TCycleEvents mEvents;
    TSoundChain mChain;
    std::size_t mWarriors = 0;
    int mPlayingPair = 0;
    std::array<double, 2 * TSoundChain::BlockFrames> mStereo{};
    std::array<float, 2 * TSoundChain::BlockFrames> mTapped{};
};

inline bool TAudioBufferFiller::ReadCycles(TAudioCycleSource* ParaSource, bool ParaBattleMoves,
                                           double ParaCyclesPerSecond, std::size_t ParaFrames) {
    mEvents.Clear();
    if (!ParaBattleMoves) {
        return false;
    }
    ParaSource->Lock();
    const TAudioBattleView view = ParaSource->View();
    mCursor.BeginBlock(view, ParaCyclesPerSecond, mChain.SampleRate());
    const std::size_t warriors =
        std::min(static_cast<std::size_t>(std::max(view.mWarriors, 0)), TCycleEvents::MaxWarriors);
    for (std::size_t frame = 0; frame < ParaFrames; ++frame) {
        std::int32_t cycle = 0;
        if (mCursor.NextSample(cycle) && mEvents.Add(frame)) {
            double* values = mEvents.Values(mEvents.Count() - 1);
            for (std::size_t warrior = 0; warrior < warriors; ++warrior) {
                values[warrior] = ParaSource->CycleValue(static_cast<std::int32_t>(warrior), cycle);
            }
        }
    }
    ParaSource->UnLock();
    mWarriors = warriors;
    return mCursor.Sounding();
}

template <typename TSample>
void TAudioBufferFiller::FillInterleaved(TAudioCycleSource* ParaSource, TSample* ParaOutput,
                                         std::size_t ParaFrames, std::size_t ParaChannels,
                                         TAudioRecorder* ParaTap) {
    if (mRestart.exchange(false, std::memory_order_acq_rel)) {
        mChain.Reset(SampleRate());
        mCursor.Reset();
        mWarriors = 0;
        mPlayingPair = ChannelPair();
    }
    TSoundSettings settings;
    settings.mVolume = Volume();
    settings.mPanorama = Panorama();
    settings.mFrequency = Frequency();
    settings.mMaxSounds = static_cast<std::size_t>(MaxSounds());
    const int wantedPair = ChannelPair();
    // Read before the battle's lock, which must never be held with the rate's.
    const double cyclesPerSecond = ParaSource == nullptr ? 0.0 : ParaSource->CyclesPerSecond();
    const bool battleMoves = ParaSource != nullptr && std::isfinite(cyclesPerSecond) &&
                             cyclesPerSecond > 0.0 && !ParaSource->Paused();
    if (!battleMoves && ParaSource == nullptr) {
        mWarriors = 0; // nothing to hold on to: the voices rest
    }
    const bool wanted = mSoundWanted.load(std::memory_order_acquire);

    for (std::size_t done = 0; done < ParaFrames;) {
        const std::size_t frames = std::min(ParaFrames - done, TSoundChain::BlockFrames);
        const bool sounding = ReadCycles(ParaSource, battleMoves, cyclesPerSecond, frames);
        if (mPlayingPair != wantedPair && mChain.Silent()) {
            mPlayingPair = wantedPair;
        }
        const bool on = wanted && sounding && mPlayingPair == wantedPair;
        mChain.Render(mEvents, mWarriors, on, settings, mStereo.data(), frames);

        const std::size_t pairs = ParaChannels / 2;
        const std::size_t pair = static_cast<std::size_t>(mPlayingPair) < pairs
                                     ? static_cast<std::size_t>(mPlayingPair)
                                     : 0;
        TSample* out = ParaOutput + done * ParaChannels;
        std::fill(out, out + frames * ParaChannels, TSample(0));
        for (std::size_t frame = 0; frame < frames; ++frame) {
            const double left = DigitalClip(mStereo[2 * frame]);
            const double right = DigitalClip(mStereo[2 * frame + 1]);
            TSample* at = out + frame * ParaChannels;
            if (ParaChannels >= 2) {
                at[2 * pair] = static_cast<TSample>(left);
                at[2 * pair + 1] = static_cast<TSample>(right);
            } else if (ParaChannels == 1) {
                at[0] = static_cast<TSample>(0.5 * (left + right));
            }
            mTapped[2 * frame] = static_cast<float>(left);
            mTapped[2 * frame + 1] = static_cast<float>(right);
        }
        if (ParaTap != nullptr) {
            ParaTap->Push(mTapped.data(), frames);
        }
        done += frames;
    }
    mSilent.store(mChain.Silent(), std::memory_order_release);
}
