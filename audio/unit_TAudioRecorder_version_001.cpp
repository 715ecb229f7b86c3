/*
 * Records the sound the audio callback produces into a WAV file through a ring of floats with one
 * producer and one consumer. Start opens the writer, sizes the ring, starts a writer thread and
 * only then lets Push copy samples in. The thread drains the ring to the file every WriterPeriod
 * or when woken. Stop reverses that order: it closes the gate, waits for a push in progress, wakes
 * and joins the writer after its last drain, then closes the file. While recording, the two
 * indices are the only state the callback and the writer share.
 */
#include "audio/unit_TAudioRecorder_version_001.h"

#include "audio/wave_file_writer.h"

#include <algorithm>
#include <chrono>

namespace {

// Two seconds of sound: far more than the writer ever falls behind.
constexpr int RingSeconds = 2;
// How often the writer looks into the ring.
constexpr auto WriterPeriod = std::chrono::milliseconds(20);

} // namespace

TAudioRecorder::TAudioRecorder() = default;

// Stop joins the writer thread here, since destroying a std::thread that is still joinable ends
// the program.
TAudioRecorder::~TAudioRecorder() {
    Stop();
}

bool TAudioRecorder::Start(const std::string& ParaPath, int ParaSampleRate, int ParaChannels,
                           std::string& ParaError) {
    // A joinable writer means an earlier recording was never stopped, even when it no longer
    // accepts samples.
    if (Recording() || mWriter.joinable()) {
        ParaError = "a recording is already running";
        return false;
    }
    if (ParaSampleRate <= 0 || ParaChannels <= 0) {
        ParaError = "no sample rate or channels to record";
        return false;
    }
    auto file = std::make_unique<TWaveFileWriter>();
    if (!file->Open(ParaPath, ParaSampleRate, ParaChannels, ParaError)) {
        return false;
    }

    mFile = std::move(file);
    mChannels = ParaChannels;
    mSampleRate = ParaSampleRate;
    // The ring holds RingSeconds of interleaved samples, so its size is a whole number of frames;
    // at 48000 Hz and 2 channels it is 48000 * 2 * 2 = 192000 floats.
    mRing.assign(static_cast<std::size_t>(ParaSampleRate) * RingSeconds *
                     static_cast<std::size_t>(ParaChannels),
                 0.0F);
    mReadIndex.store(0);
    mWriteIndex.store(0);
    mDroppedFrames.store(0);
    mWrittenFrames.store(0);
    mStopWriter = false;
    mWriterError.clear();
    mWriter = std::thread([this] { WriterLoop(); });
    // Accepting is switched on last, after the ring, indices and writer exist, so the first Push
    // never meets a ring being set up.
    mAccepting.store(true, std::memory_order_seq_cst);
    ParaError.clear();
    return true;
}

void TAudioRecorder::Stop() {
    std::string ignored;
    Stop(ignored);
}

void TAudioRecorder::Stop(std::string& ParaError) {
    ParaError.clear();
    mAccepting.store(false, std::memory_order_seq_cst);
    while (mPushing.load(std::memory_order_seq_cst)) {
        std::this_thread::yield();
    }
    // Without a running writer there is nothing to flush; this also makes a second Stop return at
    // once.
    if (!mWriter.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mWriterMutex);
        mStopWriter = true;
    }
    // The flag is set under the mutex, and the writer tests it with the lock held, so it cannot
    // miss both the flag and the notification.
    mWriterWake.notify_one();
    mWriter.join();
    // A write error found by the writer is reported ahead of a close error, which is kept only
    // when writing went well.
    ParaError = mWriterError;
    std::string closeError;
    if (!mFile->Close(closeError) && ParaError.empty()) {
        ParaError = closeError;
    }
    mFile.reset();
    mRing.clear();
    mRing.shrink_to_fit();
}

void TAudioRecorder::Push(const float* ParaSamples, std::size_t ParaFrames) {
    // Announce the push before looking at mAccepting, so that Stop either
    // sees the push and waits for it, or the push sees that Stop came first.
    mPushing.store(true, std::memory_order_seq_cst);
    if (mAccepting.load(std::memory_order_seq_cst)) {
        PushFrames(ParaSamples, ParaFrames);
    }
    mPushing.store(false, std::memory_order_release);
}

void TAudioRecorder::PushFrames(const float* ParaSamples, std::size_t ParaFrames) {
    const std::size_t capacity = mRing.size();
    const std::size_t channels = static_cast<std::size_t>(mChannels);
    const std::size_t write = mWriteIndex.load(std::memory_order_relaxed);
    const std::size_t read = mReadIndex.load(std::memory_order_acquire);
    // One frame of the ring stays empty so that full and empty differ.
    const std::size_t freeSamples = (read + capacity - write - 1) % capacity;
    // With capacity 12, channels 2, read 4 and write 10, there are (4 + 12 - 10 - 1) % 12 = 5 free
    // samples, so 2 frames fit. firstPart is min(4, 2) = 2 samples at 10 and 11, the other 2 go to
    // 0 and 1, and write becomes 2.
    const std::size_t frames = std::min(ParaFrames, freeSamples / channels);
    const std::size_t samples = frames * channels;
    const std::size_t firstPart = std::min(samples, capacity - write);
    std::copy(ParaSamples, ParaSamples + firstPart, mRing.begin() + static_cast<long>(write));
    std::copy(ParaSamples + firstPart, ParaSamples + samples, mRing.begin());
    // The release store publishes the copied samples before the writer can see the new index.
    mWriteIndex.store((write + samples) % capacity, std::memory_order_release);
    if (frames < ParaFrames) {
        mDroppedFrames.fetch_add(ParaFrames - frames, std::memory_order_relaxed);
    }
}

std::size_t TAudioRecorder::DrainRing() {
    const std::size_t capacity = mRing.size();
    const std::size_t channels = static_cast<std::size_t>(mChannels);
    std::size_t read = mReadIndex.load(std::memory_order_relaxed);
    const std::size_t write = mWriteIndex.load(std::memory_order_acquire);
    std::size_t drained = 0;
    while (read != write) {
        // Each pass takes only the stretch that runs without a break, up to write or to the ring's
        // end when the data wraps; with read 10, write 2 and capacity 12, the first pass takes 2
        // samples and sets read to 0, and the second takes 2 more.
        const std::size_t end = write > read ? write : capacity;
        const std::size_t samples = end - read;
        const std::size_t frames = samples / channels;
        // After a write error the rest is still taken from the ring, so that
        // the callback keeps running; Stop reports the error.
        if (mWriterError.empty()) {
            if (mFile->Write(mRing.data() + read, frames)) {
                mWrittenFrames.fetch_add(static_cast<std::uint64_t>(frames),
                                         std::memory_order_relaxed);
            } else {
                mWriterError = mFile->Error();
            }
        }
        drained += samples;
        read = (read + samples) % capacity;
        // Storing read after each stretch frees space for the callback as soon as that part is
        // written.
        mReadIndex.store(read, std::memory_order_release);
    }
    return drained;
}

void TAudioRecorder::WriterLoop() {
    std::unique_lock<std::mutex> lock(mWriterMutex);
    while (!mStopWriter) {
        // Waits at most WriterPeriod, or less when Stop notifies; the lock is dropped while
        // draining, so Stop is never held up behind disk writes.
        mWriterWake.wait_for(lock, WriterPeriod);
        lock.unlock();
        DrainRing();
        lock.lock();
    }
    // One last drain after the stop flag takes whatever the callback pushed before Stop closed the
    // gate.
    lock.unlock();
    DrainRing();
}
