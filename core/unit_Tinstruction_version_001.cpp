/*
 * Implements the cell's field packing, its range repair, its six-byte stream form, its similarity
 * score, and checked mnemonic look-ups. Secure uses SecureNumber, and SecureNumber uses
 * WarpAround. The stream methods move mCompressed, then the A-number, then the B-number through
 * the little-endian helpers.
 */
#include "core/unit_Tinstruction_version_001.h"

#include "core/unit_TByteStream_version_001.h"

#include <cstdlib>

const char* InstructionCodeText(unsigned ParaCode) {
    return ParaCode < InstructionCodeString.size() ? InstructionCodeString[ParaCode] : "???";
}

const char* InstructionModifierText(unsigned ParaModifier) {
    return ParaModifier < InstructionModifierString.size() ? InstructionModifierString[ParaModifier]
                                                           : ".??";
}

const char* InstructionAddressingText(unsigned ParaAddressing) {
    return ParaAddressing < InstructionAddressingString.size()
               ? InstructionAddressingString[ParaAddressing]
               : "?";
}

void Tinstruction::xSet(std::uint8_t ParaCode, std::uint8_t ParaModifier,
                        std::uint8_t ParaAddressingA, std::uint16_t ParaValueA,
                        std::uint8_t ParaAddressingB, std::uint16_t ParaValueB) {
    // Masking to 5, 5, 3 and 3 bits keeps an over-wide argument from spilling into a neighbouring
    // field.
    mCompressed = CompressInstruction(ParaCode & 31u, ParaModifier & 31u, ParaAddressingA & 7u,
                                      ParaAddressingB & 7u);
    mValueA = ParaValueA;
    mValueB = ParaValueB;
}

namespace {

// Cores up to this size are those in which a number was once a signed 16-bit value.
constexpr int LargestSignedNumberCore = 32768;

} // namespace

std::uint16_t Tinstruction::SecureNumber(std::uint16_t ParaValue, int ParaCoreSize) {
    // Numbers already in range are returned unchanged.
    if (ParaValue < ParaCoreSize)
        return ParaValue;
    // Example: in a core of 8000, the value 65535 is read as -1 and wraps to 7999. In a core of
    // 40000, the value 45000 stays 45000 and wraps to 5000.
    const int value = ParaCoreSize <= LargestSignedNumberCore
                          ? static_cast<int>(static_cast<std::int16_t>(ParaValue))
                          : static_cast<int>(ParaValue);
    return WarpAround(value, ParaCoreSize);
}

void Tinstruction::Secure(int ParaCoreSize) {
    // The modes need no reduction because three bits hold only 0..7, and all of those are legal.
    mCompressed =
        CompressInstruction(Code() % InstructionCodeTotal, Modifier() % InstructionModifierTotal,
                            AddressingA(), AddressingB());
    mValueA = SecureNumber(mValueA, ParaCoreSize);
    mValueB = SecureNumber(mValueB, ParaCoreSize);
}

bool Tinstruction::SaveToStream(TByteStream& ParaStream) const {
    // The && chain stops at the first failed write, so no later field is written after a short
    // one.
    return WriteLittleEndian(ParaStream, mCompressed) && WriteLittleEndian(ParaStream, mValueA) &&
           WriteLittleEndian(ParaStream, mValueB);
}

bool Tinstruction::LoadFromStream(TByteStream& ParaStream) {
    return ReadLittleEndian(ParaStream, mCompressed) && ReadLittleEndian(ParaStream, mValueA) &&
           ReadLittleEndian(ParaStream, mValueB);
}

namespace {

// 100 minus the absolute difference scaled to the field's largest difference.
double FieldScore(int ParaMine, int ParaTheirs, int ParaLargestDifference) {
    const double difference = std::abs(ParaTheirs - ParaMine);
    // Example: codes 1 and 4 with a largest difference of 17 score 100 - 3/17*100, about 82.4.
    return 100.0 - difference / ParaLargestDifference * 100.0;
}

} // namespace

double Tinstruction::SimilarityPercentage(const Tinstruction& ParaInstruction,
                                          int ParaCoreSize) const {
    // A core of one cell has only one number; keep the division defined.
    const int largestNumberDifference = ParaCoreSize > 1 ? ParaCoreSize - 1 : 1;
    double sum = 0.0;
    sum += FieldScore(Code(), ParaInstruction.Code(), InstructionCodeTotal - 1);
    sum += FieldScore(Modifier(), ParaInstruction.Modifier(), InstructionModifierTotal - 1);
    sum += FieldScore(AddressingA(), ParaInstruction.AddressingA(), InstructionAddressingTotal - 1);
    sum += FieldScore(AddressingB(), ParaInstruction.AddressingB(), InstructionAddressingTotal - 1);
    sum += FieldScore(mValueA, ParaInstruction.mValueA, largestNumberDifference);
    sum += FieldScore(mValueB, ParaInstruction.mValueB, largestNumberDifference);
    // Each of the six fields weighs one sixth, so identical cells score 100.
    return sum / 6.0;
}

std::uint16_t Tinstruction::WarpAround(int ParaValue, int ParaSize) {
    if (ParaSize <= 0)
        return 0;
    // The % operator keeps the sign of the dividend, so -1 % 8000 is -1, and the correction below
    // turns it into 7999.
    int result = ParaValue % ParaSize;
    if (result < 0)
        result += ParaSize;
    return static_cast<std::uint16_t>(result);
}
