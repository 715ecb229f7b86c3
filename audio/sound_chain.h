#pragma once

#include "audio/dc_blocker.h"
#include "audio/level_control.h"
#include "audio/sound_ramp.h"
#include "audio/stereo_placement.h"
#include "audio/warrior_voice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What the listener sets: the window's "Frequency", "Max Sounds", "Panorama"
// and volume, or the options of an offline render.
struct TSoundSettings {
    int mFrequency = 1;         // base pitch, 1 to 1000 (BasePitchHz)
    std::size_t mMaxSounds = 0; // voices heard at once; 0 for every warrior
    double mPanorama = 0.5;     // stereo width, 0 (mono) to 1 (full)
    double mVolume = 1.0;       // output gain, 0 to 1
};

// The cycles one block of samples presents: for each, the frame it starts at
// and every warrior's value.
class TCycleEvents {
public:
    static constexpr std::size_t MaxWarriors = 64;
    static constexpr std::size_t MaxEvents = 256;

    TCycleEvents() : mFrames(MaxEvents), mValues(MaxEvents * MaxWarriors) {}

    void Clear() { mCount = 0; }
    std::size_t Count() const { return mCount; }
    // Room for one more cycle starting at ParaFrame; its values are filled in
    // through Values. False when full.
    bool Add(std::size_t ParaFrame) {
        if (mCount == MaxEvents) {
            return false;
        }
        mFrames[mCount++] = ParaFrame;
        return true;
    }
    std::size_t Frame(std::size_t ParaEvent) const { return mFrames[ParaEvent]; }
    double* Values(std::size_t ParaEvent) { return &mValues[ParaEvent * MaxWarriors]; }
    const double* Values(std::size_t ParaEvent) const { return &mValues[ParaEvent * MaxWarriors]; }

private:
    std::size_t mCount = 0;
    std::vector<std::size_t> mFrames;
    std::vector<double> mValues;
};

// The sound of a battle from the warriors' per-cycle values to the stereo
// samples that are played or written:
//
//   per-warrior voices -> Max Sounds -> stereo placement -> mix -> DC blocker
//   -> level control -> ramp -> volume
//
// One object, used alike by the audio device's callback and by an offline
// render, so that both give the same sound. It allocates nothing while
// rendering. Warriors beyond MaxWarriors are not heard.
class TSoundChain {
public:
    static constexpr std::size_t MaxVoices = TCycleEvents::MaxWarriors;
    static constexpr std::size_t BlockFrames = TCycleEvents::MaxEvents;
    // How often Max Sounds looks again at which voices are most active.
    static constexpr double SelectSeconds = 0.05;
    // How fast the placement and the mix's share follow a change.
    static constexpr double PlacementSeconds = 0.02;
    static constexpr double VolumeGlideSeconds = 0.005;

    explicit TSoundChain(double ParaSampleRate = 44100.0) { Reset(ParaSampleRate); }

    // Silent, every voice at rest, the ramp closed; the next volume is taken
    // as it is rather than glided to.
    void Reset(double ParaSampleRate);
    double SampleRate() const { return mSampleRate; }

    // Renders ParaFrames (at most BlockFrames) frames of interleaved stereo
    // into ParaStereo. ParaWarriors voices take part (0 while no battle
    // runs: every voice rests); ParaEvents gives them their cycles.
    // ParaSoundOn opens the ramp, false closes it.
    void Render(const TCycleEvents& ParaEvents, std::size_t ParaWarriors, bool ParaSoundOn,
                const TSoundSettings& ParaSettings, double* ParaStereo, std::size_t ParaFrames);

    // The ramp is closed and the output silent.
    bool Silent() const { return mRamp.Silent(); }
    const TWarriorVoice& Voice(std::size_t ParaSlot) const { return mVoices[ParaSlot]; }
    const TLevelControl& LevelControl() const { return mLevel; }

private:
    void TakePart(std::size_t ParaWarriors);
    void Select(std::size_t ParaMaxSounds);

    double mSampleRate = 44100.0;
    std::array<TWarriorVoice, MaxVoices> mVoices;
    std::array<TStereoGains, MaxVoices> mGains;
    // Voices that may still sound: those taking part and those fading out.
    std::size_t mRendered = 0;
    std::size_t mWarriors = 0;
    double mSamplesSinceSelect = 0.0;
    double mHeardShare = 1.0; // the mix's gain for the voices heard
    double mHeardShareTarget = 1.0;
    TDcBlocker mDcLeft;
    TDcBlocker mDcRight;
    TLevelControl mLevel;
    TSoundRamp mRamp;
    double mVolume = 1.0;
    bool mVolumeSnaps = true;
    double mPlacementRate = 0.0;
    double mVolumeStep = 1.0;
};
