#pragma once

// A 16-bit PCM WAV file written through libsndfile, for the recorder and the battle
// program's --sound. The library is loaded the first time a file is opened, not when
// the program starts: it brings seven codec libraries with it, which every battle
// from the command line would otherwise map and relocate for nothing.

#include <cstddef>
#include <string>

struct sf_private_tag;
struct TSoundFileFunctions;

class TWaveFileWriter {
public:
    TWaveFileWriter() = default;
    TWaveFileWriter(const TWaveFileWriter&) = delete;
    TWaveFileWriter& operator=(const TWaveFileWriter&) = delete;
    ~TWaveFileWriter();

    // Creates ParaPath (replacing a file there); false, with the reason, when the
    // library cannot be loaded or the file cannot be created.
    bool Open(const std::string& ParaPath, int ParaSampleRate, int ParaChannels,
              std::string& ParaError);
    // Appends ParaFrameCount interleaved frames; samples beyond -1..1 are clipped.
    bool Write(const float* ParaFrames, std::size_t ParaFrameCount);
    // Why the last Write failed.
    std::string Error() const;
    // Completes the file; false, with the reason, when it could not be completed.
    bool Close(std::string& ParaError);

private:
    const TSoundFileFunctions* mLibrary = nullptr;
    sf_private_tag* mHandle = nullptr;
};
