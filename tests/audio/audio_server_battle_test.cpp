// A battle played through the private PulseAudio server of the test command
// and heard at its null sink's monitor. Skipped when no such server was started.
#include "audio/unit_TAudioHost_version_001.h"
#include "audio/unit_TSimulatorAudioSource_version_001.h"

#include "tests/audio/audio_battle_rig.h"
#include "tests/audio/audio_monitor_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using audio_test::TAudioBattleRig;

class AudioServerBattle : public TAudioServerTest {
protected:
    // Runs the imp against the dwarf at 25 cycles per second for about a
    // second with the audio enabled, as Start and Stop of the main window do.
    TMonitorRecording ListenToBattle(TAudioHost& ParaHost, const TPrivateSink& ParaSink,
                                     double ParaVolume, const std::string& ParaName) {
        TMonitorCapture capture;
        StartListening(capture, ParaSink, ParaName);
        {
            TAudioBattleRig rig(25.0, true, 80000);
            TSimulatorAudioSource source(*rig.mSimulator);
            ParaHost.SetSampleSource(&source);
            ParaHost.SetVolume(ParaVolume);
            ParaHost.SetActive(true);
            EXPECT_TRUE(ParaHost.Active()) << ParaHost.LastError();
            EXPECT_TRUE(WaitUntilStreaming(ParaHost));
            rig.mSimulator->Start();
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            ParaHost.SetActive(false);
            ParaHost.SetSampleSource(nullptr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return capture.Stop();
    }
};

TEST_F(AudioServerBattle, IsHeardOnEveryChannelAndFollowsTheVolume) {
    const TPrivateSink sink;
    ASSERT_TRUE(sink.Loaded());
    TAudioHost host;
    const int driver = sink.DriverIndex(host);
    ASSERT_GE(driver, 0);
    host.SetDriverIndex(driver);

    const TMonitorRecording full = ListenToBattle(host, sink, 1.0, "full");
    const TMonitorRecording half = ListenToBattle(host, sink, 0.5, "half");

    // At least one cycle's worth (1764 samples at 25 cycles per second).
    EXPECT_GE(full.SoundingFrames(), 1764U);
    EXPECT_GE(half.SoundingFrames(), 1764U);
    EXPECT_TRUE(full.ChannelsEqual());
    EXPECT_TRUE(half.ChannelsEqual());

    // The same battle at half the volume steps through half the levels. The
    // sink stores 16-bit samples, so levels are compared to a few steps of that.
    constexpr float step = 1.0F / 32768.0F;
    const std::vector<float> fullLevels = LevelSequence(full.mSamples, 2, 1.5F * step);
    const std::vector<float> halfLevels = LevelSequence(half.mSamples, 2, 1.5F * step);
    const std::size_t common = std::min(fullLevels.size(), halfLevels.size());
    ASSERT_GE(common, 2U) << fullLevels.size() << " and " << halfLevels.size() << " levels";
    for (std::size_t index = 0; index < common; ++index) {
        EXPECT_NEAR(halfLevels[index], fullLevels[index] * 0.5F, 3.0F * step) << index;
    }
}

} // namespace
