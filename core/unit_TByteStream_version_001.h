#pragma once

// Byte streams for everything the engine saves and loads (a cell, the settings, the
// binary warrior file). Read and Write report how many bytes actually moved, so a
// caller can tell a short transfer from a whole one and fail cleanly instead of
// using half a record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

// The abstract stream: a sequence of bytes with a position.
class TByteStream {
public:
    TByteStream() = default;
    TByteStream(const TByteStream&) = delete;
    TByteStream& operator=(const TByteStream&) = delete;
    virtual ~TByteStream() = default;

    // Copies up to ParaCount bytes into ParaBuffer from the current position and
    // advances the position; returns the number of bytes copied (0 at the end).
    virtual std::size_t Read(void* ParaBuffer, std::size_t ParaCount) = 0;
    // Writes up to ParaCount bytes at the current position and advances it; returns
    // the number of bytes written, less than ParaCount when the stream is full.
    virtual std::size_t Write(const void* ParaBuffer, std::size_t ParaCount) = 0;

    // Total length of the stream in bytes.
    virtual std::uint64_t Size() const = 0;
    virtual std::uint64_t Position() const = 0;
    // Moves to ParaPosition (0..Size); false, position unchanged, when that fails.
    virtual bool SetPosition(std::uint64_t ParaPosition) = 0;
};

// Whole-value little-endian transfers of integers, the byte order of every format
// the engine streams. True only when all sizeof(T) bytes moved. A short read leaves
// ParaValue unchanged.
template <typename T> bool WriteLittleEndian(TByteStream& ParaStream, T ParaValue) {
    static_assert(std::is_integral_v<T>);
    using Unsigned = std::make_unsigned_t<T>;
    auto bits = static_cast<Unsigned>(ParaValue);
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<unsigned char>(bits & 0xFFu);
        bits = static_cast<Unsigned>(bits >> 4 >> 4);
    }
    return ParaStream.Write(bytes, sizeof(T)) == sizeof(T);
}

template <typename T> bool ReadLittleEndian(TByteStream& ParaStream, T& ParaValue) {
    static_assert(std::is_integral_v<T>);
    using Unsigned = std::make_unsigned_t<T>;
    unsigned char bytes[sizeof(T)];
    if (ParaStream.Read(bytes, sizeof(T)) != sizeof(T))
        return false;
    Unsigned bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        bits = static_cast<Unsigned>((bits << 4 << 4) | bytes[i]);
    ParaValue = static_cast<T>(bits);
    return true;
}

// A stream held in memory. It grows on write, up to an optional capacity limit;
// the limit lets tests (and callers with a fixed budget) see short writes.
class TMemoryStream final : public TByteStream {
public:
    static constexpr std::size_t NoLimit = std::numeric_limits<std::size_t>::max();

    TMemoryStream() = default;
    // A stream holding ParaBytes, positioned at its start (ready to be read).
    explicit TMemoryStream(std::vector<std::uint8_t> ParaBytes);

    std::size_t Read(void* ParaBuffer, std::size_t ParaCount) override;
    std::size_t Write(const void* ParaBuffer, std::size_t ParaCount) override;
    std::uint64_t Size() const override { return mBytes.size(); }
    std::uint64_t Position() const override { return mPosition; }
    bool SetPosition(std::uint64_t ParaPosition) override;

    // The largest Size the stream may reach; writes past it come up short.
    std::size_t CapacityLimit() const { return mCapacityLimit; }
    void SetCapacityLimit(std::size_t ParaLimit) { mCapacityLimit = ParaLimit; }

    const std::vector<std::uint8_t>& Bytes() const { return mBytes; }
    // Empties the stream and moves to its start; the capacity limit stays.
    void Clear();

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mPosition = 0;
    std::size_t mCapacityLimit = NoLimit;
};

// A stream on a file of the host's file system.
class TFileStream final : public TByteStream {
public:
    enum TFileStreamMode : std::uint8_t {
        fsm_read,   // open an existing file for reading
        fsm_create, // create the file, or empty an existing one, for writing
    };

    // Opens the file; check IsOpen (and ErrorText) before use. A stream that failed
    // to open reads and writes nothing.
    TFileStream(const std::string& ParaFileName, TFileStreamMode ParaMode);
    ~TFileStream() override;

    bool IsOpen() const { return mFile != nullptr; }
    // Why the file could not be opened (empty when it is open).
    const std::string& ErrorText() const { return mErrorText; }

    std::size_t Read(void* ParaBuffer, std::size_t ParaCount) override;
    std::size_t Write(const void* ParaBuffer, std::size_t ParaCount) override;
    std::uint64_t Size() const override;
    std::uint64_t Position() const override;
    bool SetPosition(std::uint64_t ParaPosition) override;
    // Writes buffered bytes to the file; false when that fails.
    bool Flush();

private:
    std::FILE* mFile = nullptr;
    std::string mErrorText;
};
