#include "audio/voice_selector.h"
#include "audio/warrior_voice.h"

#include "tests/audio/sound_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace {

constexpr double SampleRate = 44100.0;

TEST(WarriorVoice, ValuesPickNotesOfTheScaleAndFrequencyTheBasePitch) {
    struct TNoteCase {
        double mValue;
        int mNote;
    };
    // The value as a place in the core, in thousandths, modulo the ten notes.
    const TNoteCase notes[] = {{-1.0, 0},    {-0.999, 0}, {-0.998, 2}, {-0.9982, 0}, {-0.8889, 12},
                               {-0.7778, 2}, {0.0008, 0}, {0.5, 0},    {0.99, 12},   {-0.981, 21},
                               {1.0, 0},     {3.0, 0},    {-7.0, 0}};
    for (const TNoteCase& note : notes) {
        EXPECT_EQ(NoteOfValue(note.mValue), note.mNote) << note.mValue;
    }
    EXPECT_DOUBLE_EQ(BasePitchHz(1), 110.0);
    EXPECT_DOUBLE_EQ(BasePitchHz(251), 220.0);
    EXPECT_DOUBLE_EQ(BasePitchHz(501), 440.0);
    EXPECT_DOUBLE_EQ(BasePitchHz(0), 110.0);
    EXPECT_NEAR(BasePitchHz(5000), BasePitchHz(1000), 1e-9);
}

// Warriors that play the same notes still sound apart.
TEST(WarriorVoice, TheFirstPlacesHaveTimbresAndRegistersOfTheirOwn) {
    std::set<std::vector<double>> harmonics;
    std::set<int> registers;
    for (int slot = 0; slot < 4; ++slot) {
        const TVoiceTimbre& timbre = VoiceTimbreOfSlot(slot);
        harmonics.emplace(timbre.mHarmonics.begin(), timbre.mHarmonics.end());
        registers.insert(timbre.mRegister);
    }
    EXPECT_EQ(harmonics.size(), 4U);
    EXPECT_EQ(registers.size(), 4U);
}

// Renders ParaSeconds of one voice, presenting a cycle every
// ParaSamplesPerCycle samples with the value ParaValue(cycle).
std::vector<float> RenderVoice(TWarriorVoice& ParaVoice, double ParaSeconds,
                               double ParaSamplesPerCycle,
                               const std::function<double(int)>& ParaValue) {
    std::vector<float> stereo;
    int cycle = 0;
    double nextCycle = 0.0;
    for (std::size_t sample = 0; sample < static_cast<std::size_t>(ParaSeconds * SampleRate);
         ++sample) {
        if (static_cast<double>(sample) >= nextCycle) {
            ParaVoice.PresentCycle(ParaValue(cycle++));
            nextCycle += ParaSamplesPerCycle;
        }
        const auto value = static_cast<float>(ParaVoice.Render());
        stereo.push_back(value);
        stereo.push_back(value);
    }
    return stereo;
}

// A warrior that repeats one value holds one note: the base pitch raised by
// the note and the place's register.
TEST(WarriorVoice, AConstantValueIsASteadyNote) {
    for (int slot = 0; slot < 4; ++slot) {
        TWarriorVoice voice;
        voice.Reset(slot, SampleRate);
        voice.SetBasePitch(BasePitchHz(1));
        const std::vector<float> sound =
            RenderVoice(voice, 1.0, 1764.0, [](int) { return -0.7778; }); // the imp's value
        const double expected =
            110.0 * std::exp2((NoteOfValue(-0.7778) + VoiceTimbreOfSlot(slot).mRegister) / 12.0);
        EXPECT_NEAR(voice.PitchHz(), expected, 1e-6) << slot;
        const sound_figures::TSpan settled{sound.size() / 4, sound.size() / 2};
        EXPECT_NEAR(sound_figures::StrongestHz(sound, settled, SampleRate, 20.0), expected,
                    sound_figures::BinHz(SampleRate))
            << slot;
    }
}

// A cycle in which the warrior sounds nothing rests: the tone fades within
// a few release times and comes back with the next sounding cycle.
TEST(WarriorVoice, ASilentCycleRests) {
    TWarriorVoice voice;
    voice.Reset(0, SampleRate);
    const auto cycle = static_cast<double>(SampleRate); // one cycle a second
    const std::vector<float> sound =
        RenderVoice(voice, 3.0, cycle, [](int ParaCycle) { return ParaCycle == 1 ? 0.0 : -0.5; });
    const auto peak = [&](double ParaFrom, double ParaTo) {
        float largest = 0.0F;
        for (auto frame = static_cast<std::size_t>(ParaFrom * SampleRate);
             frame < static_cast<std::size_t>(ParaTo * SampleRate); ++frame) {
            largest = std::max(largest, std::fabs(sound[2 * frame]));
        }
        return largest;
    };
    const float sounding = peak(0.5, 1.0);
    EXPECT_GT(sounding, 0.05F);
    const double released = 1.0 + 5.0 * TWarriorVoice::ReleaseSeconds;
    EXPECT_LT(peak(released, 2.0), 0.01F * sounding);
    EXPECT_GT(peak(2.0 + 5.0 * TWarriorVoice::AttackSeconds, 2.5), 0.9F * sounding);
    // Nothing heard yet, or never heard at all: silent and cheap.
    TWarriorVoice unheard;
    unheard.Reset(1, SampleRate);
    EXPECT_TRUE(unheard.Quiet());
    unheard.SetHeard(false);
    unheard.PresentCycle(0.3);
    EXPECT_EQ(unheard.Render(), 0.0);
    EXPECT_TRUE(unheard.Quiet());
}

