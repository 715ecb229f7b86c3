#pragma once

// quorvane-battle --optima CORESIZE: every step from 1 to CORESIZE/2 (or the range
// --vary gives) scored by the three published step scorings, no battle fought.

#include "battle/battle_options.h"
#include "battle/step_optima.h"

#include <ostream>
#include <string>
#include <vector>

// The best ParaBest steps of each scoring as text; the three scores of each.
std::string FormatOptimaText(std::int32_t ParaCoreSize, const std::vector<TStepScores>& ParaScores,
                             std::size_t ParaBest);
// {"coresize": N, "steps": [{"step": s, "closest_hit": ..., "midpoint": ...,
// "bomb_free": ...}, ...]} with every step, in step order.
std::string FormatOptimaJson(std::int32_t ParaCoreSize, const std::vector<TStepScores>& ParaScores);
std::string FormatOptimaCsv(const std::vector<TStepScores>& ParaScores);

// Returns the exit status: 0, or 2 when the options are refused.
int RunOptimaProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                     std::ostream& ParaErr);
