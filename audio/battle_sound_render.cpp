/*
 * Renders one battle round as a stereo wave file, in two phases. RunRoundForSound first runs the
 * round to its end in a TSimulator with every throttle switched off, then copies each warrior's
 * per-cycle audio values. TRoundSignalSource replays those values against a clock that
 * RenderSoundBlocks advances one block at a time, so the TAudioBufferFiller hears them as a battle
 * running at the chosen speed. RenderBattleSound ties the two together, writes each block to a
 * TWaveFileWriter, and deletes the file when writing fails.
 */
#include "audio/battle_sound_render.h"

#include "audio/cycle_cursor.h"
#include "audio/wave_file_writer.h"
#include "authoring/redcode_warrior_packing.h"
#include "core/blocking_file.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

// After the last cycle: how long the sound may take to fade out.
constexpr double TailSeconds = 0.25;

std::string CheckOptions(const TBattleSoundOptions& ParaOptions) {
    // isfinite also rejects NaN, which would slip past the comparison alone.
    if (!std::isfinite(ParaOptions.mCyclesPerSecond) || ParaOptions.mCyclesPerSecond <= 0.0) {
        return "the speed must be a positive number of cycles per second";
    }
    if (ParaOptions.mFrequency < 1 || ParaOptions.mFrequency > 1000) {
        return "the frequency must be 1 to 1000";
    }
    if (ParaOptions.mMaxSounds < 0 || ParaOptions.mMaxSounds > 100) {
        return "max sounds must be 1 to 100 (or 0 for every warrior)";
    }
    if (ParaOptions.mPanorama < 0 || ParaOptions.mPanorama > 100) {
        return "the panorama must be 0 to 100";
    }
    if (!std::isfinite(ParaOptions.mMaxSeconds) || ParaOptions.mMaxSeconds < 0.0) {
        return "the length must be 0 or more seconds";
    }
    return {};
}

// The cycles a render needs at most: those heard within the length asked for.
std::int32_t CyclesHeard(const TBattleSoundOptions& ParaOptions, std::int32_t ParaMaxCycles) {
    // A length of 0 means the whole round, up to the settings' cycle limit.
    if (ParaOptions.mMaxSeconds <= 0.0) {
        return ParaMaxCycles;
    }
    // For example, 2 seconds at 1000 cycles per second needs 2000 cycles. The clamp keeps at least
    // one cycle and no more than the settings allow, and keeps a huge product in int32 range
    // before the cast.
    const double cycles = std::ceil(ParaOptions.mMaxSeconds * ParaOptions.mCyclesPerSecond);
    return static_cast<std::int32_t>(std::clamp(cycles, 1.0, static_cast<double>(ParaMaxCycles)));
}

} // namespace

bool RunRoundForSound(const TsimulatorSettings& ParaSettings,
                      const std::vector<TRedcodeWarrior>& ParaWarriors,
                      const TBattleSoundOptions& ParaOptions, std::int32_t ParaMaxCycles,
                      TRoundSignals& ParaSignals, std::string& ParaError) {
    TsimulatorSettings settings = ParaSettings;
    settings.SetMaxRounds(1);
    settings.SetBattleType(sbt_multi);
    // The cycle limit is only ever lowered: a ParaMaxCycles of 0, or one above the settings' own
    // limit, keeps that limit.
    if (ParaMaxCycles > 0 && ParaMaxCycles < settings.MaxCycles()) {
        settings.SetMaxCycles(ParaMaxCycles);
    }
    const auto warriorCount = static_cast<std::int32_t>(ParaWarriors.size());
    std::string faults;
    if (!settings.IsValid(&faults)) {
        ParaError = "The settings cannot run a battle: " + faults;
        return false;
    }

    TSimulator simulator(settings);
    TSimulatorCoreVisualizer visualizer;
    visualizer.SetCoreSize(settings.CoreSize());
    // The visualizer is sized for at least one warrior, even when the list is empty.
    visualizer.SetWarriorCount(std::max(warriorCount, 1));
    visualizer.Reset();
    simulator.SetCoreVisualizer(&visualizer);
    for (TSpeedThrottle* throttle :
         {&simulator.ActionThrottle(), &simulator.WarriorThrottle(), &simulator.ProcessThrottle(),
          &simulator.CycleThrottle(), &simulator.RoundThrottle()}) {
        throttle->SetEnabled(false);
    }
    simulator.SetReporting(true);
    for (std::size_t index = 0; index < ParaWarriors.size(); ++index) {
        TSimulatorWarrior& fighter = *simulator.Battle().AddWarrior(settings);
        PackRedcodeWarrior(ParaWarriors[index], fighter, settings.CoreSize());
        // Pins are matched to warriors by position; warriors past the end of the pin list get no
        // pin set here.
        if (index < ParaOptions.mPins.size()) {
            fighter.SetPSpacePin(ParaOptions.mPins[index]);
        }
    }
    simulator.SetFirstRoundPositions(ParaOptions.mPositions);
    simulator.Start();
    // Blocks until the round has finished, so the signals read below are complete.
    simulator.WaitForDone();
    const std::string refusal = simulator.RefusalReason();
    if (!refusal.empty()) {
        ParaError = refusal;
        return false;
    }

    const auto cycles = static_cast<std::size_t>(simulator.SeriesStatistics().mCycles);
    ParaSignals.mValues.clear();
    for (std::int32_t index = 0; index < warriorCount; ++index) {
        const auto& signal = simulator.Battle().GetWarrior(index)->AudioSignal();
        // Each signal is cut to the cycles the round ran, and never read past its own end.
        ParaSignals.mValues.emplace_back(
            signal.begin(),
            signal.begin() + static_cast<std::ptrdiff_t>(std::min(cycles, signal.size())));
    }
    return true;
}

