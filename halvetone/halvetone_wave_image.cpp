#include "halvetone/halvetone_wave_image.h"

#include "halvetone/halvetone_errors.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <string>

namespace {

TmemoryStream& StreamOf(void* ParaUserData) {
    return *static_cast<TmemoryStream*>(ParaUserData);
}

sf_count_t StreamLength(void* ParaUserData) {
    return static_cast<sf_count_t>(StreamOf(ParaUserData).mBytes.size());
}

sf_count_t StreamSeek(sf_count_t ParaOffset, int ParaWhence, void* ParaUserData) {
    TmemoryStream& stream = StreamOf(ParaUserData);
    sf_count_t base = 0;
    if (ParaWhence == SEEK_CUR) {
        base = stream.mPosition;
    } else if (ParaWhence == SEEK_END) {
        base = static_cast<sf_count_t>(stream.mBytes.size());
    }
    const sf_count_t target = base + ParaOffset;
    if (target < 0) {
        return -1;
    }
    stream.mPosition = target;
    return target;
}

sf_count_t StreamRead(void* ParaBuffer, sf_count_t ParaCount, void* ParaUserData) {
    TmemoryStream& stream = StreamOf(ParaUserData);
    const auto size = static_cast<sf_count_t>(stream.mBytes.size());
    const sf_count_t available = std::max<sf_count_t>(0, size - stream.mPosition);
    const sf_count_t count = std::min(ParaCount, available);
    if (count > 0) {
        std::memcpy(ParaBuffer, stream.mBytes.data() + stream.mPosition,
                    static_cast<std::size_t>(count));
        stream.mPosition += count;
    }
    return count;
}

sf_count_t StreamWrite(const void* ParaBuffer, sf_count_t ParaCount, void* ParaUserData) {
    TmemoryStream& stream = StreamOf(ParaUserData);
    const auto end = static_cast<std::size_t>(stream.mPosition + ParaCount);
    if (end > stream.mBytes.size()) {
        stream.mBytes.resize(end);
    }
    std::memcpy(stream.mBytes.data() + stream.mPosition, ParaBuffer,
                static_cast<std::size_t>(ParaCount));
    stream.mPosition += ParaCount;
    return ParaCount;
}

sf_count_t StreamTell(void* ParaUserData) {
    return StreamOf(ParaUserData).mPosition;
}

SF_VIRTUAL_IO MemoryStreamIO() {
    return SF_VIRTUAL_IO{StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
}

struct TSndfileCloser {
    void operator()(SNDFILE* ParaFile) const { sf_close(ParaFile); }
};
using TSndfileHandle = std::unique_ptr<SNDFILE, TSndfileCloser>;

[[noreturn]] void RaiseSndfileError(const char* ParaWhat, SNDFILE* ParaFile) {
    throw EAudioError(std::string(ParaWhat) + ": " + sf_strerror(ParaFile));
}

} // namespace

void TWaveStreamAdapter::WriteWave(const std::vector<std::int16_t>& ParaSamples,
                                   std::size_t ParaCount) {
    mStream.Clear();
    SF_INFO format{};
    format.samplerate = kWaveSampleRate;
    format.channels = kWaveChannels;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SF_VIRTUAL_IO io = MemoryStreamIO();
    TSndfileHandle wave(sf_open_virtual(&io, SFM_WRITE, &format, &mStream));
    if (!wave) {
        RaiseSndfileError("Cannot start a wave image", nullptr);
    }
    const std::size_t count = std::min(ParaCount, ParaSamples.size());
    const auto frames = static_cast<sf_count_t>(count / kWaveChannels);
    if (sf_writef_short(wave.get(), ParaSamples.data(), frames) != frames) {
        RaiseSndfileError("Cannot write a wave image", wave.get());
    }
    // Closing fixes the chunk sizes in the header.
    wave.reset();
}

std::vector<std::int16_t> ReadWaveImage(const TmemoryStream& ParaStream) {
    TmemoryStream copy{ParaStream.mBytes, 0};
    SF_INFO format{};
    SF_VIRTUAL_IO io = MemoryStreamIO();
    TSndfileHandle wave(sf_open_virtual(&io, SFM_READ, &format, &copy));
    if (!wave) {
        RaiseSndfileError("Cannot read a wave image", nullptr);
    }
    if (format.channels != kWaveChannels || format.samplerate != kWaveSampleRate ||
        (format.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
        throw EAudioError("The wave image is not 16-bit stereo PCM at 44100 Hz");
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(format.frames) * kWaveChannels);
    const sf_count_t read = sf_readf_short(wave.get(), samples.data(), format.frames);
    samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) * kWaveChannels);
    return samples;
}
