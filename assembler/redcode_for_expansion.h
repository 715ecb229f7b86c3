#pragma once

// The FOR/ROF pass: walks the tokenized lines once, in order, and
//  - repeats each FOR ... ROF block as often as its count says, with its counter
//    substituted (FOR 0 makes a block comment),
//  - walks the lines of an EQU text that stands for statements as it walks source
//    lines, so that such a text may hold a FOR block of its own,
//  - reads every line it keeps as a statement (see redcode_statement.h), giving the
//    labels written alone on a line to what follows: the next instruction, or an EQU
//    that has no name of its own, or (the last of them) a FOR as its counter,
//  - stops after END.
//
// A FOR count is needed when its line is reached, so the pass keeps the labels and
// EQUs defined so far to evaluate it; reporting faults in them is left to the EQU and
// label passes. The operands of instructions may still name labels and EQUs defined
// further down: they are substituted and evaluated by the later passes.

#include "assembler/assembler_messages.h"
#include "assembler/assembler_settings.h"
#include "assembler/redcode_expression.h"
#include "assembler/redcode_source.h"
#include "assembler/redcode_statement.h"

#include <cstddef>
#include <vector>

struct TRedcodeForExpansion {
    std::vector<TRedcodeStatement> mStatements;
    std::vector<TRedcodeName> mCounters; // each FOR counter with the line of its FOR
};

// Bounds that keep a hostile source from running for ever or filling memory. Every
// line walked and every repetition of a block, empty or not, counts against the
// line budget.
inline constexpr int RedcodeMaxForCount = 65536;
// Each FOR block inside another takes stack, so the depth is bounded too.
inline constexpr int RedcodeMaxForNesting = 256;
inline constexpr std::size_t RedcodeMaxExpandedLines = 250000;
inline constexpr std::size_t RedcodeMaxExpandedBytes = 4 * 1024 * 1024;

// ParaRegisters are the expression registers, shared with the later passes.
TRedcodeForExpansion ExpandRedcodeForBlocks(const std::vector<TRedcodeLine>& ParaLines,
                                            const TAssemblerSettings& ParaSettings,
                                            TRedcodeRegisters& ParaRegisters,
                                            TAssemblerMessageList& ParaMessages);
