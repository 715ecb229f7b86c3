#pragma once

// Where a rendered wave image goes: to the default audio output device, played to the
// end before the call returns, or appended to a WAV file without any waiting.

#include "halvetone/halvetone_wave_image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TwaveOutput {
public:
    virtual ~TwaveOutput() = default;
    // Returns when the wave has been played (or written) completely.
    virtual void PlayWave(const TmemoryStream& ParaWave) = 0;
};

// Plays waves on the default output device. The device is opened once, at creation;
// no device raises EAudioError.
std::unique_ptr<TwaveOutput> CreateAudioPlayer();

// Appends every wave to one WAV file: a missing or empty file is started anew, an
// existing one must already be 16-bit stereo PCM at 44100 Hz and is added to, so no
// earlier recording is lost. Raises EAudioError when the file cannot be used.
std::unique_ptr<TwaveOutput> CreateWaveFileAppender(const std::string& ParaFileName);
