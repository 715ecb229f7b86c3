#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TWaveFileWriter;

// Writes what the audio output plays into a WAV file (16-bit PCM). The audio
// callback only copies its samples into a ring allocated beforehand; a thread
// of the recorder's own takes them from there to the disk, so that a slow
// disk can never make the callback miss its deadline. When the ring is full
// the newest samples are dropped and counted rather than waited for.
class TAudioRecorder {
public:
    TAudioRecorder();
    ~TAudioRecorder();
    TAudioRecorder(const TAudioRecorder&) = delete;
    TAudioRecorder& operator=(const TAudioRecorder&) = delete;

    // Creates (or overwrites) the file and starts taking samples. False, with
    // the reason in ParaError, when the file cannot be written or a recording
    // is already running.
    bool Start(const std::string& ParaPath, int ParaSampleRate, int ParaChannels,
               std::string& ParaError);

    // Writes everything taken so far, closes the file and stops taking samples.
    // Returns the writer's error, if any, in ParaError (empty when all went well).
    void Stop(std::string& ParaError);
    void Stop();

    bool Recording() const { return mAccepting.load(std::memory_order_acquire); }
    int Channels() const { return mChannels; }
    int SampleRate() const { return mSampleRate; }

    // Callback thread: copies ParaFrames interleaved frames of Channels()
    // samples. Never blocks and never allocates.
    void Push(const float* ParaSamples, std::size_t ParaFrames);

    // Frames that did not fit into the ring and were lost.
    std::uint64_t DroppedFrames() const { return mDroppedFrames.load(std::memory_order_relaxed); }
    std::uint64_t WrittenFrames() const { return mWrittenFrames.load(std::memory_order_relaxed); }

private:
    void WriterLoop();
    std::size_t DrainRing();
    void PushFrames(const float* ParaSamples, std::size_t ParaFrames);

    std::unique_ptr<TWaveFileWriter> mFile;
    std::vector<float> mRing; // capacity in samples, a whole number of frames
    std::atomic<std::size_t> mReadIndex{0};
    std::atomic<std::size_t> mWriteIndex{0};
    int mChannels = 0;
    int mSampleRate = 0;

    // Start/Stop handshake with the callback: Stop clears mAccepting and then
    // waits until no Push is inside the ring, after which the ring is the
    // writer's alone.
    std::atomic<bool> mAccepting{false};
    std::atomic<bool> mPushing{false};

    std::thread mWriter;
    std::mutex mWriterMutex;
    std::condition_variable mWriterWake;
    bool mStopWriter = false;
    std::string mWriterError;

    std::atomic<std::uint64_t> mDroppedFrames{0};
    std::atomic<std::uint64_t> mWrittenFrames{0};
};
