#include "audio/unit_TAudioBufferFiller_version_001.h"

#include "tests/audio/sound_figures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A battle of two warriors, each changing its value every cycle, whose
// worker finishes its cycles on time: every lock (once per block of 256
// frames) finds the cycles of that much more time finished, unless paused.
// Records the order of the calls the filler makes, so that a test can see
// when it locks and what it reads.
class TScriptedSource : public TAudioCycleSource {
public:
    double mCyclesPerSecond = 25.0;
    bool mPaused = false;
    std::int32_t mWarriors = 2;
    std::int32_t mReady = 0;
    double mClock = 0.0;
    std::vector<std::string> mCalls;
    bool mLocked = false;
    std::int32_t mHighestCycleRead = -1;

    double CyclesPerSecond() override {
        mCalls.emplace_back(mLocked ? "rate under lock" : "rate");
        return mCyclesPerSecond;
    }
    bool Paused() override {
        mCalls.emplace_back(mLocked ? "paused under lock" : "paused");
        return mPaused;
    }
    void Lock() override {
        mCalls.emplace_back("lock");
        mLocked = true;
        if (!mPaused) {
            mClock += 256.0 / 44100.0;
            mReady = static_cast<std::int32_t>(mClock * mCyclesPerSecond);
        }
    }
    void UnLock() override {
        mCalls.emplace_back("unlock");
        mLocked = false;
    }
    TAudioBattleView View() override {
        EXPECT_TRUE(mLocked) << "the battle is looked at only under its lock";
        TAudioBattleView view;
        view.mWarriors = mWarriors;
        view.mCyclesReady = mReady;
        view.mRound = 1;
        return view;
    }
    double CycleValue(std::int32_t ParaWarrior, std::int32_t ParaCycle) override {
        EXPECT_TRUE(mLocked) << "values are read only under the battle's lock";
        EXPECT_LT(ParaCycle, mReady) << "a cycle the worker has not finished";
        mHighestCycleRead = std::max(mHighestCycleRead, ParaCycle);
        return -0.9 + 0.1 * ParaWarrior + 0.01 * (ParaCycle % 7);
    }
};

// Plays ParaSeconds in buffers of ParaFrames frames of ParaChannels channels.
template <typename TSample = float>
std::vector<TSample> Play(TAudioBufferFiller& ParaFiller, TAudioCycleSource* ParaSource,
                          double ParaSeconds, std::size_t ParaChannels = 2,
                          std::size_t ParaFrames = 256) {
    std::vector<TSample> played;
    std::vector<TSample> buffer(ParaFrames * ParaChannels);
    for (double seconds = 0.0; seconds < ParaSeconds; seconds += ParaFrames / 44100.0) {
        ParaFiller.FillInterleaved(ParaSource, buffer.data(), ParaFrames, ParaChannels);
        played.insert(played.end(), buffer.begin(), buffer.end());
    }
    return played;
}

constexpr std::size_t TwentyMs = 882;

// The largest step within 20 ms of where the sound begins.
double StepAtStart(const std::vector<float>& ParaSound) {
    const std::size_t start = sound_figures::FirstSound(ParaSound, 0);
    EXPECT_LT(start, sound_figures::Frames(ParaSound)) << "no sound";
    return sound_figures::LargestStep(ParaSound,
                                      {start - std::min(start, TwentyMs), start + TwentyMs});
}

// The largest step within 20 ms of where the sound falls silent.
double StepAtEnd(const std::vector<float>& ParaSound) {
    const std::size_t end = sound_figures::EndOfSound(ParaSound, 0, TwentyMs);
    EXPECT_LT(end, sound_figures::Frames(ParaSound)) << "the sound does not end";
    return sound_figures::LargestStep(ParaSound, {end - std::min(end, TwentyMs), end + TwentyMs});
}

// The rate and the pause are read before the battle's lock (the two locks
// must never be held together), and the lock is taken once per block of at
// most 256 frames.
TEST(AudioBufferFiller, ReadsTheRateFirstThenLocksOncePerBlock) {
    TScriptedSource source;
    TAudioBufferFiller filler;
    std::vector<float> buffer(512 * 2);
    filler.FillInterleaved(&source, buffer.data(), 512, 2);
    const std::vector<std::string> expected = {"rate",   "paused", "lock",
                                               "unlock", "lock",   "unlock"};
    EXPECT_EQ(source.mCalls, expected);
}

