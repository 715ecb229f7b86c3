/*
 * Reads and writes one instruction record as twelve little-endian bytes: the four one-byte codes,
 * then the two 32-bit numbers.
 */
#include "authoring/unit_TRedcodeInstruction_version_001.h"

#include "core/unit_TByteStream_version_001.h"

bool TRedcodeInstruction::LoadFromStream(TByteStream& ParaStream) {
    return ReadLittleEndian(ParaStream, mCode) && ReadLittleEndian(ParaStream, mModifier) &&
           ReadLittleEndian(ParaStream, mAddressingModeA) &&
           ReadLittleEndian(ParaStream, mAddressingModeB) &&
           ReadLittleEndian(ParaStream, mValueA) && ReadLittleEndian(ParaStream, mValueB);
}

bool TRedcodeInstruction::SaveToStream(TByteStream& ParaStream) const {
    // The field order here must match LoadFromStream exactly; if the two orders differ, a saved
    // warrior reads back with its fields swapped.
    return WriteLittleEndian(ParaStream, mCode) && WriteLittleEndian(ParaStream, mModifier) &&
           WriteLittleEndian(ParaStream, mAddressingModeA) &&
           WriteLittleEndian(ParaStream, mAddressingModeB) &&
           WriteLittleEndian(ParaStream, mValueA) && WriteLittleEndian(ParaStream, mValueB);
}
