#pragma once

// The label pass: gives every statement the number of instructions before it (an
// instruction's own index) and every label the index of the instruction it names;
// labels after the last instruction name the place behind it. A name may be given
// once, as a label or as an EQU; a label may not hide a predefined constant, and a
// FOR counter may not have a label's name (inside its block the counter would win).

#include "assembler/assembler_messages.h"
#include "assembler/redcode_statement.h"
#include "assembler/redcode_substitution.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

using TRedcodeLabels = std::map<std::string, int, std::less<>>; // label -> instruction index

struct TRedcodeLabelCollection {
    std::vector<TRedcodeStatement> mStatements; // with mIndex set, without rsk_labels
    TRedcodeLabels mLabels;
};

// ParaCounters: the FOR counters with the lines of their FORs.
TRedcodeLabelCollection CollectRedcodeLabels(std::vector<TRedcodeStatement> ParaStatements,
                                             const TRedcodeEquates& ParaEquates,
                                             const std::vector<TRedcodeName>& ParaCounters,
                                             TAssemblerMessageList& ParaMessages);
