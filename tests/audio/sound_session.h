#pragma once

// Plays a battle's values through the buffer filler as the audio device
// would, block by block, while a script starts, pauses, continues, switches
// off and on, and stops the sound; records everything the device put out
// (silence while it was stopped) and where each event fell.

#include "audio/battle_sound_render.h"
#include "audio/unit_TAudioBufferFiller_version_001.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace sound_session {

enum TEventKind { ek_start, ek_pause, ek_continue, ek_disable, ek_enable, ek_stop };

inline const char* EventName(TEventKind ParaKind) {
    constexpr std::array<const char*, 6> names = {"start",   "pause",  "continue",
                                                  "disable", "enable", "stop"};
    return names[static_cast<std::size_t>(ParaKind)];
}

// Events that start the sound; the others end it.
inline bool StartsSound(TEventKind ParaKind) {
    return ParaKind == ek_start || ParaKind == ek_continue || ParaKind == ek_enable;
}

struct TScriptStep {
    double mSeconds;
    TEventKind mKind;
};

struct TEventAt {
    TEventKind mKind;
    std::size_t mFrame;
};

struct TSession {
    std::vector<float> mSound; // interleaved stereo
    std::vector<TEventAt> mEvents;
    double mSampleRate = 44100.0;
};

// The usual script: start, pause, continue, audio off and on, stop.
inline std::vector<TScriptStep> EveryEvent() {
    return {{0.0, ek_start},   {1.0, ek_pause},  {1.4, ek_continue},
            {2.0, ek_disable}, {2.3, ek_enable}, {3.0, ek_stop}};
}

// Cycles up to 30 ms late (the margin covers that), and once every two
// seconds a cycle 120 ms late, which the cursor must wait for.
inline double JitteryLateness(std::int32_t ParaCycle, double ParaCyclesPerSecond) {
    const auto everyTwoSeconds = static_cast<std::int32_t>(2.0 * ParaCyclesPerSecond);
    if (everyTwoSeconds > 0 && ParaCycle % everyTwoSeconds == everyTwoSeconds / 4) {
        return 0.12;
    }
    const double noise = std::sin(ParaCycle * 12.9898) * 43758.5453;
    return 0.03 * (noise - std::floor(noise));
}

// Plays ParaSignals at ParaCyclesPerSecond through ParaFiller following
// ParaScript; the battle runs from the first event on, whether or not the
// device plays it, and its clock stands while it is paused.
inline TSession Play(TAudioBufferFiller& ParaFiller, const TRoundSignals& ParaSignals,
                     double ParaCyclesPerSecond, const std::vector<TScriptStep>& ParaScript,
                     TRoundSignalSource::TLateness ParaLateness = {}) {
    TSession session;
    session.mSampleRate = ParaFiller.SampleRate();
    TRoundSignalSource source(ParaSignals, ParaCyclesPerSecond, std::move(ParaLateness));
    constexpr std::size_t Frames = TSoundChain::BlockFrames;
    std::array<float, 2 * Frames> block{};
    const double blockSeconds = static_cast<double>(Frames) / session.mSampleRate;
    const double end = ParaScript.back().mSeconds + 0.3;
    bool playing = false;
    bool fading = false;
    std::size_t next = 0;
    for (double seconds = 0.0; seconds < end; seconds += blockSeconds) {
        for (; next < ParaScript.size() && ParaScript[next].mSeconds <= seconds; ++next) {
            const TEventKind kind = ParaScript[next].mKind;
            session.mEvents.push_back({kind, session.mSound.size() / 2});
            if (kind == ek_start || kind == ek_enable) {
                ParaFiller.SetSoundWanted(true);
                ParaFiller.Restart();
                playing = true;
                fading = false;
            } else if (kind == ek_pause || kind == ek_continue) {
                source.SetPaused(kind == ek_pause);
            } else {
                // Audio off and Stop let the sound fade, then stop the device.
                ParaFiller.SetSoundWanted(false);
                fading = true;
            }
        }
        source.Advance(blockSeconds);
        if (playing) {
            ParaFiller.FillInterleaved(&source, block.data(), Frames, 2);
            if (fading && ParaFiller.Silent()) {
                playing = false;
            }
        } else {
            block.fill(0.0F);
        }
        session.mSound.insert(session.mSound.end(), block.begin(), block.end());
    }
    return session;
}

} // namespace sound_session