// Cycles stepped by hand, a rate that is no rate, a paused battle or no
// battle at all: silence, and the battle is not touched.
TEST(AudioBufferFiller, IsSilentAndLeavesTheBattleAloneWhenItDoesNotMove) {
    struct TCase {
        const char* mWhat;
        double mRate;
        bool mPaused;
        std::vector<std::string> mCalls;
    };
    const TCase cases[] = {
        {"stepping", 0.0, false, {"rate"}},
        {"negative", -5.0, false, {"rate"}},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false, {"rate"}},
        {"paused", 25.0, true, {"rate", "paused"}}};
    for (const TCase& still : cases) {
        TScriptedSource source;
        source.mCyclesPerSecond = still.mRate;
        source.mPaused = still.mPaused;
        TAudioBufferFiller filler;
        std::vector<float> buffer(16 * 2, 7.0F);
        filler.FillInterleaved(&source, buffer.data(), 16, 2);
        EXPECT_EQ(buffer, std::vector<float>(32, 0.0F)) << still.mWhat;
        EXPECT_EQ(source.mCalls, still.mCalls) << still.mWhat;
    }
    TAudioBufferFiller filler;
    std::vector<float> buffer(8, 7.0F);
    filler.FillInterleaved<float>(nullptr, buffer.data(), 4, 2);
    EXPECT_EQ(buffer, std::vector<float>(8, 0.0F));
}

// A device starts in silence and fades in; a battle that pauses fades out
// and back in when it continues; the sound reads only finished cycles.
TEST(AudioBufferFiller, FadesInAtTheStartAndOutWhileTheBattleIsPaused) {
    TScriptedSource source;
    TAudioBufferFiller filler;
    std::vector<float> sound = Play(filler, &source, 1.0);
    EXPECT_EQ(sound[0], 0.0F);
    EXPECT_EQ(sound[1], 0.0F);
    EXPECT_LE(StepAtStart(sound), 0.02);
    EXPECT_GT(sound_figures::RmsDb(sound, {22050, 44100}), -30.0);
    EXPECT_LT(source.mHighestCycleRead, source.mReady);

    source.mPaused = true;
    const std::vector<float> paused = Play(filler, &source, 0.2);
    EXPECT_TRUE(filler.Silent());
    EXPECT_LE(StepAtEnd(paused), 0.02);
    EXPECT_EQ(paused.back(), 0.0F);
    source.mPaused = false;
    const std::vector<float> continued = Play(filler, &source, 0.2);
    EXPECT_FALSE(filler.Silent());
    EXPECT_LE(StepAtStart(continued), 0.02);
}

// Before a stream stops the sound fades out and stays silent until wanted
// again; a restart then fades in from silence.
TEST(AudioBufferFiller, FadesOutWhenNoLongerWantedAndInAfterARestart) {
    TScriptedSource source;
    TAudioBufferFiller filler;
    Play(filler, &source, 0.5);
    filler.SetSoundWanted(false);
    std::vector<float> fading = Play(filler, &source, 0.1);
    EXPECT_TRUE(filler.Silent());
    EXPECT_LE(StepAtEnd(fading), 0.02);
    const std::vector<float> silent = Play(filler, &source, 0.1);
    EXPECT_EQ(silent, std::vector<float>(silent.size(), 0.0F));

    filler.SetSoundWanted(true);
    filler.Restart();
    const std::vector<float> again = Play(filler, &source, 0.5);
    EXPECT_EQ(again[0], 0.0F);
    EXPECT_LE(StepAtStart(again), 0.02);
    EXPECT_GT(sound_figures::RmsDb(again, {11025, 22050}), -30.0);
}

struct TChannelCase {
    const char* mName;
    std::size_t mChannels;
    int mPair;
    std::vector<bool> mSounding; // which channels carry sound
};

class AudioBufferFillerChannels : public testing::TestWithParam<TChannelCase> {};

