#pragma once

// A statement is one line of Redcode after FOR/ROF expansion, read for what it is: an
// instruction, an EQU, ORG, END or PIN, an ;assert, or labels that name what follows
// the last instruction. The passes after the FOR/ROF pass take and return statements.

#include "assembler/redcode_lexer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A name and the source line that gives it (a label, an EQU name, a FOR counter).
struct TRedcodeName {
    std::string mName;
    int mLine = 0;

    bool operator==(const TRedcodeName&) const = default;
};

// The message for a name given a second time on line ParaLine, first on
// ParaFirstLine (the same line when a FOR block repeats it).
inline std::string RedcodeDefinedTwice(const std::string& ParaName, int ParaLine,
                                       int ParaFirstLine) {
    return "'" + ParaName + "' defined twice" +
           (ParaLine == ParaFirstLine ? std::string(" (its line is repeated)")
                                      : " (also on line " + std::to_string(ParaFirstLine) + ")");
}

// The FOR counters in force at a statement, innermost last. An EQU text is
// substituted where it is used, so it sees the counters of that place.
using TRedcodeCounters = std::vector<std::pair<std::string, int>>;
using TRedcodeCounterScope = std::shared_ptr<const TRedcodeCounters>;

enum TRedcodeStatementKind {
    rsk_instruction, // mHead: opcode [. modifier]; mTokens: the operands
    rsk_equ,         // mLabels: the names it defines; or none, and mText: the EQU it continues
    rsk_org,         // mTokens: the start expression
    rsk_end,         // mTokens: the start expression, maybe none
    rsk_pin,         // mTokens: the P-space identifier expression
    rsk_assert,      // mTokens: the asserted expression, mText: as written
    rsk_labels,      // labels after the last instruction
};

struct TRedcodeStatement {
    int mLine = 0;
    TRedcodeStatementKind mKind = rsk_instruction;
    std::vector<TRedcodeName> mLabels; // the labels it carries, or the EQU's names
    TRedcodeTokens mHead;
    TRedcodeTokens mTokens;
    std::string mText;
    TRedcodeCounterScope mCounters;
    int mIndex = 0;       // instructions before it (its own index for an instruction)
    bool mFaulty = false; // a pass reported an error about it; later passes keep quiet
};