TRoundSignalSource::TRoundSignalSource(const TRoundSignals& ParaSignals, double ParaCyclesPerSecond,
                                       TLateness ParaLateness)
    : mSignals(ParaSignals), mCyclesPerSecond(ParaCyclesPerSecond),
      mLateness(std::move(ParaLateness)) {}

void TRoundSignalSource::Advance(double ParaSeconds) {
    if (!mPaused) {
        mClock += ParaSeconds;
    }
}

void TRoundSignalSource::Restart() {
    mClock = 0.0;
    // A new mRound tells whoever reads View that cycle 0 starts again.
    ++mRound;
}

std::int32_t TRoundSignalSource::CyclesReady() const {
    const std::int32_t cycles = mSignals.Cycles();
    // Cycle k is finished at (k + 1) / rate, plus its lateness; a cycle is
    // ready only when every cycle before it is, as with a real worker.
    const auto onTime = static_cast<std::int32_t>(
        std::min(static_cast<double>(cycles), std::floor(mClock * mCyclesPerSecond)));
    if (!mLateness) {
        return onTime;
    }
    std::int32_t ready = 0;
    // Stops at the first late cycle. At 100 cycles per second and a clock of 0.035, with cycle 1
    // late by 0.02 s, cycle 0 (due 0.01) is ready but cycle 1 (due 0.04) is not, so 1 is returned
    // even though cycle 2 is on time.
    while (ready < onTime && (ready + 1) / mCyclesPerSecond + mLateness(ready) <= mClock) {
        ++ready;
    }
    return ready;
}

bool TRoundSignalSource::Over() const {
    // The last cycle sounds until a margin after it was finished, as the
    // cursor plays it.
    const double end = (mSignals.Cycles() + 1) / mCyclesPerSecond + TCycleCursor::MarginSeconds;
    // For example, 50 cycles at 100 per second end at 0.51 s on the clock, plus the cursor's
    // margin.
    return mClock >= end;
}

TAudioBattleView TRoundSignalSource::View() {
    TAudioBattleView view;
    // Once the round is over, the default view with 0 warriors reads as no battle running.
    if (Over()) {
        return view;
    }
    view.mWarriors = static_cast<std::int32_t>(mSignals.mValues.size());
    view.mCyclesReady = CyclesReady();
    view.mRound = mRound;
    return view;
}

double TRoundSignalSource::CycleValue(std::int32_t ParaWarrior, std::int32_t ParaCycle) {
    // The indexes are not checked, so the caller keeps to the warrior and cycle ranges of the
    // latest View.
    return mSignals
        .mValues[static_cast<std::size_t>(ParaWarrior)][static_cast<std::size_t>(ParaCycle)];
}

