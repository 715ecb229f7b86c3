// Plays through the private PulseAudio server that the test command starts
// (a null sink named quorvane_null as its only output) and listens to the
// sink's monitor with parec. Skipped when no such server was started.
#include "audio/unit_TAudioHost_version_001.h"

#include "tests/audio/audio_monitor_capture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A square wave of +-0.6 switching every 50 samples, at 25 cycles per second.
class TSquareSource : public TAudioSampleSource {
public:
    double CyclesPerSecond() override { return 25.0; }
    void Lock() override { mMutex.lock(); }
    void UnLock() override { mMutex.unlock(); }
    double GetAudioSample(double /*ParaSamplesPerCycle*/) override {
        const long position = mPosition++;
        return (position / 50) % 2 == 0 ? 0.6 : -0.6;
    }

private:
    std::mutex mMutex;
    long mPosition = 0;
};

class AudioServer : public TAudioServerTest {
protected:
    // Plays ParaSource for about a second and returns what the sink's monitor heard.
    TMonitorRecording PlayAndListen(TAudioHost& ParaHost, const TPrivateSink& ParaSink,
                                    TAudioSampleSource& ParaSource, double ParaVolume,
                                    const std::string& ParaName) {
        TMonitorCapture capture;
        StartListening(capture, ParaSink, ParaName);
        ParaHost.SetSampleSource(&ParaSource);
        ParaHost.SetVolume(ParaVolume);
        ParaHost.SetActive(true);
        EXPECT_TRUE(ParaHost.Active()) << ParaHost.LastError();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ParaHost.SetActive(false);
        ParaHost.SetSampleSource(nullptr);
        // Deactivating drains the stream into the sink; give the monitor
        // time to hand over the last of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return capture.Stop();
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

TEST_F(AudioServer, PlaysEveryChannelAlikeAndScalesWithTheVolume) {
    const TPrivateSink sink;
    ASSERT_TRUE(sink.Loaded());
    TAudioHost host;
    const int driver = sink.DriverIndex(host);
    ASSERT_GE(driver, 0);
    host.SetDriverIndex(driver);

    TSquareSource fullSource;
    const TMonitorRecording full = PlayAndListen(host, sink, fullSource, 1.0, "full");
    EXPECT_DOUBLE_EQ(host.SampleRate(), 44100.0);
    EXPECT_GT(host.BuffersPlayed(), 0U);
    // At least a buffer's worth reached the sink. (How much of the second
    // arrives depends on how busy the machine keeps the server.)
    ASSERT_GE(full.SoundingFrames(), 256U);
    EXPECT_TRUE(full.ChannelsEqual());
    EXPECT_NEAR(full.Peak(), 0.6, 0.01);

    TSquareSource halfSource;
    const TMonitorRecording half = PlayAndListen(host, sink, halfSource, 0.5, "half");
    EXPECT_TRUE(half.ChannelsEqual());
    EXPECT_NEAR(half.Peak(), 0.3, 0.01);
}

TEST_F(AudioServer, RecordsWhatIsPlayedToAWaveFile) {
    TAudioHost host;
    const int driver = NullSinkDriverIndex(host);
    ASSERT_GE(driver, 0);
    host.SetDriverIndex(driver);
    const std::string path = (mFolder / "played.wav").string();
    std::string error;
    ASSERT_TRUE(host.StartRecording(path, error)) << error;
    TSquareSource source;
    host.SetSampleSource(&source);
    host.SetVolume(0.5);
    host.SetActive(true);
    ASSERT_TRUE(host.Active()) << host.LastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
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
    ASSERT_GE(samples.size(), 200U);
    // The square wave at half volume, from its first sample on.
    EXPECT_NEAR(samples[0], 0.3, 0.001);
    EXPECT_NEAR(samples[98], 0.3, 0.001);
    EXPECT_NEAR(samples[99], 0.3, 0.001);
    EXPECT_NEAR(samples[100], -0.3, 0.001);
}

} // namespace
