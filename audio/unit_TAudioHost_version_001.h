#pragma once

#include "audio/audio_cycle_source.h"
#include "audio/unit_TAudioBufferFiller_version_001.h"
#include "audio/unit_TAudioRecorder_version_001.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// "Output 1", "Output 2", ...: the name of a channel the device does not name.
std::string DefaultOutputChannelName(int ParaChannel);

// One entry per whole pair of channels, "first / second"; an odd last
// channel gets none. Names are cut to 32 characters.
std::vector<std::string> ChannelPairNames(const std::vector<std::string>& ParaChannelNames);

// The audio output device of the main window. Lists the output devices of
// every audio system RtAudio was built with (PulseAudio, ALSA, JACK here),
// opens the chosen one and, while active, fills its buffers from a battle
// through TAudioBufferFiller on the device's callback thread. Everything but
// the callback is meant for the window's thread.
//
// The sound fades in when the stream starts, and the stream stops only once
// the sound has faded out: switching audio on or off, Start and Stop, and a
// change of device never click.
class TAudioHost {
public:
    static constexpr unsigned DefaultSampleRate = 44100;
    static constexpr unsigned DefaultBufferSize = 256;
    static constexpr int FadeOutWaitMilliseconds = 250;

    TAudioHost();
    ~TAudioHost();
    TAudioHost(const TAudioHost&) = delete;
    TAudioHost& operator=(const TAudioHost&) = delete;

    // Looks for devices again; the chosen driver is given up.
    void RefreshDriverList();
    // "System: device" for every output device found; empty without any.
    const std::vector<std::string>& DriverList() const { return mDriverNames; }

    // -1 when none is chosen. Choosing deactivates first; an index outside
    // the list chooses none.
    int DriverIndex() const { return mDriverIndex; }
    void SetDriverIndex(int ParaIndex);
    // The system's default output device: the sound server's, else ALSA's,
    // else JACK's, else the first device listed; -1 when there is none.
    int DefaultDriverIndex() const;

    int OutputChannelCount() const;
    std::string OutputChannelName(int ParaChannel) const;
    std::vector<std::string> OutputChannelPairNames() const;

    // The chosen system's own mixer program, when one is installed (empty
    // otherwise); the window starts it for "Control Panel".
    std::string ControlPanelProgram() const;

    // Streams between SetActive(true) and SetActive(false). Activating without
    // a chosen driver does nothing; a device that cannot be opened leaves the
    // host inactive with the reason in LastError. Deactivating waits (at most
    // FadeOutWaitMilliseconds) for the sound to fade out before the stream stops.
    bool Active() const { return mActive; }
    void SetActive(bool ParaActive);
    std::string LastError() const;

    // The stream's rate and buffer length once opened; before that, what
    // will be asked for.
    double SampleRate() const { return mSampleRate; }
    unsigned BufferSize() const { return mBufferSize; }

    // The battle to play, or nullptr for silence. Once it returns, the
    // callback no longer reads the source it replaced (a buffer being filled
    // from it is waited for), which may then be destroyed.
    void SetSampleSource(TAudioCycleSource* ParaSource);
    // What the listener sets (see TAudioBufferFiller): the volume, 0 to 1;
    // the stereo width, 0 (mono) to 1; "Frequency", 1 to 1000; "Max Sounds"
    // (0 for every warrior); and the pair of channels that carries the sound.
    void SetVolume(double ParaVolume) { mFiller.SetVolume(ParaVolume); }
    double Volume() const { return mFiller.Volume(); }
    void SetPanorama(double ParaWidth) { mFiller.SetPanorama(ParaWidth); }
    double Panorama() const { return mFiller.Panorama(); }
    void SetFrequency(int ParaFrequency) { mFiller.SetFrequency(ParaFrequency); }
    int Frequency() const { return mFiller.Frequency(); }
    void SetMaxSounds(int ParaMaxSounds) { mFiller.SetMaxSounds(ParaMaxSounds); }
    int MaxSounds() const { return mFiller.MaxSounds(); }
    void SetChannelPair(int ParaPair) { mFiller.SetChannelPair(ParaPair); }
    int ChannelPair() const { return mFiller.ChannelPair(); }

    // Records what is played (the stereo sound, whichever channels carry it)
    // into a WAV file, across deactivations, until StopRecording or another
    // driver is chosen. Started while inactive, the file is created at the
    // next activation (when the stream's rate is known). False with the
    // reason when the file cannot be created.
    bool StartRecording(const std::string& ParaPath, std::string& ParaError);
    void StopRecording(std::string& ParaError);
    bool RecordingRequested() const { return !mRecordPath.empty(); }
    const TAudioRecorder& Recorder() const { return mRecorder; }

    std::uint64_t BuffersPlayed() const { return mBuffersPlayed.load(std::memory_order_relaxed); }
    std::uint64_t Underflows() const { return mUnderflows.load(std::memory_order_relaxed); }

private:
    struct TDriver;
    struct TStream;

    static int Callback(void* ParaOutput, void* ParaInput, unsigned int ParaFrames,
                        double ParaStreamTime, unsigned int ParaStatus, void* ParaUserData);
    void FillBuffer(float* ParaOutput, unsigned int ParaFrames);
    void FadeOut();
    bool OpenStream();
    void CloseStream();
    bool StartPendingRecording();

    std::vector<TDriver> mDrivers;
    std::vector<std::string> mDriverNames;
    int mDriverIndex = -1;
    std::unique_ptr<TStream> mStream;
    bool mActive = false;
    std::string mLastError;
    double mSampleRate = DefaultSampleRate;
    unsigned mBufferSize = DefaultBufferSize;
    unsigned mStreamChannels = 0;

    TAudioBufferFiller mFiller;
    std::atomic<TAudioCycleSource*> mSource{nullptr};
    // Set by the callback while it fills a buffer from mSource.
    std::atomic<bool> mFilling{false};
    TAudioRecorder mRecorder;
    std::string mRecordPath;

    std::atomic<std::uint64_t> mBuffersPlayed{0};
    std::atomic<std::uint64_t> mUnderflows{0};
};