std::int64_t RenderSoundBlocks(TAudioBufferFiller& ParaFiller, TRoundSignalSource& ParaSource,
                               const std::function<bool(const float*, std::size_t)>& ParaSink) {
    constexpr std::size_t Frames = TSoundChain::BlockFrames;
    // Interleaved stereo: two floats per frame.
    std::array<float, 2 * Frames> block{};
    const double blockSeconds = static_cast<double>(Frames) / ParaFiller.SampleRate();
    std::int64_t produced = 0;
    double tail = 0.0;
    while (tail < TailSeconds) {
        // The clock moves before the fill, so each block sees the cycles that are ready by its
        // end.
        ParaSource.Advance(blockSeconds);
        ParaFiller.FillInterleaved(&ParaSource, block.data(), Frames, 2);
        // A sink that refuses ends the render, and that block is not counted in the frames
        // returned.
        if (!ParaSink(block.data(), Frames)) {
            break;
        }
        produced += static_cast<std::int64_t>(Frames);
        if (ParaSource.Over()) {
            // Done once faded out, or once the fade has had all its time.
            tail = ParaFiller.Silent() ? TailSeconds : tail + blockSeconds;
        }
    }
    return produced;
}

namespace {

// A sound file cut short (a full disk) is no sound file: it goes. Only a regular
// file: a path that names a device (/dev/full) leaves it where it is.
void RemovePartialFile(const std::string& ParaPath) {
    std::error_code error;
    // symlink_status looks at a link itself rather than its target, so a symlink is left in place;
    // the error_code overloads keep failures from throwing.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(ParaPath, error)))
        std::filesystem::remove(ParaPath, error);
}

} // namespace

bool RenderBattleSound(const TsimulatorSettings& ParaSettings,
                       const std::vector<TRedcodeWarrior>& ParaWarriors,
                       const TBattleSoundOptions& ParaOptions, const std::string& ParaPath,
                       TBattleSoundResult& ParaResult, std::string& ParaError) {
    ParaResult = {};
    ParaError = CheckOptions(ParaOptions);
    // The warrior check runs only when the options passed, so an option error is the one reported.
    if (ParaError.empty() && ParaWarriors.empty()) {
        ParaError = "no warriors to listen to";
    }
    if (!ParaError.empty()) {
        return false;
    }
    TRoundSignals signals;
    // The round runs before the file is opened, so a refused battle leaves no file behind.
    if (!RunRoundForSound(ParaSettings, ParaWarriors, ParaOptions,
                          CyclesHeard(ParaOptions, ParaSettings.MaxCycles()), signals, ParaError)) {
        return false;
    }
    // A path naming a FIFO or socket is refused before anything is opened.
    if (NamesABlockingFile(ParaPath)) {
        ParaError = BlockingFileText(ParaPath);
        return false;
    }
    TWaveFileWriter file;
    if (!file.Open(ParaPath, TBattleSoundOptions::SampleRate, 2, ParaError)) {
        return false;
    }

    auto filler = std::make_unique<TAudioBufferFiller>();
    filler->SetSampleRate(TBattleSoundOptions::SampleRate);
    filler->SetFrequency(ParaOptions.mFrequency);
    filler->SetMaxSounds(ParaOptions.mMaxSounds);
    // The option's 0 to 100 becomes the 0 to 1 panorama the filler takes.
    filler->SetPanorama(ParaOptions.mPanorama / 100.0);
    TRoundSignalSource source(signals, ParaOptions.mCyclesPerSecond);
    bool written = true;
    ParaResult.mFrames =
        RenderSoundBlocks(*filler, source, [&](const float* ParaBlock, std::size_t ParaFrames) {
            written = file.Write(ParaBlock, ParaFrames);
            return written;
        });
    if (!written) {
        ParaError = "cannot write \"" + ParaPath + "\": " + file.Error();
        // The result of Close is dropped, so the write error stays the one reported.
        std::string ignored;
        file.Close(ignored);
        RemovePartialFile(ParaPath);
        return false;
    }
    if (!file.Close(ParaError)) {
        ParaError = "cannot write \"" + ParaPath + "\": " + ParaError;
        RemovePartialFile(ParaPath);
        return false;
    }
    // The cycles recorded can be fewer than the settings' maximum when the length asked for, or
    // the end of the round, cut them short.
    ParaResult.mCycles = signals.Cycles();
    ParaResult.mSeconds = static_cast<double>(ParaResult.mFrames) / TBattleSoundOptions::SampleRate;
    return true;
}
