// The sound of real battles through the whole chain, as the audio device
// plays it: imp against imp, dwarf against imp and the four shipped warriors
// together, at 25 and 1000 cycles per second, started, paused, continued,
// switched off and on and stopped, while the cycles arrive with jitter.
#include "audio/unit_TAudioBufferFiller_version_001.h"

#include "tests/audio/sound_battles.h"
#include "tests/audio/sound_figures.h"
#include "tests/audio/sound_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sound_figures;
using namespace sound_session;

struct TBattleCase {
    const char* mName;
    std::vector<std::string> mWarriors;
    double mCyclesPerSecond;
};

const std::vector<TBattleCase>& BattleCases() {
    static const std::vector<TBattleCase> cases = {
        {"imp-imp at 25", {"imp.red", "imp.red"}, 25.0},
        {"imp-imp at 1000", {"imp.red", "imp.red"}, 1000.0},
        {"dwarf-imp at 25", {"dwarf.red", "imp.red"}, 25.0},
        {"dwarf-imp at 1000", {"dwarf.red", "imp.red"}, 1000.0},
        {"four at 25", {"dwarf.red", "imp.red", "paper.red", "scanner.red"}, 25.0},
        {"four at 1000", {"dwarf.red", "imp.red", "paper.red", "scanner.red"}, 1000.0},
    };
    return cases;
}

TSession PlayBattle(const TBattleCase& ParaCase, TRoundSignals& ParaSignals) {
    const double cyclesPerSecond = ParaCase.mCyclesPerSecond;
    ParaSignals = sound_battles::RoundOf(
        ParaCase.mWarriors, static_cast<std::int32_t>(std::ceil(4.0 * cyclesPerSecond)));
    auto filler = std::make_unique<TAudioBufferFiller>();
    return Play(*filler, ParaSignals, cyclesPerSecond, EveryEvent(),
                [cyclesPerSecond](std::int32_t ParaCycle) {
                    return JitteryLateness(ParaCycle, cyclesPerSecond);
                });
}

// Where the sound runs: from the first sound after each start to the next end.
std::vector<TSpan> RunningSpans(const TSession& ParaSession) {
    std::vector<TSpan> spans;
    for (std::size_t index = 0; index + 1 < ParaSession.mEvents.size(); ++index) {
        if (StartsSound(ParaSession.mEvents[index].mKind)) {
            spans.push_back({FirstSound(ParaSession.mSound, ParaSession.mEvents[index].mFrame),
                             ParaSession.mEvents[index + 1].mFrame});
        }
    }
    return spans;
}

TEST(BattleSound, EveryBattleIsContinuousClickFreeCentredAndEvenlyLoud) {
    std::vector<double> loudness;
    for (const TBattleCase& battle : BattleCases()) {
        SCOPED_TRACE(battle.mName);
        TRoundSignals signals;
        const TSession session = PlayBattle(battle, signals);
        const TStereo& sound = session.mSound;
        const auto twentyMs = static_cast<std::size_t>(0.02 * session.mSampleRate);
        const auto halfSecond = static_cast<std::size_t>(0.5 * session.mSampleRate);

        // Every start of sound and every end is a ramp: small steps within
        // 20 ms of the event and of where the sound begins or falls silent.
        for (const TEventAt& event : session.mEvents) {
            SCOPED_TRACE(EventName(event.mKind));
            const std::size_t edge = StartsSound(event.mKind)
                                         ? FirstSound(sound, event.mFrame)
                                         : EndOfSound(sound, event.mFrame, twentyMs);
            ASSERT_LT(edge, event.mFrame + halfSecond) << "the sound took too long to change";
            EXPECT_LE(LargestStep(sound, {edge - std::min(edge, twentyMs), edge + twentyMs}), 0.02);
            if (StartsSound(event.mKind)) {
                EXPECT_LE(LargestStep(sound, {event.mFrame - std::min(event.mFrame, twentyMs),
                                              event.mFrame + twentyMs}),
                          0.02);
            }
        }

        // No dropouts while the battle runs, although its cycles come late.
        double power = 0.0;
        std::size_t frames = 0;
        for (const TSpan& span : RunningSpans(session)) {
            EXPECT_LT(LongestSilence(sound, span), 8U) << "from frame " << span.mFrom;
            power += 0.5 * (Power(sound, 0, span) + Power(sound, 1, span)) *
                     static_cast<double>(span.mTo - span.mFrom);
            frames += span.mTo - span.mFrom;
        }
        ASSERT_GT(frames, 0U);
        loudness.push_back(Decibels(power / static_cast<double>(frames)));

        EXPECT_LT(std::fabs(Mean(sound, 0, Whole(sound))), 0.01);
        EXPECT_LT(std::fabs(Mean(sound, 1, Whole(sound))), 0.01);
        const std::vector<double> spectrum = PowerSpectrum(sound, Whole(sound));
        EXPECT_GE(BandShare(spectrum, session.mSampleRate, 50.0, 5000.0), 0.5);
        EXPECT_EQ(FullScaleSamples(sound), 0U);
        // Tones, not ticks: a few steady lines in the spectrum, not a flat one.
        EXPECT_LT(SpectralFlatness(spectrum, session.mSampleRate, 50.0, 5000.0), 0.01);
    }
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LE(*loudest - *quietest, 3.0)
        << "quietest " << *quietest << " dBFS, loudest " << *loudest << " dBFS";
}

} // namespace
