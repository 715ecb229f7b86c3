#pragma once

// The building pass: turns each expanded statement into an instruction. It reads the
// opcode and modifier, splits and evaluates the operands (labels count from the
// current instruction), fills in the modes, operands and modifiers left out, and
// folds every number into 0 .. core size - 1.

#include "assembler/assembler_messages.h"
#include "assembler/assembler_settings.h"
#include "assembler/redcode_expander.h"
#include "authoring/unit_TRedcodeInstruction_version_001.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The modifier an instruction gets when none is written, from its opcode and modes.
std::uint8_t DefaultRedcodeModifier(std::uint8_t ParaCode, std::uint8_t ParaModeA,
                                    std::uint8_t ParaModeB);

// ParaValue reduced into 0 .. ParaCoreSize - 1.
std::int32_t FoldIntoCore(std::int64_t ParaValue, int ParaCoreSize);

// Evaluates ParaText (EQUs of the whole source substituted) as the operand of the
// instruction at ParaCurrent: a label's value is its distance from that instruction.
// Nothing, with an error reported at ParaLine, when it has no value.
std::optional<std::int32_t> EvaluateRedcodeOperand(const TRedcodeExpansion& ParaExpansion,
                                                   const TAssemblerSettings& ParaSettings,
                                                   TRedcodeRegisters& ParaRegisters,
                                                   std::string_view ParaText, int ParaCurrent,
                                                   int ParaLine,
                                                   TAssemblerMessageList& ParaMessages);

// One instruction per statement; statements with errors are reported and left out.
std::vector<TRedcodeInstruction> BuildRedcodeInstructions(const TRedcodeExpansion& ParaExpansion,
                                                          const TAssemblerSettings& ParaSettings,
                                                          TRedcodeRegisters& ParaRegisters,
                                                          TAssemblerMessageList& ParaMessages);
