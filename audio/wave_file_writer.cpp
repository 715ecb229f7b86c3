/*
 * Writes 16-bit PCM WAV files through libsndfile, whose functions are looked up at run time with
 * dlopen and dlsym rather than linked. The first Open loads the library once into a function-local
 * static; a load or lookup failure is kept and returned by every later Open. Open closes any file
 * already open, then creates the new one with clipping on. Write appends frames, Error reports the
 * handle's last error, and Close or the destructor finishes the file.
 */
#include "audio/wave_file_writer.h"

#include <sndfile.h>

#include <dlfcn.h>

// The library's soname, as its run-time package installs it.
constexpr const char* SoundFileLibraryName = "libsndfile.so.1";

// Pointers to the six library functions used, typed from their declarations in sndfile.h so that
// calls through them are checked as direct calls would be.
struct TSoundFileFunctions {
    decltype(&sf_open) mOpen;
    decltype(&sf_command) mCommand;
    decltype(&sf_writef_float) mWriteFrames;
    decltype(&sf_close) mClose;
    decltype(&sf_strerror) mErrorText;
    decltype(&sf_error_number) mErrorNumberText;
};

namespace {

// The result of one load attempt: either all six functions or the reason they could not be had.
struct TLoadedLibrary {
    TSoundFileFunctions mFunctions{};
    std::string mError; // empty when loaded
};

// Looks up ParaName; on failure it writes which symbol is missing into ParaError and leaves
// ParaFunction unchanged.
template <typename TFunction>
bool Resolve(void* ParaLibrary, const char* ParaName, TFunction& ParaFunction,
             std::string& ParaError) {
    void* const symbol = dlsym(ParaLibrary, ParaName);
    if (symbol == nullptr) {
        ParaError = std::string(SoundFileLibraryName) + " has no " + ParaName;
        return false;
    }
    ParaFunction = reinterpret_cast<TFunction>(symbol);
    return true;
}

TLoadedLibrary LoadLibrary() {
    TLoadedLibrary loaded;
    // Kept loaded for the rest of the program.
    void* const library = dlopen(SoundFileLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* const reason = dlerror();
        loaded.mError = std::string("cannot load the sound file library: ") +
                        (reason != nullptr ? reason : SoundFileLibraryName);
        return loaded;
    }
    TSoundFileFunctions& functions = loaded.mFunctions;
    // The && chain stops at the first missing symbol, so mError names only that one.
    const bool resolved =
        Resolve(library, "sf_open", functions.mOpen, loaded.mError) &&
        Resolve(library, "sf_command", functions.mCommand, loaded.mError) &&
        Resolve(library, "sf_writef_float", functions.mWriteFrames, loaded.mError) &&
        Resolve(library, "sf_close", functions.mClose, loaded.mError) &&
        Resolve(library, "sf_strerror", functions.mErrorText, loaded.mError) &&
        Resolve(library, "sf_error_number", functions.mErrorNumberText, loaded.mError);
    if (!resolved)
        loaded.mError = "cannot load the sound file library: " + loaded.mError;
    return loaded;
}

// Loaded once, by whichever thread opens a file first.
const TSoundFileFunctions* SoundFileFunctions(std::string& ParaError) {
    // A static local is initialised once even with concurrent callers, so LoadLibrary runs a
    // single time and a failure is never retried.
    static const TLoadedLibrary loaded = LoadLibrary();
    if (!loaded.mError.empty()) {
        ParaError = loaded.mError;
        return nullptr;
    }
    return &loaded.mFunctions;
}

} // namespace

TWaveFileWriter::~TWaveFileWriter() {
    if (mHandle != nullptr)
        mLibrary->mClose(mHandle);
}

bool TWaveFileWriter::Open(const std::string& ParaPath, int ParaSampleRate, int ParaChannels,
                           std::string& ParaError) {
    std::string closeError;
    // Any error from closing the previous file is dropped; only the new file's outcome is
    // reported.
    Close(closeError);
    mLibrary = SoundFileFunctions(ParaError);
    if (mLibrary == nullptr)
        return false;
    SF_INFO info{};
    info.samplerate = ParaSampleRate;
    info.channels = ParaChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    mHandle = mLibrary->mOpen(ParaPath.c_str(), SFM_WRITE, &info);
    if (mHandle == nullptr) {
        // With a null handle, sf_strerror reports why the last sf_open failed.
        ParaError = "cannot write \"" + ParaPath + "\": " + mLibrary->mErrorText(nullptr);
        return false;
    }
    // The samples are meant to stay within -1..1; keep the conversion from wrapping
    // round should one reach 1 or beyond.
    mLibrary->mCommand(mHandle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool TWaveFileWriter::Write(const float* ParaFrames, std::size_t ParaFrameCount) {
    if (mHandle == nullptr)
        return false;
    const auto frames = static_cast<sf_count_t>(ParaFrameCount);
    // True only when every frame was written; a short count is a failure, and Error then says why.
    return mLibrary->mWriteFrames(mHandle, ParaFrames, frames) == frames;
}

std::string TWaveFileWriter::Error() const {
    if (mHandle == nullptr)
        return "the file is not open";
    return mLibrary->mErrorText(mHandle);
}

bool TWaveFileWriter::Close(std::string& ParaError) {
    if (mHandle == nullptr)
        return true;
    const int result = mLibrary->mClose(mHandle);
    // Cleared before the result is checked, so a failed close is not attempted again by the
    // destructor.
    mHandle = nullptr;
    if (result != 0) {
        ParaError = mLibrary->mErrorNumberText(result);
        return false;
    }
    return true;
}
