#include "audio/unit_TAudioHost_version_001.h"

#include <alsa/asoundlib.h>
#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace {

constexpr std::size_t MaximumChannelNameLength = 32;

// RtAudio reports errors that happen while streaming through a plain
// function without user data; the last one is kept here for LastError.
std::mutex StreamErrorMutex;
std::string StreamErrorText;

void KeepStreamError(RtAudioError::Type ParaType, const std::string& ParaText) {
    if (ParaType == RtAudioError::WARNING || ParaType == RtAudioError::DEBUG_WARNING) {
        return;
    }
    std::lock_guard<std::mutex> lock(StreamErrorMutex);
    StreamErrorText = ParaText;
}

// ALSA prints every failed probe of a card that is not there (as in a
// machine whose only output is a sound server) to the standard error; the
// host reports what matters itself.
void QuietAlsaError(const char* /*ParaFile*/, int /*ParaLine*/, const char* /*ParaFunction*/,
                    int /*ParaError*/, const char* /*ParaFormat*/, ...) {}

bool ProgramOnPath(const std::string& ParaProgram) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::error_code error;
        if (!folder.empty() &&
            std::filesystem::is_regular_file(std::filesystem::path(folder) / ParaProgram, error)) {
            return true;
        }
    }
    return false;
}

} // namespace

struct TAudioHost::TDriver {
    RtAudio::Api mApi = RtAudio::UNSPECIFIED;
    unsigned int mDevice = 0;
    std::string mName;
    unsigned int mOutputChannels = 0;
    std::vector<unsigned int> mSampleRates;
    unsigned int mPreferredSampleRate = 0;
    bool mDefaultOutput = false;
};

struct TAudioHost::TStream {
    explicit TStream(RtAudio::Api ParaApi) : mAudio(ParaApi) { mAudio.showWarnings(false); }
    RtAudio mAudio;
};

std::string DefaultOutputChannelName(int ParaChannel) {
    return "Output " + std::to_string(ParaChannel + 1);
}

std::vector<std::string> ChannelPairNames(const std::vector<std::string>& ParaChannelNames) {
    std::vector<std::string> pairs;
    for (std::size_t first = 0; first + 1 < ParaChannelNames.size(); first += 2) {
        pairs.push_back(ParaChannelNames[first].substr(0, MaximumChannelNameLength) + " / " +
                        ParaChannelNames[first + 1].substr(0, MaximumChannelNameLength));
    }
    return pairs;
}

TAudioHost::TAudioHost() {
    RefreshDriverList();
}

TAudioHost::~TAudioHost() {
    SetActive(false);
    CloseStream();
    mRecorder.Stop();
}

void TAudioHost::RefreshDriverList() {
    snd_lib_error_set_handler(&QuietAlsaError);
    SetDriverIndex(-1);
    mDrivers.clear();
    mDriverNames.clear();
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    for (const RtAudio::Api api : apis) {
        if (api == RtAudio::RTAUDIO_DUMMY) {
            continue;
        }
        try {
            RtAudio audio(api);
            audio.showWarnings(false);
            const unsigned int count = audio.getDeviceCount();
            for (unsigned int device = 0; device < count; ++device) {
                const RtAudio::DeviceInfo info = audio.getDeviceInfo(device);
                if (!info.probed || info.outputChannels == 0) {
                    continue;
                }
                mDrivers.push_back(TDriver{api, device, info.name, info.outputChannels,
                                           info.sampleRates, info.preferredSampleRate,
                                           info.isDefaultOutput});
                mDriverNames.push_back(RtAudio::getApiDisplayName(api) + ": " + info.name);
            }
        } catch (const RtAudioError&) {
            // A system without a running server or without devices offers
            // nothing; the others may still.
        }
    }
}

void TAudioHost::SetDriverIndex(int ParaIndex) {
    SetActive(false);
    CloseStream();
    if (!mRecordPath.empty()) {
        std::string ignored;
        StopRecording(ignored);
    }
    const bool inList = ParaIndex >= 0 && ParaIndex < static_cast<int>(mDrivers.size());
    mDriverIndex = inList ? ParaIndex : -1;
    mSampleRate = DefaultSampleRate;
    mBufferSize = DefaultBufferSize;
}

