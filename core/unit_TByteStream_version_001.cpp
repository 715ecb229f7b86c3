/*
 * Implements the two concrete byte streams: a memory stream backed by a vector that grows on write
 * up to its capacity limit, and a stream over a stdio FILE opened in binary mode. Both return the
 * number of bytes that actually moved, which is how the little-endian helpers detect a short
 * transfer. The memory stream keeps its own position. The file stream takes its position and size
 * from ftell and fseek.
 */
#include "core/unit_TByteStream_version_001.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

// ---------------------------------------------------------------- TMemoryStream

TMemoryStream::TMemoryStream(std::vector<std::uint8_t> ParaBytes) : mBytes(std::move(ParaBytes)) {}

std::size_t TMemoryStream::Read(void* ParaBuffer, std::size_t ParaCount) {
    // At the end no bytes are left. Checking this first also keeps the subtraction below from
    // wrapping.
    if (mPosition >= mBytes.size())
        return 0;
    // Example: with 10 bytes at position 7, a request for 5 copies 3 and returns 3.
    const std::size_t count = std::min(ParaCount, mBytes.size() - mPosition);
    // A zero count skips memcpy, so an empty request never hands memcpy its pointers.
    if (count > 0)
        std::memcpy(ParaBuffer, mBytes.data() + mPosition, count);
    mPosition += count;
    return count;
}

std::size_t TMemoryStream::Write(const void* ParaBuffer, std::size_t ParaCount) {
    // Once the position reaches the limit, no byte fits. This check also keeps the subtraction
    // below from wrapping.
    if (mPosition >= mCapacityLimit)
        return 0;
    // Example: with limit 8 and position 6, a request for 4 writes 2 bytes and returns 2.
    const std::size_t count = std::min(ParaCount, mCapacityLimit - mPosition);
    if (count == 0)
        return 0;
    // A write over existing bytes overwrites them in place. The vector grows only when the write
    // runs past the current end.
    if (mPosition + count > mBytes.size())
        mBytes.resize(mPosition + count);
    std::memcpy(mBytes.data() + mPosition, ParaBuffer, count);
    mPosition += count;
    return count;
}

bool TMemoryStream::SetPosition(std::uint64_t ParaPosition) {
    // A position equal to Size is allowed; a write there appends. A position beyond Size would
    // leave a gap, so it is refused.
    if (ParaPosition > mBytes.size())
        return false;
    mPosition = static_cast<std::size_t>(ParaPosition);
    return true;
}

void TMemoryStream::Clear() {
    mBytes.clear();
    // Resetting the position keeps it within 0..Size of the now empty vector, the range
    // SetPosition otherwise enforces.
    mPosition = 0;
}

// ------------------------------------------------------------------ TFileStream

TFileStream::TFileStream(const std::string& ParaFileName, TFileStreamMode ParaMode) {
    // fsm_read opens with "rb". Any other mode opens with "wb", which creates the file or
    // truncates it.
    mFile = std::fopen(ParaFileName.c_str(), ParaMode == fsm_read ? "rb" : "wb");
    // errno is read directly after the failed fopen, before another call can change it.
    if (mFile == nullptr)
        mErrorText = "cannot open \"" + ParaFileName + "\": " + std::strerror(errno);
}

// fclose flushes buffered writes but its result is discarded here, so callers who need to know
// about a write failure call Flush first.
TFileStream::~TFileStream() {
    if (mFile != nullptr)
        std::fclose(mFile);
}

std::size_t TFileStream::Read(void* ParaBuffer, std::size_t ParaCount) {
    if (mFile == nullptr || ParaCount == 0)
        return 0;
    // With an element size of 1, fread returns the byte count directly. The count is short at end
    // of file or on error.
    return std::fread(ParaBuffer, 1, ParaCount, mFile);
}

std::size_t TFileStream::Write(const void* ParaBuffer, std::size_t ParaCount) {
    if (mFile == nullptr || ParaCount == 0)
        return 0;
    return std::fwrite(ParaBuffer, 1, ParaCount, mFile);
}

std::uint64_t TFileStream::Size() const {
    if (mFile == nullptr)
        return 0;
    // Size measures the file by seeking to the end and back, so it moves the FILE position for a
    // moment even though the method is const.
    const long here = std::ftell(mFile);
    // A failed ftell or seek makes Size report 0.
    if (here < 0 || std::fseek(mFile, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(mFile);
    // Returns to the position the caller had.
    std::fseek(mFile, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::uint64_t TFileStream::Position() const {
    if (mFile == nullptr)
        return 0;
    const long here = std::ftell(mFile);
    return here < 0 ? 0 : static_cast<std::uint64_t>(here);
}

bool TFileStream::SetPosition(std::uint64_t ParaPosition) {
    // The target must lie in 0..Size and fit the long offset that fseek takes. A refused target
    // leaves the position as it was.
    if (mFile == nullptr || ParaPosition > Size() ||
        ParaPosition > static_cast<std::uint64_t>(std::numeric_limits<long>::max()))
        return false;
    return std::fseek(mFile, static_cast<long>(ParaPosition), SEEK_SET) == 0;
}

bool TFileStream::Flush() {
    // Also false when the file never opened.
    return mFile != nullptr && std::fflush(mFile) == 0;
}
