#include "audio/unit_TAudioBufferFiller_version_001.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Records the order of the calls the filler makes and plays back a script of
// samples, so that a test can see what reached each channel.
class TScriptedSource : public TAudioSampleSource {
public:
    double mCyclesPerSecond = 25.0;
    std::vector<double> mSamples;
    std::vector<std::string> mCalls;
    std::vector<double> mSamplesPerCycleSeen;
    bool mLocked = false;

    double CyclesPerSecond() override {
        mCalls.emplace_back(mLocked ? "rate under lock" : "rate");
        return mCyclesPerSecond;
    }
    void Lock() override {
        mCalls.emplace_back("lock");
        mLocked = true;
    }
    void UnLock() override {
        mCalls.emplace_back("unlock");
        mLocked = false;
    }
    double GetAudioSample(double ParaSamplesPerCycle) override {
        EXPECT_TRUE(mLocked) << "samples are read only under the battle's lock";
        mSamplesPerCycleSeen.push_back(ParaSamplesPerCycle);
        const double sample = mSamples.empty() ? 0.0 : mSamples[mNext % mSamples.size()];
        ++mNext;
        return sample;
    }

private:
    std::size_t mNext = 0;
};

TEST(AudioBufferFiller, ReadsTheRateFirstThenLocksOncePerBuffer) {
    TScriptedSource source;
    TAudioBufferFiller filler;
    std::vector<float> buffer(256 * 2);
    filler.FillInterleaved(&source, buffer.data(), 256, 2);

    ASSERT_EQ(source.mCalls.size(), 3U);
    EXPECT_EQ(source.mCalls[0], "rate");
    EXPECT_EQ(source.mCalls[1], "lock");
    EXPECT_EQ(source.mCalls[2], "unlock");
    ASSERT_EQ(source.mSamplesPerCycleSeen.size(), 256U);
    // 44100 samples per second at 25 cycles per second.
    for (const double samplesPerCycle : source.mSamplesPerCycleSeen) {
        EXPECT_DOUBLE_EQ(samplesPerCycle, 1764.0);
    }
}

struct TGainCase {
    double mSample;
    double mVolume;
    double mExpected;
};

class AudioBufferFillerGain : public testing::TestWithParam<TGainCase> {};

TEST_P(AudioBufferFillerGain, EveryChannelCarriesTheClippedScaledSample) {
    const TGainCase& gainCase = GetParam();
    TScriptedSource source;
    source.mSamples = {gainCase.mSample};
    TAudioBufferFiller filler;
    filler.SetVolume(gainCase.mVolume);
    constexpr std::size_t frames = 4;
    constexpr std::size_t channels = 8;
    std::vector<double> buffer(frames * channels, 99.0);
    filler.FillInterleaved(&source, buffer.data(), frames, channels);
    for (const double sample : buffer) {
        EXPECT_DOUBLE_EQ(sample, gainCase.mExpected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioBufferFillerGain,
                         testing::Values(TGainCase{0.25, 1.0, 0.25}, TGainCase{0.8, 0.5, 0.4},
                                         TGainCase{-0.6, 0.5, -0.3}, TGainCase{0.7, 0.0, 0.0},
                                         TGainCase{1.5, 1.0, 1.0}, TGainCase{-3.0, 1.0, -1.0},
                                         TGainCase{3.0, 0.5, 1.0}));

TEST(AudioBufferFiller, FollowsTheSourceSampleBySample) {
    TScriptedSource source;
    source.mSamples = {0.1, -0.2, 0.3};
    TAudioBufferFiller filler;
    std::vector<float> buffer(6 * 2);
    filler.FillInterleaved(&source, buffer.data(), 6, 2);
    const std::vector<float> expected = {0.1F, 0.1F, -0.2F, -0.2F, 0.3F, 0.3F,
                                         0.1F, 0.1F, -0.2F, -0.2F, 0.3F, 0.3F};
    EXPECT_EQ(buffer, expected);
}

// Cycles stepped by hand (rate 0) and rates that give no finite positive
// samples per cycle play silence and leave the battle alone.
TEST(AudioBufferFiller, IsSilentWithoutAUsableRate) {
    const double rates[] = {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min()};
    for (const double rate : rates) {
        TScriptedSource source;
        source.mCyclesPerSecond = rate;
        source.mSamples = {0.5};
        TAudioBufferFiller filler;
        std::vector<float> buffer(16 * 2, 7.0F);
        filler.FillInterleaved(&source, buffer.data(), 16, 2);
        EXPECT_EQ(buffer, std::vector<float>(32, 0.0F)) << "rate " << rate;
        EXPECT_EQ(source.mCalls, std::vector<std::string>{"rate"}) << "rate " << rate;
    }
}

TEST(AudioBufferFiller, IsSilentWithoutASource) {
    TAudioBufferFiller filler;
    std::vector<float> buffer(8, 7.0F);
    filler.FillInterleaved<float>(nullptr, buffer.data(), 4, 2);
    EXPECT_EQ(buffer, std::vector<float>(8, 0.0F));
}

TEST(AudioBufferFiller, DigitalClipLimitsToPlusMinusOne) {
    EXPECT_DOUBLE_EQ(DigitalClip(0.3), 0.3);
    EXPECT_DOUBLE_EQ(DigitalClip(1.0), 1.0);
    EXPECT_DOUBLE_EQ(DigitalClip(2.5), 1.0);
    EXPECT_DOUBLE_EQ(DigitalClip(-7.0), -1.0);
}

} // namespace
