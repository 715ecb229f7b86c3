// A battle played through the private PulseAudio server of the test command
// and heard at a null sink's monitor. Skipped when no such server was started.
#include "audio/unit_TAudioHost_version_001.h"
#include "audio/unit_TSimulatorAudioSource_version_001.h"

#include "tests/audio/audio_battle_rig.h"
#include "tests/audio/audio_monitor_capture.h"
#include "tests/audio/sound_figures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

namespace {

using audio_test::TAudioBattleRig;

class AudioServerBattle : public TAudioServerTest {
protected:
    // Runs the imp against the dwarf at 25 cycles per second for about a
    // second of sound with the audio enabled, as Start and Stop of the main
    // window do, and returns what the monitor heard; what the host played is
    // recorded into ParaName.wav.
    TMonitorRecording ListenToBattle(TAudioHost& ParaHost, const TPrivateSink& ParaSink,
                                     double ParaVolume, const std::string& ParaName) {
        TMonitorCapture capture;
        StartListening(capture, ParaSink, ParaName);
        std::string error;
        EXPECT_TRUE(ParaHost.StartRecording((mFolder / (ParaName + ".wav")).string(), error))
            << error;
        {
            TAudioBattleRig rig(25.0, true, 80000);
            TSimulatorAudioSource source(*rig.mSimulator);
            ParaHost.SetSampleSource(&source);
            ParaHost.SetVolume(ParaVolume);
            ParaHost.SetActive(true);
            EXPECT_TRUE(ParaHost.Active()) << ParaHost.LastError();
            EXPECT_TRUE(WaitUntilStreaming(ParaHost));
            rig.mSimulator->Start();
            EXPECT_TRUE(WaitUntil([&] { return rig.mSimulator->Cycle() >= 25; }));
            ParaHost.SetActive(false);
            ParaHost.SetSampleSource(nullptr);
        }
        ParaHost.StopRecording(error);
        EXPECT_TRUE(capture.WaitForMoreFrames(22050));
        return capture.Stop();
    }

    std::vector<float> Recorded(const std::string& ParaName) const {
        SF_INFO info{};
        SNDFILE* file = sf_open((mFolder / (ParaName + ".wav")).c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr);
        if (file == nullptr) {
            return {};
        }
        std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        return samples;
    }
};

// The battle is heard on both sides, and at half the volume 6 dB lower; what
// the host played has no dropout while the battle ran, although the worker
// finishes its cycles when it can and not on the dot.
TEST_F(AudioServerBattle, IsHeardOnBothSidesAndFollowsTheVolume) {
    const TPrivateSink sink;
    ASSERT_TRUE(sink.Loaded());
    TAudioHost host;
    const int driver = sink.DriverIndex(host);
    ASSERT_GE(driver, 0);
    host.SetDriverIndex(driver);

    const TMonitorRecording full = ListenToBattle(host, sink, 1.0, "full");
    const TMonitorRecording half = ListenToBattle(host, sink, 0.5, "half");
    std::vector<double> loudness;
    for (const TMonitorRecording* heard : {&full, &half}) {
        // At least a cycle's worth (1764 samples at 25 cycles per second).
        EXPECT_GE(heard->SoundingFrames(0), 1764U);
        EXPECT_GE(heard->SoundingFrames(1), 1764U);
        const std::vector<float> stereo = heard->Pair(0);
        const std::size_t start = sound_figures::FirstSound(stereo, 0);
        const std::size_t end = sound_figures::EndOfSound(stereo, start, 4410);
        ASSERT_LT(start + 8820, end);
        loudness.push_back(sound_figures::RmsDb(stereo, {start + 4410, end - 4410}));
    }
    EXPECT_NEAR(loudness[0] - loudness[1], 6.0, 1.5);

    // The server may insert silence of its own when the machine is too busy
    // to deliver in time; the recording is the sound as the host made it.
    for (const char* name : {"full", "half"}) {
        const std::vector<float> played = Recorded(name);
        const std::size_t start = sound_figures::FirstSound(played, 0);
        const std::size_t end = sound_figures::EndOfSound(played, start, 4410);
        ASSERT_LT(start + 8820, end) << name;
        EXPECT_LT(sound_figures::LongestSilence(played, {start, end}), 8U) << name;
    }
}

} // namespace
