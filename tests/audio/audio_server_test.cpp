// Plays through the private PulseAudio server that the test command starts
// (a null sink named quorvane_null as its only output) and listens to a
// sink's monitor with parec. Skipped when no such server was started.
#include "audio/battle_sound_render.h"
#include "audio/unit_TAudioHost_version_001.h"

#include "tests/audio/audio_monitor_capture.h"
#include "tests/audio/sound_figures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Two warriors: one holding a note, one climbing.
TRoundSignals TwoWarriors() {
    TRoundSignals signals;
    signals.mValues.assign(2, std::vector<double>(2000));
    for (std::size_t cycle = 0; cycle < 2000; ++cycle) {
        signals.mValues[0][cycle] = -0.7778;
        signals.mValues[1][cycle] = -1.0 + 0.002 * static_cast<double>(cycle % 500);
    }
    return signals;
}

// The two warriors as a battle running now, its cycles finished on the clock
// at 25 cycles per second.
class TLiveBattle : public TAudioCycleSource {
public:
    TLiveBattle() : mSignals(TwoWarriors()), mBattle(mSignals, 25.0) {}

    double CyclesPerSecond() override { return mBattle.CyclesPerSecond(); }
    bool Paused() override { return false; }
    void Lock() override {
        mMutex.lock();
        const auto now = std::chrono::steady_clock::now();
        mBattle.Advance(std::chrono::duration<double>(now - mLast).count());
        mLast = now;
    }
    void UnLock() override { mMutex.unlock(); }
    TAudioBattleView View() override { return mBattle.View(); }
    double CycleValue(std::int32_t ParaWarrior, std::int32_t ParaCycle) override {
        return mBattle.CycleValue(ParaWarrior, ParaCycle);
    }

private:
    std::mutex mMutex;
    TRoundSignals mSignals;
    TRoundSignalSource mBattle;
    std::chrono::steady_clock::time_point mLast = std::chrono::steady_clock::now();
};

class AudioServer : public TAudioServerTest {
protected:
    // Plays a live battle for about a second of sound and returns what the
    // sink's monitor heard, up to a moment after the host stopped.
    TMonitorRecording PlayAndListen(TAudioHost& ParaHost, const TPrivateSink& ParaSink,
                                    double ParaVolume, const std::string& ParaName) {
        TMonitorCapture capture;
        StartListening(capture, ParaSink, ParaName);
        TLiveBattle battle;
        ParaHost.SetSampleSource(&battle);
        ParaHost.SetVolume(ParaVolume);
        ParaHost.SetActive(true);
        EXPECT_TRUE(ParaHost.Active()) << ParaHost.LastError();
        EXPECT_TRUE(WaitUntilStreaming(ParaHost));
        EXPECT_TRUE(WaitForPlayed(ParaHost, 1.0));
        ParaHost.SetActive(false);
        ParaHost.SetSampleSource(nullptr);
        // Deactivating drains the stream into the sink: once the monitor has
        // handed over a while more, all of it is in the file.
        EXPECT_TRUE(capture.WaitForMoreFrames(22050));
        return capture.Stop();
    }

    static int DriverOf(const TAudioHost& ParaHost, const TPrivateSink& ParaSink) {
        return ParaSink.DriverIndex(ParaHost);
    }
};

TEST_F(AudioServer, ListsTheNullSinkAsADriver) {
    TAudioHost host;
    const int driver = NullSinkDriverIndex(host);
    ASSERT_GE(driver, 0);
    host.SetDriverIndex(driver);
    EXPECT_EQ(host.DriverIndex(), driver);
    EXPECT_EQ(host.OutputChannelCount(), 2);
    EXPECT_EQ(host.OutputChannelPairNames(), std::vector<std::string>{"Output 1 / Output 2"});
}

