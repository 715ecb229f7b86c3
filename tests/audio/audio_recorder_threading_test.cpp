#include "audio/unit_TAudioRecorder_version_001.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The callback thread pushes without pause while the window's thread starts
// and stops recordings: no push may touch a ring that is being replaced.
TEST(AudioRecorderThreading, StartAndStopWhilePushing) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "quorvane-recorder-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    TAudioRecorder recorder;
    std::atomic<bool> running{true};
    std::thread callback([&] {
        const std::vector<float> samples(256 * 2, 0.1F);
        while (running.load()) {
            recorder.Push(samples.data(), 256);
        }
    });
    for (int round = 0; round < 20; ++round) {
        std::string error;
        ASSERT_TRUE(recorder.Start(folder + "/take.wav", 8000, 2, error)) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        recorder.Stop(error);
        EXPECT_TRUE(error.empty()) << error;
    }
    running.store(false);
    callback.join();
    std::filesystem::remove_all(folder);
}

} // namespace