int TAudioHost::DefaultDriverIndex() const {
    // On a desktop the sound server owns the sound card, so its default comes first.
    for (const RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK}) {
        for (std::size_t index = 0; index < mDrivers.size(); ++index) {
            if (mDrivers[index].mApi == api && mDrivers[index].mDefaultOutput) {
                return static_cast<int>(index);
            }
        }
    }
    return mDrivers.empty() ? -1 : 0;
}

int TAudioHost::OutputChannelCount() const {
    return mDriverIndex < 0
               ? 0
               : static_cast<int>(mDrivers[static_cast<std::size_t>(mDriverIndex)].mOutputChannels);
}

std::string TAudioHost::OutputChannelName(int ParaChannel) const {
    // RtAudio names devices, not their channels.
    return DefaultOutputChannelName(ParaChannel);
}

std::vector<std::string> TAudioHost::OutputChannelPairNames() const {
    std::vector<std::string> names;
    for (int channel = 0; channel < OutputChannelCount(); ++channel) {
        names.push_back(OutputChannelName(channel));
    }
    return ChannelPairNames(names);
}

std::string TAudioHost::ControlPanelProgram() const {
    if (mDriverIndex < 0) {
        return {};
    }
    // Only graphical mixers qualify; ALSA's own mixer needs a terminal.
    const RtAudio::Api api = mDrivers[static_cast<std::size_t>(mDriverIndex)].mApi;
    const std::string program = api == RtAudio::LINUX_PULSE ? "pavucontrol"
                                : api == RtAudio::UNIX_JACK ? "qjackctl"
                                                            : "";
    return (!program.empty() && ProgramOnPath(program)) ? program : std::string();
}

std::string TAudioHost::LastError() const {
    if (!mLastError.empty()) {
        return mLastError;
    }
    std::lock_guard<std::mutex> lock(StreamErrorMutex);
    return StreamErrorText;
}

void TAudioHost::SetActive(bool ParaActive) {
    if (ParaActive == mActive) {
        return;
    }
    if (!ParaActive) {
        FadeOut();
        try {
            if (mStream && mStream->mAudio.isStreamRunning()) {
                mStream->mAudio.stopStream();
            }
        } catch (const RtAudioError& error) {
            mLastError = error.getMessage();
        }
        mActive = false;
        return;
    }
    if (mDriverIndex < 0) {
        return;
    }
    if (!mStream && !OpenStream()) {
        return;
    }
    StartPendingRecording();
    mFiller.SetSoundWanted(true);
    mFiller.Restart();
    try {
        mStream->mAudio.startStream();
        mActive = true;
    } catch (const RtAudioError& error) {
        mLastError = error.getMessage();
        CloseStream();
    }
}

