#pragma once

// A warrior as the binary warrior file carries it: name, author, start offset and
// instructions. The assembler writes the file and the assembler driver reads it back.
//
// File layout (all numbers little-endian two's complement, no header, no checksum):
//   2 bytes   name length Ln (signed); Ln bytes of name when Ln > 0
//   2 bytes   author length La (signed); La bytes of author when La > 0
//   4 bytes   start offset (signed; only the low 16 bits are kept)
//   4 bytes   instruction count N (signed)
//   12 * N    instruction records (see TRedcodeInstruction)
//
// A warrior with a PIN (its P-space is shared with warriors of the same PIN) has
// eight more bytes after the last instruction: the four bytes "PIN\0" and the PIN,
// signed 32 bit. Files without them (all those written before PINs were carried) are
// read as they are: the warrior has no PIN.
//
// Name and author are 8-bit text: each char of the strings is one byte of the file,
// kept as it is. A zero or negative length reads nothing and keeps the old text, so a
// warrior that is loaded again keeps whatever the new file leaves out.

#include "authoring/unit_TRedcodeInstruction_version_001.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TByteStream;

class TRedcodeWarrior {
public:
    TRedcodeWarrior() = default;

    const std::string& Name() const { return mName; }
    void SetName(const std::string& ParaName) { mName = ParaName; }
    const std::string& Author() const { return mAuthor; }
    void SetAuthor(const std::string& ParaAuthor) { mAuthor = ParaAuthor; }

    std::int32_t Size() const { return mSize; }
    // Resizes the instructions: added entries are all zero, entries past the new count
    // are dropped. A negative count is ignored.
    void SetSize(std::int32_t ParaSize);

    // The PIN its source declared, if it declared one.
    std::optional<std::int32_t> PSpacePin() const { return mPSpacePin; }
    void SetPSpacePin(std::optional<std::int32_t> ParaPin) { mPSpacePin = ParaPin; }

    std::int16_t InstructionStart() const { return mInstructionStart; }
    void SetInstructionStart(std::int16_t ParaStart) { mInstructionStart = ParaStart; }

    // The instruction at ParaIndex, or null when ParaIndex is not in 0 .. Size - 1.
    // Valid until the next resize or load.
    PRedcodeInstruction GetInstructionPointer(std::int32_t ParaIndex);
    const TRedcodeInstruction* GetInstructionPointer(std::int32_t ParaIndex) const;
    const std::vector<TRedcodeInstruction>& Instructions() const { return mInstruction; }

    // Reads one warrior from the current position. True when the whole warrior was
    // read. On False the fields read so far keep their new values. An instruction
    // count that is negative or needs more bytes than the stream has left fails
    // before anything is allocated, leaving Size and the instructions as they were.
    bool LoadFromStream(TByteStream& ParaStream);
    // Writes the warrior in the same layout. False when a write comes up short, or
    // when the name or author is longer than the 32767 bytes its length field holds.
    bool SaveToStream(TByteStream& ParaStream) const;

    // The same on a whole file; False also when the file cannot be opened.
    bool LoadFromFile(const std::string& ParaFileName);
    bool SaveToFile(const std::string& ParaFileName) const;

    // Longest name or author the file can carry.
    static constexpr std::size_t MaxTextLength = 32767;

private:
    std::string mName = "unknown";
    std::string mAuthor = "unknown";
    std::int32_t mSize = 0;
    std::int16_t mInstructionStart = 0;
    std::vector<TRedcodeInstruction> mInstruction;
    std::optional<std::int32_t> mPSpacePin;
};
