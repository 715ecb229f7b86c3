#include "authoring/redcode_warrior_packing.h"

#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "simulation/unit_TSimulatorWarrior_version_001.h"

#include <algorithm>

namespace {

// The whole 32-bit number is folded, not only its low 16 bits, so a number written
// as CoreSize + 1 lands on cell 1 as the assembler meant it.
std::uint16_t FoldIntoCore(std::int32_t ParaValue, std::int32_t ParaCoreSize) {
    std::int64_t folded = static_cast<std::int64_t>(ParaValue) % ParaCoreSize;
    if (folded < 0)
        folded += ParaCoreSize;
    return static_cast<std::uint16_t>(folded);
}

std::uint8_t FoldCode(std::uint8_t ParaCode, int ParaTotal) {
    return static_cast<std::uint8_t>(ParaCode % ParaTotal);
}

} // namespace

Tinstruction PackRedcodeInstruction(const TRedcodeInstruction& ParaInstruction,
                                    std::int32_t ParaCoreSize) {
    Tinstruction cell;
    cell.xSet(FoldCode(ParaInstruction.mCode, InstructionCodeTotal),
              FoldCode(ParaInstruction.mModifier, InstructionModifierTotal),
              FoldCode(ParaInstruction.mAddressingModeA, InstructionAddressingTotal),
              FoldIntoCore(ParaInstruction.mValueA, ParaCoreSize),
              FoldCode(ParaInstruction.mAddressingModeB, InstructionAddressingTotal),
              FoldIntoCore(ParaInstruction.mValueB, ParaCoreSize));
    return cell;
}

void PackRedcodeWarrior(const TRedcodeWarrior& ParaSource, TSimulatorWarrior& ParaTarget,
                        std::int32_t ParaCoreSize) {
    ParaTarget.SetSize(ParaSource.Size());
    ParaTarget.SetInstructionStart(ParaSource.InstructionStart());
    TinstructionArray& code = ParaTarget.Instruction();
    const auto& instructions = ParaSource.Instructions();
    const std::size_t count = std::min(code.size(), instructions.size());
    for (std::size_t cell = 0; cell < count; ++cell)
        code[cell] = PackRedcodeInstruction(instructions[cell], ParaCoreSize);
}