// Both sides sound (the warriors stand apart), the sound starts and ends
// without a click, and half the volume is 6 dB less.
TEST_F(AudioServer, PlaysBothSidesWithoutClicksAndFollowsTheVolume) {
    const TPrivateSink sink;
    ASSERT_TRUE(sink.Loaded());
    TAudioHost host;
    const int driver = DriverOf(host, sink);
    ASSERT_GE(driver, 0);
    host.SetDriverIndex(driver);

    const TMonitorRecording full = PlayAndListen(host, sink, 1.0, "full");
    const TMonitorRecording half = PlayAndListen(host, sink, 0.5, "half");
    EXPECT_DOUBLE_EQ(host.SampleRate(), 44100.0);
    for (const TMonitorRecording* heard : {&full, &half}) {
        EXPECT_GE(heard->SoundingFrames(0), 22050U);
        EXPECT_GE(heard->SoundingFrames(1), 22050U);
        const std::vector<float> stereo = heard->Pair(0);
        const std::size_t start = sound_figures::FirstSound(stereo, 0);
        const std::size_t end = sound_figures::EndOfSound(stereo, start, 4410);
        ASSERT_LT(start, end);
        EXPECT_LE(sound_figures::LargestStep(
                      stereo, {start - std::min<std::size_t>(start, 882), start + 882}),
                  0.02);
        EXPECT_LE(sound_figures::LargestStep(stereo, {end - 882, end + 882}), 0.02);
    }
    const std::vector<float> fullStereo = full.Pair(0);
    const std::vector<float> halfStereo = half.Pair(0);
    const auto middle = [](const std::vector<float>& ParaStereo) {
        const std::size_t start = sound_figures::FirstSound(ParaStereo, 0);
        return sound_figures::TSpan{start + 8820, start + 30870};
    };
    EXPECT_NEAR(sound_figures::RmsDb(fullStereo, middle(fullStereo)) -
                    sound_figures::RmsDb(halfStereo, middle(halfStereo)),
                6.0, 1.5);
}

// "Output Channels": on a device of four channels, the second pair carries
// the sound and the first is silent.
TEST_F(AudioServer, TheChosenPairOfChannelsCarriesTheSound) {
    const TPrivateSink sink(4);
    ASSERT_TRUE(sink.Loaded());
    TAudioHost host;
    const int driver = DriverOf(host, sink);
    ASSERT_GE(driver, 0);
    host.SetDriverIndex(driver);
    ASSERT_EQ(host.OutputChannelPairNames().size(), 2U);
    host.SetChannelPair(1);

    const TMonitorRecording heard = PlayAndListen(host, sink, 1.0, "pair");
    EXPECT_EQ(heard.Peak(0), 0.0F);
    EXPECT_EQ(heard.Peak(1), 0.0F);
    EXPECT_GE(heard.SoundingFrames(2), 22050U);
    EXPECT_GE(heard.SoundingFrames(3), 22050U);
}

TEST_F(AudioServer, RecordsWhatIsPlayedToAWaveFile) {
    TAudioHost host;
    const int driver = NullSinkDriverIndex(host);
    ASSERT_GE(driver, 0);
    host.SetDriverIndex(driver);
    const std::string path = (mFolder / "played.wav").string();
    std::string error;
    ASSERT_TRUE(host.StartRecording(path, error)) << error;
    TLiveBattle battle;
    host.SetSampleSource(&battle);
    host.SetVolume(0.5);
    host.SetActive(true);
    ASSERT_TRUE(host.Active()) << host.LastError();
    EXPECT_TRUE(WaitForPlayed(host, 0.5));
    host.SetActive(false);
    host.StopRecording(error);
    EXPECT_TRUE(error.empty()) << error;

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(static_cast<std::uint64_t>(info.frames), host.BuffersPlayed() * host.BufferSize());
    ASSERT_GE(samples.size(), 2U * 22050U);
    // From silence it fades in, then plays; at the end it has faded out.
    EXPECT_EQ(samples[0], 0.0F);
    EXPECT_GT(sound_figures::RmsDb(samples, {11025, 22050}), -40.0);
    EXPECT_EQ(samples.back(), 0.0F);
}

} // namespace
