#pragma once

// The EQU pass: collects every EQU definition of the source (a continued EQU gathers
// its lines), then substitutes the EQUs into the operands of the instructions and the
// expressions of ORG, END, PIN and ;assert, each with the FOR counters in force where
// it stands. The EQU statements themselves are left out of what it returns.

#include "assembler/assembler_messages.h"
#include "assembler/redcode_statement.h"
#include "assembler/redcode_substitution.h"

#include <vector>

struct TRedcodeEquateSubstitution {
    std::vector<TRedcodeStatement> mStatements;
    TRedcodeEquates mEquates; // every EQU of the source
};

TRedcodeEquateSubstitution SubstituteRedcodeEquates(std::vector<TRedcodeStatement> ParaStatements,
                                                    TAssemblerMessageList& ParaMessages);
