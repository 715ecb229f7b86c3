#pragma once

// The ORG/END/PIN pass: takes the start (ORG, or the expression of END) and the
// P-space identifier (PIN) out of the statements, leaving the instructions and the
// assertions. ORG wins over END when both give a start, as on the hills; ICWS '88
// Redcode has neither ORG nor PIN.

#include "assembler/assembler_messages.h"
#include "assembler/assembler_settings.h"
#include "assembler/redcode_statement.h"

#include <optional>
#include <vector>

// The expression of an ORG, END or PIN line.
struct TRedcodeDirective {
    int mLine = 0;
    int mIndex = 0; // instructions before it: the value of CURLINE there
    TRedcodeTokens mExpression;
};

struct TRedcodeDirectives {
    std::vector<TRedcodeStatement> mStatements; // the instructions and assertions
    std::optional<TRedcodeDirective> mOrg;
    std::optional<TRedcodeDirective> mEnd; // only when END carries an expression
    std::optional<TRedcodeDirective> mPin;
    int mEndLine = 0; // line of the END that ends the source, 0 when none
};

TRedcodeDirectives TakeRedcodeDirectives(std::vector<TRedcodeStatement> ParaStatements,
                                         const TAssemblerSettings& ParaSettings,
                                         TAssemblerMessageList& ParaMessages);