// "Output Channels": the sound goes to the chosen pair of a device with more
// than two channels, the others are silent; a pair the device lacks falls
// back to the first.
TEST_P(AudioBufferFillerChannels, TheChosenPairCarriesTheSound) {
    const TChannelCase& channels = GetParam();
    TScriptedSource source;
    TAudioBufferFiller filler;
    filler.SetChannelPair(channels.mPair);
    const std::vector<float> sound = Play(filler, &source, 0.5, channels.mChannels);
    for (std::size_t channel = 0; channel < channels.mChannels; ++channel) {
        float peak = 0.0F;
        for (std::size_t index = channel; index < sound.size(); index += channels.mChannels) {
            peak = std::max(peak, std::fabs(sound[index]));
        }
        EXPECT_EQ(peak > 0.0F, channels.mSounding[channel]) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioBufferFillerChannels,
    testing::Values(TChannelCase{"Stereo", 2, 0, {true, true}},
                    TChannelCase{"ThirdPairOfEight",
                                 8,
                                 2,
                                 {false, false, false, false, true, true, false, false}},
                    TChannelCase{"SecondPairOfFour", 4, 1, {false, false, true, true}},
                    TChannelCase{"PairBeyondTheDevice", 4, 5, {true, true, false, false}},
                    TChannelCase{"OddLastChannelStaysSilent", 3, 0, {true, true, false}},
                    TChannelCase{"OneChannel", 1, 0, {true}}),
    [](const testing::TestParamInfo<TChannelCase>& ParaInfo) {
        return std::string(ParaInfo.param.mName);
    });

// A single channel gets both sides at half each.
TEST(AudioBufferFiller, OneChannelGetsBothSides) {
    TScriptedSource stereoSource;
    TScriptedSource monoSource;
    TAudioBufferFiller stereoFiller;
    TAudioBufferFiller monoFiller;
    const std::vector<double> stereo = Play<double>(stereoFiller, &stereoSource, 0.3, 2);
    const std::vector<double> mono = Play<double>(monoFiller, &monoSource, 0.3, 1);
    ASSERT_EQ(stereo.size(), 2 * mono.size());
    for (std::size_t frame = 0; frame < mono.size(); ++frame) {
        ASSERT_NEAR(mono[frame], 0.5 * (stereo[2 * frame] + stereo[2 * frame + 1]), 1e-12);
    }
}

// Choosing another pair while the sound plays fades out on the old pair and
// in on the new one.
TEST(AudioBufferFiller, AnotherPairFadesOverWithoutAClick) {
    TScriptedSource source;
    TAudioBufferFiller filler;
    Play(filler, &source, 0.5, 4);
    filler.SetChannelPair(1);
    const std::vector<float> sound = Play(filler, &source, 0.3, 4);
    std::vector<float> firstPair;
    std::vector<float> secondPair;
    for (std::size_t frame = 0; frame < sound.size() / 4; ++frame) {
        firstPair.insert(firstPair.end(), {sound[4 * frame], sound[4 * frame + 1]});
        secondPair.insert(secondPair.end(), {sound[4 * frame + 2], sound[4 * frame + 3]});
    }
    EXPECT_LE(StepAtEnd(firstPair), 0.02);
    EXPECT_LE(StepAtStart(secondPair), 0.02);
    EXPECT_EQ(firstPair.back(), 0.0F);
    EXPECT_GT(sound_figures::RmsDb(secondPair, {6615, 13230}), -30.0);
}

// The volume comes last: half the volume is half of every sample (once the
// start's glide is over), and a change of volume glides.
TEST(AudioBufferFiller, TheVolumeScalesTheSoundAndGlides) {
    TScriptedSource fullSource;
    TScriptedSource halfSource;
    TAudioBufferFiller full;
    TAudioBufferFiller half;
    half.SetVolume(0.5);
    const std::vector<double> loud = Play<double>(full, &fullSource, 0.5);
    const std::vector<double> soft = Play<double>(half, &halfSource, 0.5);
    for (std::size_t index = 0; index < loud.size(); ++index) {
        ASSERT_NEAR(soft[index], 0.5 * loud[index], 1e-12) << index;
    }
    full.SetVolume(0.0);
    const std::vector<double> down = Play<double>(full, &fullSource, 0.1);
    const auto glide = static_cast<std::size_t>(TSoundChain::VolumeGlideSeconds * 44100.0) + 1;
    EXPECT_EQ(down[2 * glide], 0.0);
    EXPECT_LE(sound_figures::LargestStep(std::vector<float>(down.begin(), down.end()), {0, glide}),
              0.02);
}

// "Record to file" hears the stereo sound as played, whichever channels carry it.
TEST(AudioBufferFiller, TheRecorderGetsTheStereoSound) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quorvane-filler-" + std::to_string(getpid()) + ".wav"))
                                 .string();
    TAudioRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(path, 44100, 2, error)) << error;
    TScriptedSource source;
    TAudioBufferFiller filler;
    filler.SetChannelPair(1);
    std::vector<float> played;
    std::vector<float> buffer(256 * 4);
    for (int count = 0; count < 40; ++count) {
        filler.FillInterleaved(&source, buffer.data(), 256, 4, &recorder);
        played.insert(played.end(), buffer.begin(), buffer.end());
    }
    recorder.Stop(error);
    ASSERT_TRUE(error.empty()) << error;

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> recorded(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(file, recorded.data(), info.frames);
    sf_close(file);
    std::filesystem::remove(path);
    EXPECT_EQ(info.channels, 2);
    ASSERT_EQ(recorded.size(), played.size() / 2);
    for (std::size_t frame = 0; frame < recorded.size() / 2; ++frame) {
        ASSERT_NEAR(recorded[2 * frame], played[4 * frame + 2], 1.0 / 16384.0) << frame;
        ASSERT_NEAR(recorded[2 * frame + 1], played[4 * frame + 3], 1.0 / 16384.0) << frame;
    }
}

TEST(AudioBufferFiller, DigitalClipLimitsToPlusMinusOne) {
    EXPECT_DOUBLE_EQ(DigitalClip(0.3), 0.3);
    EXPECT_DOUBLE_EQ(DigitalClip(1.0), 1.0);
    EXPECT_DOUBLE_EQ(DigitalClip(2.5), 1.0);
    EXPECT_DOUBLE_EQ(DigitalClip(-7.0), -1.0);
}

} // namespace
