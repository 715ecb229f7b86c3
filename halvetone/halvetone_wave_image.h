#pragma once

// PCM wave images in memory, written and read with libsndfile through its virtual
// I/O, so that a sound is a complete RIFF WAVE file before it reaches the player or a
// file on disk.

#include <cstdint>
#include <vector>

// Halvetone's sound format: 16-bit PCM, two channels, 44100 frames per second.
inline constexpr int kWaveSampleRate = 44100;
inline constexpr int kWaveChannels = 2;

// A growable byte buffer with a position, the target of the wave writer.
struct TmemoryStream {
    std::vector<std::uint8_t> mBytes;
    std::int64_t mPosition = 0;

    void Clear() {
        mBytes.clear();
        mPosition = 0;
    }
};

// Writes a wave image into a memory stream it does not own. Each WriteWave replaces
// the stream's content with one complete wave.
class TWaveStreamAdapter {
public:
    explicit TWaveStreamAdapter(TmemoryStream& ParaStream) : mStream(ParaStream) {}

    // Interleaved samples, left first; an odd last sample (half a frame) is left out.
    // Raises EAudioError when libsndfile refuses.
    void WriteWave(const std::vector<std::int16_t>& ParaSamples, std::size_t ParaCount);

private:
    TmemoryStream& mStream;
};

// The interleaved samples of a wave image; raises EAudioError when the image is not
// Halvetone's 16-bit stereo 44100 Hz format.
std::vector<std::int16_t> ReadWaveImage(const TmemoryStream& ParaStream);
