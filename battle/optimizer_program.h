#pragma once

// quorvane-battle --optimize after its command line: the warrior's EQU constants
// varied over their ranges, every candidate fought against the sets (in a race when
// there are more than the budget), the best printed.

#include "battle/battle_executor.h"
#include "battle/battle_options.h"

#include <ostream>

// Returns the exit status: 0 when the search ended, 2 when anything was refused,
// 130 when it was interrupted (the best so far is printed all the same). Without an
// executor it fights on --jobs threads.
int RunOptimizeProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                       std::ostream& ParaErr);
int RunOptimizeProgram(const TBattleOptions& ParaOptions, TBattleExecutor& ParaExecutor,
                       std::ostream& ParaOut, std::ostream& ParaErr);
