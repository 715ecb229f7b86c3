/*
 * Tests TAudioRecorder as a wave writer. Start opens a file with a given sample rate and channel
 * count, Push hands over interleaved float frames, and Stop finishes the file. The WrittenFrames
 * and DroppedFrames counters report what reached the file and what was discarded. Each test gets a
 * fresh folder in SetUp that TearDown removes, and ReadWave reads a finished file back through
 * libsndfile for comparison.
 */
#include "audio/unit_TAudioRecorder_version_001.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class AudioRecorder : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-recorder-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the pattern in place and creates a uniquely named folder.
        // It returns null if that fails.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    static std::vector<float> ReadWave(const std::string& ParaPath, SF_INFO& ParaInfo) {
        // Opening for reading fills the info struct, so it is cleared first and no stale format is
        // passed in.
        ParaInfo = SF_INFO{};
        SNDFILE* file = sf_open(ParaPath.c_str(), SFM_READ, &ParaInfo);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (file == nullptr) {
            return {};
        }
        // The buffer holds frames times channels, with the channels interleaved as Push receives
        // them.
        std::vector<float> samples(static_cast<std::size_t>(ParaInfo.frames * ParaInfo.channels));
        sf_readf_float(file, samples.data(), ParaInfo.frames);
        sf_close(file);
        return samples;
    }

    std::filesystem::path mFolder;
};

TEST_F(AudioRecorder, WritesEveryPushedFrameInOrder) {
    const std::string path = (mFolder / "battle.wav").string();
    TAudioRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(path, 44100, 2, error)) << error;
    // Several buffers, more in total than fit into the ring at once would
    // not be: the writer keeps up at this pace.
    std::vector<float> played;
    for (int buffer = 0; buffer < 40; ++buffer) {
        std::vector<float> samples(256 * 2);
        for (std::size_t frame = 0; frame < 256; ++frame) {
            // Values form a sawtooth that repeats every 200 frames and spans -0.5 to 0.495. For
            // example, frame 250 gives 50/200 - 0.5 = -0.25. Both channels carry the same value.
            const float value =
                static_cast<float>((buffer * 256 + static_cast<int>(frame)) % 200) / 200.0F - 0.5F;
            samples[frame * 2] = value;
            samples[frame * 2 + 1] = value;
        }
        recorder.Push(samples.data(), 256);
        played.insert(played.end(), samples.begin(), samples.end());
    }
    recorder.Stop(error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(recorder.DroppedFrames(), 0U);
    // 40 buffers of 256 frames make 10240 frames, all of which must reach the file with none
    // dropped.
    EXPECT_EQ(recorder.WrittenFrames(), 40U * 256U);

    SF_INFO info;
    const std::vector<float> written = ReadWave(path, info);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(written.size(), played.size());
    for (std::size_t index = 0; index < played.size(); ++index) {
        // The tolerance is one 16-bit PCM step (1/32768), plus slack for float rounding.
        ASSERT_NEAR(written[index], played[index], 1.0 / 32768.0 + 1e-6) << index;
    }
}

TEST_F(AudioRecorder, DropsWhatDoesNotFitInsteadOfWaiting) {
    const std::string path = (mFolder / "flood.wav").string();
    TAudioRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(path, 1000, 1, error)) << error;
    // Ten seconds at once into a ring of two seconds.
    const std::vector<float> flood(10000, 0.25F);
    // 10000 frames at 1000 Hz mono is ten seconds pushed in one call. The sum check that follows
    // shows every frame is either written or counted as dropped.
    recorder.Push(flood.data(), flood.size());
    recorder.Stop(error);
    EXPECT_GT(recorder.DroppedFrames(), 0U);
    EXPECT_EQ(recorder.DroppedFrames() + recorder.WrittenFrames(), 10000U);
}

TEST_F(AudioRecorder, IgnoresPushesWhenNotRecording) {
    TAudioRecorder recorder;
    const std::vector<float> samples(64, 0.5F);
    recorder.Push(samples.data(), 32);
    EXPECT_EQ(recorder.WrittenFrames(), 0U);
    EXPECT_FALSE(recorder.Recording());
}

TEST_F(AudioRecorder, RefusesAFileItCannotCreate) {
    TAudioRecorder recorder;
    std::string error;
    // The subfolder does not exist, so the file cannot be created and Start reports "cannot
    // write".
    EXPECT_FALSE(recorder.Start((mFolder / "missing" / "x.wav").string(), 44100, 2, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(recorder.Recording());
    // A failed start leaves the recorder usable.
    EXPECT_TRUE(recorder.Start((mFolder / "y.wav").string(), 44100, 2, error)) << error;
    // A second Start while a recording is running is refused, and the first recording continues
    // until Stop.
    EXPECT_FALSE(recorder.Start((mFolder / "z.wav").string(), 44100, 2, error));
    recorder.Stop();
}

} // namespace
