// The controls that shape the whole chain: Panorama, Max Sounds and Frequency,
// heard through the buffer filler as a device plays a battle.
#include "audio/battle_sound_render.h"
#include "audio/unit_TAudioBufferFiller_version_001.h"

#include "tests/audio/sound_battles.h"
#include "tests/audio/sound_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace sound_figures;

// Plays ParaSignals from start to end through a filler set up by ParaSetUp;
// ParaEachBlock is told after every block.
TStereo Render(const TRoundSignals& ParaSignals, double ParaCyclesPerSecond,
               const std::function<void(TAudioBufferFiller&)>& ParaSetUp,
               const std::function<void(const TAudioBufferFiller&)>& ParaEachBlock = {}) {
    auto filler = std::make_unique<TAudioBufferFiller>();
    ParaSetUp(*filler);
    TRoundSignalSource source(ParaSignals, ParaCyclesPerSecond);
    TStereo sound;
    RenderSoundBlocks(*filler, source, [&](const float* ParaBlock, std::size_t ParaFrames) {
        sound.insert(sound.end(), ParaBlock, ParaBlock + 2 * ParaFrames);
        if (ParaEachBlock) {
            ParaEachBlock(*filler);
        }
        return true;
    });
    return sound;
}

// The middle of the sound, clear of its start and end.
TSpan Middle(const TStereo& ParaSound) {
    return {Frames(ParaSound) / 4, 3 * Frames(ParaSound) / 4};
}

// With the second warrior silent, the first alone stands where Panorama puts
// it: hard left at full width (the right side at least 20 dB down), in the
// middle in mono.
TEST(SoundChain, PanoramaSetsHowFarApartTheWarriorsStand) {
    TRoundSignals signals = sound_battles::RoundOf({"imp.red", "dwarf.red"}, 50);
    std::fill(signals.mValues[1].begin(), signals.mValues[1].end(), 0.0);
    struct TCase {
        double mPanorama;
        double mLowest; // left over right, dB
        double mHighest;
    };
    const TCase cases[] = {{1.0, 20.0, 1e9}, {0.5, 3.0, 20.0}, {0.0, -0.01, 0.01}};
    for (const TCase& width : cases) {
        const TStereo sound = Render(signals, 25.0, [&](TAudioBufferFiller& ParaFiller) {
            ParaFiller.SetPanorama(width.mPanorama);
        });
        const double leftOverRight = LeftOverRightDb(sound, Middle(sound));
        EXPECT_GE(leftOverRight, width.mLowest) << width.mPanorama;
        EXPECT_LE(leftOverRight, width.mHighest) << width.mPanorama;
    }
}

// Max Sounds: never more voices heard than that, and the mix as loud with
// one voice as with four (it does not lose 12 dB to four warriors sharing it).
TEST(SoundChain, MaxSoundsLimitsTheVoicesHeardButNotTheLoudness) {
    const TRoundSignals signals =
        sound_battles::RoundOf({"dwarf.red", "imp.red", "paper.red", "scanner.red"}, 100);
    std::vector<double> loudness;
    for (std::size_t maxSounds = 1; maxSounds <= 4; ++maxSounds) {
        std::size_t mostHeard = 0;
        const TStereo sound = Render(
            signals, 25.0,
            [&](TAudioBufferFiller& ParaFiller) {
                ParaFiller.SetMaxSounds(static_cast<int>(maxSounds));
            },
            [&](const TAudioBufferFiller& ParaFiller) {
                std::size_t heard = 0;
                for (std::size_t slot = 0; slot < 4; ++slot) {
                    heard += ParaFiller.Chain().Voice(slot).Heard() ? 1 : 0;
                }
                mostHeard = std::max(mostHeard, heard);
            });
        EXPECT_EQ(mostHeard, maxSounds);
        loudness.push_back(RmsDb(sound, Middle(sound)));
    }
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LE(*loudest - *quietest, 3.0);
}

// "Frequency" moves the whole sound: 250 steps more are an octave higher.
TEST(SoundChain, FrequencyIsTheBasePitch) {
    TRoundSignals signals = sound_battles::RoundOf({"imp.red", "imp.red"}, 50);
    signals.mValues.pop_back(); // the imp alone, one steady note
    std::vector<double> strongest;
    for (const int frequency : {1, 251, 501}) {
        const TStereo sound = Render(signals, 25.0, [&](TAudioBufferFiller& ParaFiller) {
            ParaFiller.SetFrequency(frequency);
        });
        strongest.push_back(StrongestHz(sound, Middle(sound), 44100.0, 20.0));
    }
    const double bin = BinHz(44100.0);
    EXPECT_NEAR(strongest[0], 110.0 * std::exp2(NoteOfValue(-0.7778) / 12.0), bin);
    EXPECT_NEAR(strongest[1], 2.0 * strongest[0], 2.0 * bin);
    EXPECT_NEAR(strongest[2], 4.0 * strongest[0], 4.0 * bin);
}

} // namespace
