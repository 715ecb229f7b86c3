#pragma once

// The sound of a battle without the windows: one round run on the simulator,
// then played through the same buffer filler and sound chain as the audio
// device's callback, as if a worker finished its cycles at the given rate,
// and written to a WAV file (44.1 kHz, stereo, 16-bit). So a warrior author
// can listen to a battle, or put it on a web page, exactly as the window
// would play it.

#include "audio/audio_cycle_source.h"
#include "audio/unit_TAudioBufferFiller_version_001.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The options of a render, in the units of the window's controls.
struct TBattleSoundOptions {
    static constexpr int SampleRate = 44100;

    double mCyclesPerSecond = 25.0; // the speed the battle is heard at
    int mFrequency = 1;             // "Frequency", 1 to 1000 (the base pitch)
    int mMaxSounds = 0;             // "Max Sounds", 1 to 100; 0 for every warrior
    int mPanorama = 50;             // "Panorama", 0 (mono) to 100 (full width)
    // Seconds of battle to render at most; 0 renders the whole round.
    double mMaxSeconds = 0.0;
    // Where warrior k starts (reduced into the core); warriors beyond the list
    // start at random, clear of the others.
    std::vector<std::int32_t> mPositions;
    // Warrior k's PIN, when it has one: warriors with the same PIN share
    // their P-space.
    std::vector<std::optional<std::int32_t>> mPins;
};

// What a render did.
struct TBattleSoundResult {
    std::int32_t mCycles = 0; // cycles of the round that were heard
    std::int64_t mFrames = 0; // frames written
    double mSeconds = 0.0;    // their length
};

// The per-cycle values of one round: mValues[warrior][cycle].
struct TRoundSignals {
    std::vector<std::vector<double>> mValues;
    std::int32_t Cycles() const {
        return mValues.empty() ? 0 : static_cast<std::int32_t>(mValues.front().size());
    }
};

// Runs the first round of one battle of all ParaWarriors on the simulator
// (every throttle off, the reports on) and keeps its per-cycle values, at
// most ParaMaxCycles of them (0: the whole round). False, with the reason,
// when the simulator refuses the battle.
bool RunRoundForSound(const TsimulatorSettings& ParaSettings,
                      const std::vector<TRedcodeWarrior>& ParaWarriors,
                      const TBattleSoundOptions& ParaOptions, std::int32_t ParaMaxCycles,
                      TRoundSignals& ParaSignals, std::string& ParaError);

// A finished round as a running battle: its cycles are released as a worker
// metered at the given rate would finish them, each one ParaLateness(cycle)
// seconds late (none by default; the tests make cycles late on purpose).
// The battle's clock stands while it is paused. Once the last cycle has had
// its time to sound, no battle runs any more.
class TRoundSignalSource : public TAudioCycleSource {
public:
    using TLateness = std::function<double(std::int32_t)>;

    TRoundSignalSource(const TRoundSignals& ParaSignals, double ParaCyclesPerSecond,
                       TLateness ParaLateness = {});

    // Moves the battle's clock on by ParaSeconds, unless it is paused.
    void Advance(double ParaSeconds);
    void SetPaused(bool ParaPaused) { mPaused = ParaPaused; }
    // A battle that starts again from its first cycle (the clock back to 0).
    void Restart();
    // Every cycle has been released and heard.
    bool Over() const;

    double CyclesPerSecond() override { return mCyclesPerSecond; }
    bool Paused() override { return mPaused; }
    void Lock() override {}
    void UnLock() override {}
    TAudioBattleView View() override;
    double CycleValue(std::int32_t ParaWarrior, std::int32_t ParaCycle) override;

private:
    std::int32_t CyclesReady() const;

    const TRoundSignals& mSignals;
    double mCyclesPerSecond;
    TLateness mLateness;
    double mClock = 0.0;
    bool mPaused = false;
    std::uint64_t mRound = 1;
};

// Plays ParaSource through ParaFiller in blocks, as a device would ask for
// them, until the source is over and the sound has faded out, handing each
// block of interleaved stereo to ParaSink. The filler's settings are the
// caller's. Returns the frames produced.
std::int64_t RenderSoundBlocks(TAudioBufferFiller& ParaFiller, TRoundSignalSource& ParaSource,
                               const std::function<bool(const float*, std::size_t)>& ParaSink);

// The whole render: one round of ParaWarriors under ParaSettings, heard as
// ParaOptions say, written to ParaPath. False, with the reason, for options
// out of range, a battle the simulator refuses, or a file that cannot be
// written.
bool RenderBattleSound(const TsimulatorSettings& ParaSettings,
                       const std::vector<TRedcodeWarrior>& ParaWarriors,
                       const TBattleSoundOptions& ParaOptions, const std::string& ParaPath,
                       TBattleSoundResult& ParaResult, std::string& ParaError);
