#pragma once

// An optimisation's results as quorvane-battle prints them: the best candidates as
// text, or every candidate as JSON or CSV, in grid order.

#include "battle/optimizer_search.h"

#include <cstddef>
#include <string>

struct TOptimizerReport {
    const TOptimizerSearch& mSearch;
    const TCandidateGrid& mGrid;
    TDuelRoundPoints mPoints;
    std::size_t mTop = 10;
    bool mInterrupted = false;
};

// "Best K of N candidates ...", then one line per candidate, best first.
std::string FormatOptimizerText(const TOptimizerReport& ParaReport);
// {"candidates": [{"values": {...}, "score", "rounds", "wins", "losses", "ties",
// "stderr"[, "rank"]}, ...], "refused": [...]} with the run's shape around them.
std::string FormatOptimizerJson(const TOptimizerReport& ParaReport);
// One row per candidate that fought: its values, then score, stderr, rounds, wins,
// losses, ties and its rank among the best (empty for the others).
std::string FormatOptimizerCsv(const TOptimizerReport& ParaReport);
// One line per refused candidate, "FILE [NAME=V]:LINE: error: TEXT", at most
// ParaLimit of them and then how many more.
std::string FormatRefusedCandidates(const TOptimizerReport& ParaReport, const std::string& ParaFile,
                                    std::size_t ParaLimit);
