#pragma once

// One instruction of the binary warrior file that the assembler writes: the four codes
// as single bytes and the two numbers as 32-bit values, exactly as the file holds them.
// Nothing here checks the codes against the instruction tables or reduces the numbers
// into the core; whoever packs them into a core cell decides what to do with them.

#include <cstdint>

class TByteStream;

struct TRedcodeInstruction {
    std::uint8_t mCode = 0;            // opcode number (0 DAT .. 17 STP)
    std::uint8_t mModifier = 0;        // modifier number (0 .A .. 26 .BZ)
    std::uint8_t mAddressingModeA = 0; // A addressing mode (0 # .. 7 })
    std::uint8_t mAddressingModeB = 0; // B addressing mode
    std::int32_t mValueA = 0;          // A-number as stored, not reduced
    std::int32_t mValueB = 0;          // B-number as stored, not reduced

    // Size of one record in the file: four code bytes and two little-endian numbers.
    static constexpr std::uint64_t RecordSize = 12;

    // Reads the six fields in order from the current position. True when every field
    // arrived whole; stops at the first short read, and the fields read before it keep
    // their new values.
    bool LoadFromStream(TByteStream& ParaStream);
    // Writes the same twelve bytes; true when all of them were written.
    bool SaveToStream(TByteStream& ParaStream) const;

    bool operator==(const TRedcodeInstruction&) const = default;
};

using PRedcodeInstruction = TRedcodeInstruction*;
