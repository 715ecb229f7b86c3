#pragma once

// The building pass: turns each instruction statement into an instruction. It reads
// the opcode and modifier, splits and evaluates the operands (labels count from the
// current instruction), fills in the modes, operands and modifiers left out, and
// folds every number into 0 .. core size - 1.

#include "assembler/assembler_messages.h"
#include "assembler/assembler_settings.h"
#include "assembler/redcode_expression.h"
#include "assembler/redcode_label_collection.h"
#include "assembler/redcode_statement.h"
#include "authoring/unit_TRedcodeInstruction_version_001.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The modifier an instruction gets when none is written, from its opcode and modes.
std::uint8_t DefaultRedcodeModifier(std::uint8_t ParaCode, std::uint8_t ParaModeA,
                                    std::uint8_t ParaModeB);

// ParaValue reduced into 0 .. ParaCoreSize - 1.
std::int32_t FoldIntoCore(std::int64_t ParaValue, int ParaCoreSize);

// Where an expression stands: a label's value is its distance from instruction
// mOrigin, and CURLINE is mCurrentLine, the number of instructions before it.
struct TRedcodePlace {
    int mOrigin = 0;
    int mCurrentLine = 0;
    int mLine = 0; // the source line messages name
};

// Evaluates ParaTokens (EQUs already substituted) at ParaPlace. Nothing, with an
// error reported on its line, when it has no value.
std::optional<std::int64_t>
EvaluateRedcodeOperand(const TRedcodeLabels& ParaLabels, const TAssemblerSettings& ParaSettings,
                       TRedcodeRegisters& ParaRegisters, std::span<const TRedcodeToken> ParaTokens,
                       const TRedcodePlace& ParaPlace, TAssemblerMessageList& ParaMessages);

// One instruction per instruction statement (other statements are passed over);
// those with errors are reported and stand as placeholders.
std::vector<TRedcodeInstruction>
BuildRedcodeInstructions(const std::vector<TRedcodeStatement>& ParaStatements,
                         const TRedcodeLabels& ParaLabels, const TAssemblerSettings& ParaSettings,
                         TRedcodeRegisters& ParaRegisters, TAssemblerMessageList& ParaMessages);
