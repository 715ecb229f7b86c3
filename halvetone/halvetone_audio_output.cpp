#include "halvetone/halvetone_audio_output.h"

#include "halvetone/halvetone_errors.h"

#include <RtAudio.h>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sndfile.h>

namespace {

// Small buffers, and few of them, keep the silence between two instructions short:
// with its default buffering a sound server holds about two seconds of audio, all of
// which a stop waits to play out.
constexpr unsigned int kPlayerBufferFrames = 512;
constexpr unsigned int kPlayerBufferCount = 4;

class TAudioPlayer final : public TwaveOutput {
public:
    TAudioPlayer() {
        try {
            mAudio = std::make_unique<RtAudio>();
            OpenDefaultDevice();
        } catch (const RtAudioError& error) {
            throw EAudioError(error.getMessage());
        }
    }

    ~TAudioPlayer() override {
        if (!mAudio) {
            return;
        }
        try {
            if (mAudio->isStreamRunning()) {
                mAudio->abortStream();
            }
            if (mAudio->isStreamOpen()) {
                mAudio->closeStream();
            }
        } catch (const RtAudioError&) {
            // Nothing left to report to once the program is releasing its audio.
        }
    }

    void PlayWave(const TmemoryStream& ParaWave) override {
        // The player works on its own copy, so the stream can be rewritten at once.
        std::vector<std::int16_t> samples = ReadWaveImage(ParaWave);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mSamples = std::move(samples);
            mNextSample = 0;
            mFinished = mSamples.empty();
        }
        if (IsFinished()) {
            return;
        }
        try {
            mAudio->startStream();
            WaitUntilFinished();
            // Stopping lets the device play out what it has been handed.
            mAudio->stopStream();
        } catch (const RtAudioError& error) {
            throw EAudioError(error.getMessage());
        }
    }

private:
    void OpenDefaultDevice() {
        mAudio->showWarnings(false);
        if (mAudio->getDeviceCount() == 0) {
            throw EAudioError("No audio output device found");
        }
        RtAudio::StreamParameters parameters;
        parameters.deviceId = mAudio->getDefaultOutputDevice();
        parameters.nChannels = kWaveChannels;
        parameters.firstChannel = 0;
        unsigned int bufferFrames = kPlayerBufferFrames;
        RtAudio::StreamOptions options;
        options.streamName = "Halvetone";
        options.numberOfBuffers = kPlayerBufferCount;
        mAudio->openStream(&parameters, nullptr, RTAUDIO_SINT16, kWaveSampleRate, &bufferFrames,
                           &TAudioPlayer::Callback, this, &options);
    }

    static int Callback(void* ParaOutput, void* /*ParaInput*/, unsigned int ParaFrames,
                        double /*ParaStreamTime*/, RtAudioStreamStatus /*ParaStatus*/,
                        void* ParaUserData) {
        static_cast<TAudioPlayer*>(ParaUserData)
            ->Fill(static_cast<std::int16_t*>(ParaOutput), ParaFrames);
        return 0;
    }

    // Runs on the audio thread: hands over the next samples, silence once they are
    // all gone, and tells the waiting thread when the last one has been handed over.
    void Fill(std::int16_t* ParaOutput, unsigned int ParaFrames) {
        const std::size_t wanted = static_cast<std::size_t>(ParaFrames) * kWaveChannels;
        std::lock_guard<std::mutex> lock(mMutex);
        const std::size_t available = mSamples.size() - mNextSample;
        const std::size_t count = std::min(wanted, available);
        if (count > 0) {
            std::memcpy(ParaOutput, mSamples.data() + mNextSample, count * sizeof(std::int16_t));
            mNextSample += count;
        }
        std::memset(ParaOutput + count, 0, (wanted - count) * sizeof(std::int16_t));
        if (mNextSample == mSamples.size() && !mFinished) {
            mFinished = true;
            mFinishedSignal.notify_all();
        }
    }

    bool IsFinished() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFinished;
    }

    void WaitUntilFinished() {
        std::unique_lock<std::mutex> lock(mMutex);
        mFinishedSignal.wait(lock, [this] { return mFinished; });
    }

    std::unique_ptr<RtAudio> mAudio;
    std::mutex mMutex;
    std::condition_variable mFinishedSignal;
    std::vector<std::int16_t> mSamples;
    std::size_t mNextSample = 0;
    bool mFinished = true;
};

struct TSndfileCloser {
    void operator()(SNDFILE* ParaFile) const { sf_close(ParaFile); }
};

class TWaveFileAppender final : public TwaveOutput {
public:
    explicit TWaveFileAppender(const std::string& ParaFileName) : mFileName(ParaFileName) {
        std::error_code error;
        const bool hasContent = std::filesystem::exists(ParaFileName, error) &&
                                std::filesystem::file_size(ParaFileName, error) > 0 && !error;
        if (hasContent) {
            OpenForAppending();
        } else {
            StartNewFile();
        }
        // Keep the header right after every sound, so a battle broken off by the user
        // still leaves a playable file.
        sf_command(mFile.get(), SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    }

    void PlayWave(const TmemoryStream& ParaWave) override {
        const std::vector<std::int16_t> samples = ReadWaveImage(ParaWave);
        const auto frames = static_cast<sf_count_t>(samples.size() / kWaveChannels);
        // A WAV file counts its data in 32 bits; beyond that its header would lie.
        if (mFrames + frames > kMaximumFrames) {
            throw EAudioError("\"" + mFileName +
                              "\" would grow beyond the 4 GB a WAV file can hold");
        }
        if (sf_writef_short(mFile.get(), samples.data(), frames) != frames) {
            throw EAudioError("Cannot write to \"" + mFileName + "\": " + sf_strerror(mFile.get()));
        }
        mFrames += frames;
    }

private:
    void StartNewFile() {
        SF_INFO format{};
        format.samplerate = kWaveSampleRate;
        format.channels = kWaveChannels;
        format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        mFile.reset(sf_open(mFileName.c_str(), SFM_WRITE, &format));
        if (!mFile) {
            throw EAudioError("Cannot create \"" + mFileName + "\": " + sf_strerror(nullptr));
        }
    }

    void OpenForAppending() {
        SF_INFO format{};
        mFile.reset(sf_open(mFileName.c_str(), SFM_RDWR, &format));
        if (!mFile) {
            throw EAudioError("Cannot open \"" + mFileName +
                              "\" to add to it: " + sf_strerror(nullptr));
        }
        const bool sameFormat = format.channels == kWaveChannels &&
                                format.samplerate == kWaveSampleRate &&
                                (format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
                                (format.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
        if (!sameFormat) {
            throw EAudioError("\"" + mFileName +
                              "\" is not a 16-bit stereo PCM WAV file at 44100 Hz");
        }
        mFrames = format.frames;
        if (sf_seek(mFile.get(), 0, SEEK_END | SFM_WRITE) < 0) {
            throw EAudioError("Cannot add to \"" + mFileName + "\": " + sf_strerror(mFile.get()));
        }
    }

    static constexpr sf_count_t kMaximumFrames = (0xFFFFFFFFLL - 4096) / (2 * kWaveChannels);

    std::string mFileName;
    std::unique_ptr<SNDFILE, TSndfileCloser> mFile;
    sf_count_t mFrames = 0;
};

} // namespace

std::unique_ptr<TwaveOutput> CreateAudioPlayer() {
    return std::make_unique<TAudioPlayer>();
}

std::unique_ptr<TwaveOutput> CreateWaveFileAppender(const std::string& ParaFileName) {
    return std::make_unique<TWaveFileAppender>(ParaFileName);
}
