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
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// 32-bit floats of mChannels interleaved channels, as parec wrote them.
struct TMonitorRecording {
    std::vector<float> mSamples;
    std::size_t mChannels = 2;

    std::size_t Frames() const { return mSamples.size() / mChannels; }

    float Peak(std::size_t ParaChannel) const {
        float peak = 0.0F;
        for (std::size_t frame = 0; frame < Frames(); ++frame) {
            peak = std::max(peak, std::fabs(mSamples[frame * mChannels + ParaChannel]));
        }
        return peak;
    }

    // Frames in which the channel is not silent.
    std::size_t SoundingFrames(std::size_t ParaChannel) const {
        std::size_t count = 0;
        for (std::size_t frame = 0; frame < Frames(); ++frame) {
            count += std::fabs(mSamples[frame * mChannels + ParaChannel]) > 0.001F ? 1 : 0;
        }
        return count;
    }

    // Two of the channels as interleaved stereo.
    std::vector<float> Pair(std::size_t ParaFirst) const {
        std::vector<float> stereo;
        for (std::size_t frame = 0; frame < Frames(); ++frame) {
            stereo.push_back(mSamples[frame * mChannels + ParaFirst]);
            stereo.push_back(mSamples[frame * mChannels + ParaFirst + 1]);
        }
        return stereo;
    }
};

// Polls ParaCondition until it holds or ParaSeconds have passed: for
// waiting on what another thread or process does.
inline bool WaitUntil(const std::function<bool()>& ParaCondition, double ParaSeconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long>(ParaSeconds * 1000.0));
    while (!ParaCondition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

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
    explicit TPrivateSink(int ParaChannels = 2) : mChannels(ParaChannels) {
        mName = "quorvane_test_" + std::to_string(getpid()) + "_" + std::to_string(ParaChannels);
        mDescription =
            "QuorvaneTest" + std::to_string(getpid()) + "x" + std::to_string(ParaChannels);
        const std::string module =
            RunProgram({"pactl", "load-module", "module-null-sink", "sink_name=" + mName,
                        "rate=44100", "channels=" + std::to_string(ParaChannels),
                        "sink_properties=device.description=" + mDescription});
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
    int Channels() const { return mChannels; }
    std::string Monitor() const { return mName + ".monitor"; }
    int DriverIndex(const TAudioHost& ParaHost) const {
        return DriverIndexNamed(ParaHost, "Pulse: " + mDescription);
    }

private:
    int mChannels;
    std::string mName;
    std::string mDescription;
    std::string mModule;
};

// Waits until the server takes buffers from the host in a steady stream. A
// null sink that has been idle wakes only at the end of its long idle block,
// so a new stream's first buffers can wait there for a second or two.
inline bool WaitUntilStreaming(const TAudioHost& ParaHost) {
    const std::uint64_t start = ParaHost.BuffersPlayed();
    return WaitUntil([&] { return ParaHost.BuffersPlayed() >= start + 40; });
}

// Waits until the host has played ParaSeconds of sound more than now.
inline bool WaitForPlayed(const TAudioHost& ParaHost, double ParaSeconds) {
    const std::uint64_t start = ParaHost.BuffersPlayed();
    const auto buffers = static_cast<std::uint64_t>(
        std::ceil(ParaSeconds * ParaHost.SampleRate() / ParaHost.BufferSize()));
    return WaitUntil([&] { return ParaHost.BuffersPlayed() >= start + buffers; });
}

class TMonitorCapture {
public:
    ~TMonitorCapture() { StopProcess(); }

    bool Start(const std::string& ParaPath, const std::string& ParaMonitor, std::string& ParaError,
               int ParaChannels = 2) {
        mPath = ParaPath;
        mChannels = static_cast<std::size_t>(ParaChannels);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> arguments = {"parec",
                                              "--device=" + ParaMonitor,
                                              "--raw",
                                              "--format=float32le",
                                              "--channels=" + std::to_string(ParaChannels),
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

    // Frames the monitor has handed over so far.
    std::size_t FramesSoFar() const {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(mPath, error);
        return error ? 0 : static_cast<std::size_t>(bytes) / sizeof(float) / mChannels;
    }

    // Waits until the monitor has handed over ParaFrames frames more than
    // now: whatever was played before has then reached the file.
    bool WaitForMoreFrames(std::size_t ParaFrames) const {
        const std::size_t start = FramesSoFar();
        return WaitUntil([&] { return FramesSoFar() >= start + ParaFrames; });
    }

    TMonitorRecording Stop() {
        StopProcess();
        TMonitorRecording recording;
        recording.mChannels = mChannels;
        std::ifstream file(mPath, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        recording.mSamples.resize(bytes.size() / sizeof(float) / mChannels * mChannels);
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
    std::size_t mChannels = 2;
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
    // folder, and waits until the monitor hands over what the sink plays.
    void StartListening(TMonitorCapture& ParaCapture, const TPrivateSink& ParaSink,
                        const std::string& ParaName) {
        std::string error;
        ASSERT_TRUE(ParaCapture.Start((mFolder / (ParaName + ".raw")).string(), ParaSink.Monitor(),
                                      error, ParaSink.Channels()))
            << error;
        EXPECT_TRUE(ParaCapture.WaitForMoreFrames(1024)) << "the monitor hands over nothing";
    }

    std::filesystem::path mFolder;
};