// However fast the cycles come, a new note starts at most every NoteSeconds,
// so that a fast battle is tones, not a buzz.
TEST(WarriorVoice, NotesChangeAtMostEveryNoteSeconds) {
    TWarriorVoice voice;
    voice.Reset(0, SampleRate);
    std::size_t changes = 0;
    int note = -1;
    const double seconds = 1.0;
    RenderVoice(voice, seconds, 1.0, [&](int ParaCycle) {
        if (voice.Note() != note) {
            ++changes;
            note = voice.Note();
        }
        return -1.0 + 0.002 * (ParaCycle % 997); // a new note nearly every cycle
    });
    EXPECT_LE(static_cast<double>(changes), seconds / TWarriorVoice::NoteSeconds + 2.0);
    EXPECT_GE(static_cast<double>(changes), 0.5 * seconds / TWarriorVoice::NoteSeconds);
}

// Feeds each voice a pattern for ParaSeconds: 'c' changes every cycle,
// 'r' repeats one value, 's' is silent.
std::vector<TWarriorVoice> VoicesPlaying(const std::string& ParaPatterns, double ParaSeconds) {
    std::vector<TWarriorVoice> voices(ParaPatterns.size());
    for (std::size_t slot = 0; slot < voices.size(); ++slot) {
        voices[slot].Reset(static_cast<int>(slot), SampleRate);
        const char pattern = ParaPatterns[slot];
        RenderVoice(voices[slot], ParaSeconds, 441.0, [pattern](int ParaCycle) {
            return pattern == 'c' ? -1.0 + 0.001 * (ParaCycle % 2) : pattern == 'r' ? 0.4 : 0.0;
        });
    }
    return voices;
}

std::string Heard(const std::vector<TWarriorVoice>& ParaVoices) {
    std::string heard;
    for (const TWarriorVoice& voice : ParaVoices) {
        heard += voice.Heard() ? 'H' : '-';
    }
    return heard;
}

// Max Sounds: the most active voices are heard, changing ones before
// repeating ones before silent ones; 0 hears every voice.
TEST(VoiceSelector, HearsTheMostActive) {
    struct TCase {
        const char* mPatterns;
        std::size_t mMaxSounds;
        const char* mHeard;
    };
    const TCase cases[] = {{"srcs", 1, "--H-"}, {"srcs", 2, "-HH-"}, {"rcrc", 2, "-H-H"},
                           {"srcs", 0, "HHHH"}, {"rs", 5, "HH"},     {"ssss", 2, "HH--"}};
    for (const TCase& selection : cases) {
        std::vector<TWarriorVoice> voices = VoicesPlaying(selection.mPatterns, 1.0);
        const std::size_t heard =
            TVoiceSelector::Select(voices.data(), voices.size(), selection.mMaxSounds);
        EXPECT_EQ(Heard(voices), selection.mHeard)
            << selection.mPatterns << " with " << selection.mMaxSounds;
        EXPECT_EQ(heard, std::string(selection.mHeard).find_first_of('-') == std::string::npos
                             ? voices.size()
                             : static_cast<std::size_t>(std::count(
                                   selection.mHeard, selection.mHeard + voices.size(), 'H')));
    }
}

// A voice that is heard keeps its place against one about as active, but
// gives it up to one clearly more active.
TEST(VoiceSelector, KeepsItsChoiceUntilAnotherIsClearlyMoreActive) {
    std::vector<TWarriorVoice> voices = VoicesPlaying("rr", 1.0);
    ASSERT_EQ(TVoiceSelector::Select(voices.data(), voices.size(), 1), 1U);
    ASSERT_EQ(Heard(voices), "H-");
    // The second is now a little more active: no change.
    RenderVoice(voices[1], 0.05, 441.0, [](int ParaCycle) { return 0.4 + 0.001 * ParaCycle; });
    ASSERT_GT(voices[1].Activity(), voices[0].Activity());
    TVoiceSelector::Select(voices.data(), voices.size(), 1);
    EXPECT_EQ(Heard(voices), "H-");
    // Much more active: it takes over.
    RenderVoice(voices[1], 1.0, 441.0, [](int ParaCycle) { return 0.4 + 0.001 * ParaCycle; });
    RenderVoice(voices[0], 1.0, 441.0, [](int) { return 0.0; });
    TVoiceSelector::Select(voices.data(), voices.size(), 1);
    EXPECT_EQ(Heard(voices), "-H") << voices[0].Activity() << " " << voices[1].Activity();
}

} // namespace
