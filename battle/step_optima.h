#pragma once

// The three published "optima number" scorings of a bombing step, without a battle:
// a stone with step s in a core of N cells bombs s, 2s, 3s, ... (mod N) until the
// sequence returns to 0; cell 0 counts as bombed from the start, and distances run
// along 0..N without wrapping (N stands for 0 at the top end).
//  - closest previous hit (higher is better): for each bomb, the distance to the
//    nearest cell already bombed above or below it, summed;
//  - distance from the midpoint (lower is better): for each bomb, the difference of
//    the distances up and down to the nearest bombed cells, summed, then halved;
//  - bomb-free space (lower is better): after each bomb, the longest run of cells
//    not yet bombed, summed.

#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <cstdint>
#include <vector>

struct TStepScores {
    std::int32_t mStep = 0;
    std::int64_t mClosestHit = 0;
    std::int64_t mMidpoint = 0;
    std::int64_t mBombFree = 0;
};

// The largest core the scorings take: the largest a battle can run in, since a step
// is only worth scoring for a core a stone can be fought in.
inline constexpr std::int32_t MaxOptimaCoreSize = TsimulatorSettings::MaximumCoreSize;

// Scores one step at a time; the work per step follows the Euclidean algorithm on the
// step and the core size, not the number of cells.
class TStepScorer {
public:
    // ParaStep in 1..ParaCoreSize-1.
    TStepScores Score(std::int32_t ParaCoreSize, std::int32_t ParaStep);
};

// The steps ParaFrom, ParaFrom + ParaStride, ... up to ParaTo (all in
// 1..ParaCoreSize-1), scored on ParaJobs threads, in step order.
std::vector<TStepScores> ScoreSteps(std::int32_t ParaCoreSize, std::int32_t ParaFrom,
                                    std::int32_t ParaTo, std::int32_t ParaStride,
                                    std::int32_t ParaJobs);
