#pragma once

// Listens to the private test server's null sink through parec, so that a
// test hears what actually reached the sound server.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/unit_TAudioHost_version_001.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Two channels of 32-bit floats, as parec wrote them.
struct TMonitorRecording {
    std::vector<float> mSamples;

    std::size_t Frames() const { return mSamples.size() / 2; }

    float Peak() const {
        float peak = 0.0F;
        for (const float sample : mSamples) {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    // Frames that are not silent.
    std::size_t SoundingFrames() const {
        std::size_t count = 0;
        for (std::size_t frame = 0; frame < Frames(); ++frame) {
            count += std::fabs(mSamples[2 * frame]) > 0.01F ? 1 : 0;
        }
        return count;
    }

    bool ChannelsEqual() const {
        for (std::size_t frame = 0; frame < Frames(); ++frame) {
            if (mSamples[2 * frame] != mSamples[2 * frame + 1]) {
                return false;
            }
        }
        return true;
    }
};

// The driver named ParaName ("Pulse: " and the sink's description), or -1.
inline int DriverIndexNamed(const TAudioHost& ParaHost, const std::string& ParaName) {
    const auto& names = ParaHost.DriverList();
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (names[index] == ParaName) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// The driver that plays into the test server's own null sink, or -1.
inline int NullSinkDriverIndex(const TAudioHost& ParaHost) {
    return DriverIndexNamed(ParaHost, "Pulse: Null Output");
}

// Runs a program with fixed arguments (no shell) and returns what it wrote to
// its standard output, or nothing when it could not be run or failed.
inline std::string RunProgram(std::vector<std::string> ParaArguments) {
    char path[] = "/tmp/quorvane-program-output-XXXXXX";
    const int output = mkstemp(path);
    if (output < 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& argument : ParaArguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(output);
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path);
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? text : std::string();
}

// A null sink of this test's own on the test server, so that nothing else
// playing there (other tests run at the same time) reaches its monitor.
class TPrivateSink {
public:
    TPrivateSink() {
        mName = "quorvane_test_" + std::to_string(getpid());
        mDescription = "QuorvaneTest" + std::to_string(getpid());
        const std::string module = RunProgram(
            {"pactl", "load-module", "module-null-sink", "sink_name=" + mName, "rate=44100",
             "channels=2", "sink_properties=device.description=" + mDescription});
        mModule = module.empty() ? std::string() : module.substr(0, module.find('\n'));
    }
    ~TPrivateSink() {
        if (!mModule.empty()) {
            RunProgram({"pactl", "unload-module", mModule});
        }
    }
    TPrivateSink(const TPrivateSink&) = delete;
    TPrivateSink& operator=(const TPrivateSink&) = delete;

    bool Loaded() const { return !mModule.empty(); }
    std::string Monitor() const { return mName + ".monitor"; }
    int DriverIndex(const TAudioHost& ParaHost) const {
        return DriverIndexNamed(ParaHost, "Pulse: " + mDescription);
    }

private:
    std::string mName;
    std::string mDescription;
    std::string mModule;
};

// Waits until the server takes buffers from the host in a steady stream. A
// null sink that has been idle wakes only at the end of its long idle block,
// so a new stream's first buffers can wait there for a second or two.
inline bool WaitUntilStreaming(const TAudioHost& ParaHost) {
    const std::uint64_t start = ParaHost.BuffersPlayed();
    for (int wait = 0; wait < 500; ++wait) {
        if (ParaHost.BuffersPlayed() >= start + 40) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The levels a battle's sound steps through on one channel: each simulated
// cycle holds its value for many samples. Silence (the cursor waiting for the
// worker) and repeats are left out, so that two plays of the same battle give
// the same list whatever their timing.
inline std::vector<float> LevelSequence(const std::vector<float>& ParaInterleaved,
                                        std::size_t ParaChannels, float ParaTolerance) {
    std::vector<float> levels;
    std::size_t runStart = 0;
    const std::size_t frames = ParaInterleaved.size() / ParaChannels;
    for (std::size_t frame = 1; frame <= frames; ++frame) {
        const bool runEnds =
            frame == frames || std::fabs(ParaInterleaved[frame * ParaChannels] -
                                         ParaInterleaved[runStart * ParaChannels]) > ParaTolerance;
        if (!runEnds) {
            continue;
        }
        const float level = ParaInterleaved[runStart * ParaChannels];
        const bool held = frame - runStart >= 64;
        const bool silent = std::fabs(level) <= ParaTolerance;
        const bool repeated = !levels.empty() && std::fabs(levels.back() - level) <= ParaTolerance;
        if (held && !silent && !repeated) {
            levels.push_back(level);
        }
        runStart = frame;
    }
    return levels;
}

class TMonitorCapture {
public:
    ~TMonitorCapture() { StopProcess(); }

    bool Start(const std::string& ParaPath, const std::string& ParaMonitor,
               std::string& ParaError) {
        mPath = ParaPath;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> arguments = {"parec",
                                              "--device=" + ParaMonitor,
                                              "--raw",
                                              "--format=float32le",
                                              "--channels=2",
                                              "--rate=44100",
                                              "--latency-msec=20"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int result = posix_spawnp(&mPid, "parec", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0) {
            mPid = -1;
            ParaError = "parec could not be started";
            return false;
        }
        return true;
    }

    TMonitorRecording Stop() {
        StopProcess();
        TMonitorRecording recording;
        std::ifstream file(mPath, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        recording.mSamples.resize(bytes.size() / sizeof(float) / 2 * 2);
        std::copy_n(bytes.data(), recording.mSamples.size() * sizeof(float),
                    reinterpret_cast<char*>(recording.mSamples.data()));
        return recording;
    }

private:
    void StopProcess() {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            int status = 0;
            waitpid(mPid, &status, 0);
            mPid = -1;
        }
    }

    std::string mPath;
    pid_t mPid = -1;
};

// A test that needs the private audio server: skipped when the test command
// started none, with a scratch folder of its own for the recordings.
class TAudioServerTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("QUORVANE_TEST_AUDIO_SERVER") == nullptr) {
            GTEST_SKIP() << "no private audio server (run through scripts/test.sh)";
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override {
        if (!mFolder.empty()) {
            std::filesystem::remove_all(mFolder);
        }
    }

    // Starts recording ParaSink's monitor into ParaName.raw of the scratch
    // folder, and gives the server time to attach the recorder.
    void StartListening(TMonitorCapture& ParaCapture, const TPrivateSink& ParaSink,
                        const std::string& ParaName) {
        std::string error;
        EXPECT_TRUE(
            ParaCapture.Start((mFolder / (ParaName + ".raw")).string(), ParaSink.Monitor(), error))
            << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    std::filesystem::path mFolder;
};