// Lets the callback fade the sound out before the stream stops. A stream that
// has stalled gets no more than FadeOutWaitMilliseconds.
void TAudioHost::FadeOut() {
    mFiller.SetSoundWanted(false);
    if (!mStream || !mStream->mAudio.isStreamRunning()) {
        return;
    }
    // The fade itself, and the buffer under way when it was asked for.
    const std::uint64_t start = mBuffersPlayed.load(std::memory_order_relaxed);
    for (int waited = 0; waited < FadeOutWaitMilliseconds; ++waited) {
        if (mFiller.Silent() && mBuffersPlayed.load(std::memory_order_relaxed) > start + 1) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool TAudioHost::OpenStream() {
    const TDriver& driver = mDrivers[static_cast<std::size_t>(mDriverIndex)];
    const bool offersDefaultRate = driver.mSampleRates.empty() ||
                                   std::find(driver.mSampleRates.begin(), driver.mSampleRates.end(),
                                             DefaultSampleRate) != driver.mSampleRates.end();
    const unsigned int rate = (offersDefaultRate || driver.mPreferredSampleRate == 0)
                                  ? DefaultSampleRate
                                  : driver.mPreferredSampleRate;
    RtAudio::StreamParameters output;
    output.deviceId = driver.mDevice;
    output.nChannels = driver.mOutputChannels;
    output.firstChannel = 0;
    RtAudio::StreamOptions options;
    options.streamName = "Quorvane";
    unsigned int bufferFrames = DefaultBufferSize;
    mStreamChannels = driver.mOutputChannels;
    mFiller.SetSampleRate(rate);
    mLastError.clear();
    try {
        mStream = std::make_unique<TStream>(driver.mApi);
        mStream->mAudio.openStream(&output, nullptr, RTAUDIO_FLOAT32, rate, &bufferFrames,
                                   &TAudioHost::Callback, this, &options, &KeepStreamError);
    } catch (const RtAudioError& error) {
        mLastError = error.getMessage();
        mStream.reset();
        return false;
    }
    if (!mStream->mAudio.isStreamOpen()) {
        mLastError = "the audio device could not be opened";
        mStream.reset();
        return false;
    }
    mSampleRate = mStream->mAudio.getStreamSampleRate();
    mBufferSize = bufferFrames;
    mFiller.SetSampleRate(mSampleRate);
    return true;
}

void TAudioHost::CloseStream() {
    if (!mStream) {
        return;
    }
    try {
        if (mStream->mAudio.isStreamOpen()) {
            mStream->mAudio.closeStream();
        }
    } catch (const RtAudioError& error) {
        mLastError = error.getMessage();
    }
    mStream.reset();
    mActive = false;
}

bool TAudioHost::StartRecording(const std::string& ParaPath, std::string& ParaError) {
    StopRecording(ParaError);
    if (ParaPath.empty()) {
        ParaError = "no file name to record to";
        return false;
    }
    mRecordPath = ParaPath;
    if (!mStream) {
        ParaError.clear();
        return true; // created at the next activation
    }
    if (!StartPendingRecording()) {
        ParaError = mLastError;
        return false;
    }
    ParaError.clear();
    return true;
}

bool TAudioHost::StartPendingRecording() {
    if (mRecordPath.empty() || mRecorder.Recording()) {
        return true;
    }
    std::string error;
    if (!mRecorder.Start(mRecordPath, static_cast<int>(mSampleRate), 2, error)) {
        mLastError = error;
        mRecordPath.clear();
        return false;
    }
    return true;
}

void TAudioHost::StopRecording(std::string& ParaError) {
    mRecordPath.clear();
    mRecorder.Stop(ParaError);
}

int TAudioHost::Callback(void* ParaOutput, void* /*ParaInput*/, unsigned int ParaFrames,
                         double /*ParaStreamTime*/, unsigned int ParaStatus, void* ParaUserData) {
    auto* host = static_cast<TAudioHost*>(ParaUserData);
    if ((ParaStatus & RTAUDIO_OUTPUT_UNDERFLOW) != 0) {
        host->mUnderflows.fetch_add(1, std::memory_order_relaxed);
    }
    host->FillBuffer(static_cast<float*>(ParaOutput), ParaFrames);
    return 0;
}

// The device may still be inside a callback when its stream has been
// stopped, so the hand-over of the source is a handshake of its own: the
// callback announces the fill before it looks at the source, and the window's
// thread swaps the source and then waits until no fill is under way. Either
// the fill sees the new source, or the swap sees the fill and waits for it.
void TAudioHost::SetSampleSource(TAudioCycleSource* ParaSource) {
    mSource.store(ParaSource, std::memory_order_seq_cst);
    while (mFilling.load(std::memory_order_seq_cst)) {
        std::this_thread::yield();
    }
}

void TAudioHost::FillBuffer(float* ParaOutput, unsigned int ParaFrames) {
    mFilling.store(true, std::memory_order_seq_cst);
    mFiller.FillInterleaved(mSource.load(std::memory_order_seq_cst), ParaOutput, ParaFrames,
                            mStreamChannels, &mRecorder);
    mFilling.store(false, std::memory_order_release);
    mBuffersPlayed.fetch_add(1, std::memory_order_relaxed);
}
