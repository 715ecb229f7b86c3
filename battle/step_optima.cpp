#include "battle/step_optima.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

// The bombs are taken away again in the reverse order of their fall, from a list of
// every bombed cell: when a bomb leaves, its neighbours in the list are exactly the
// cells bombed before it, and the longest unbombed run can only grow as bombs leave.
// So a step costs one pass over its bombs. Only multiples of
// g = gcd(step, N) are ever bombed: the list holds cell / g, 0..N/g.
TStepScores TStepScorer::Score(std::int32_t ParaCoreSize, std::int32_t ParaStep) {
    const std::int64_t gcd = std::gcd(ParaCoreSize, ParaStep);
    const std::int32_t cells = static_cast<std::int32_t>(ParaCoreSize / gcd); // list 0..cells
    const std::int32_t stride = static_cast<std::int32_t>(ParaStep / gcd);
    mBelow.resize(static_cast<std::size_t>(cells) + 1);
    mAbove.resize(static_cast<std::size_t>(cells) + 1);
    for (std::int32_t i = 0; i <= cells; ++i) {
        mBelow[static_cast<std::size_t>(i)] = i - 1;
        mAbove[static_cast<std::size_t>(i)] = i + 1;
    }
    TStepScores scores;
    scores.mStep = ParaStep;
    std::int64_t midpointTwice = 0;
    // With every bomb down, the runs between them are gcd - 1 cells long.
    std::int64_t longestRun = gcd - 1;
    // Bomb k (1..cells-1) falls on cell k * stride mod cells (in list units); the
    // last one, k = cells - 1, on cells - stride.
    std::int32_t bomb = cells - stride;
    for (std::int32_t k = cells - 1; k >= 1; --k) {
        const std::int32_t below = mBelow[static_cast<std::size_t>(bomb)];
        const std::int32_t above = mAbove[static_cast<std::size_t>(bomb)];
        const std::int64_t up = (above - bomb) * gcd;
        const std::int64_t down = (bomb - below) * gcd;
        scores.mClosestHit += std::min(up, down);
        midpointTwice += up > down ? up - down : down - up;
        scores.mBombFree += longestRun; // the longest run just after bomb k fell
        mAbove[static_cast<std::size_t>(below)] = above;
        mBelow[static_cast<std::size_t>(above)] = below;
        longestRun = std::max(longestRun, (above - below) * gcd - 1);
        bomb -= stride;
        if (bomb < 0)
            bomb += cells;
    }
    scores.mMidpoint = midpointTwice / 2;
    return scores;
}

std::vector<TStepScores> ScoreSteps(std::int32_t ParaCoreSize, std::int32_t ParaFrom,
                                    std::int32_t ParaTo, std::int32_t ParaStride,
                                    std::int32_t ParaJobs) {
    std::vector<TStepScores> scores;
    if (ParaFrom > ParaTo || ParaStride < 1)
        return scores;
    scores.resize(static_cast<std::size_t>((std::int64_t{ParaTo} - ParaFrom) / ParaStride + 1));
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        TStepScorer scorer;
        for (std::size_t i = next++; i < scores.size(); i = next++)
            scores[i] = scorer.Score(
                ParaCoreSize,
                static_cast<std::int32_t>(ParaFrom +
                                          std::int64_t{ParaStride} * static_cast<std::int64_t>(i)));
    };
    std::vector<std::thread> helpers;
    const std::size_t jobs =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(ParaJobs, 1)), scores.size());
    for (std::size_t i = 1; i < jobs; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return scores;
}
