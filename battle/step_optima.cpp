#include "battle/step_optima.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

// Only multiples of g = gcd(step, N) are ever bombed, so everything is counted in
// units of g: M = N / g points on a circle, bomb k on k * t mod M (t = step / g).
// By the three-distance theorem each new bomb falls into one of the longest gaps, and
// while the gaps have two lengths a > b, every a-gap is split into b and a - b before
// any gap of the new lengths is split. So the bombs come in rounds of equal splits,
// one per subtraction of the Euclidean algorithm on t and M, and a division's rounds
// are summed at once: O(log M) per step, with no list of cells and no sorting.
TStepScores TStepScorer::Score(std::int32_t ParaCoreSize, std::int32_t ParaStep) {
    const std::int64_t gcd = std::gcd(ParaCoreSize, ParaStep);
    const std::int64_t cells = ParaCoreSize / gcd;
    const std::int64_t stride = ParaStep / gcd;
    TStepScores scores;
    scores.mStep = ParaStep;
    // The first bomb splits the whole core into stride and cells - stride.
    std::int64_t longer = std::max(stride, cells - stride);
    std::int64_t shorter = std::min(stride, cells - stride);
    std::int64_t longerCount = 1;
    std::int64_t shorterCount = 1;
    scores.mClosestHit = shorter * gcd;
    std::int64_t midpointTwice = (longer - shorter) * gcd;
    scores.mBombFree = longer * gcd - 1;
    while (longer > 1) {
        // While a round leaves its rest longer than the short gaps, the next round splits
        // the rests again by the same short length: those rounds are the quotient of
        // one division of the Euclidean algorithm, summed at once.
        const std::int64_t split = longerCount;
        if (shorter > 0 && longer - shorter > shorter) {
            // Rounds j = 0..r-1 split gaps of longer - j * shorter, leaving rests
            // longer - (j + 1) * shorter, each still longer than shorter.
            const std::int64_t rounds = (longer - 1) / shorter - 1;
            const std::int64_t firstRest = longer - shorter;
            const std::int64_t lastRest = longer - rounds * shorter;
            const std::int64_t restSum = (firstRest + lastRest) * rounds / 2;
            const std::int64_t gapSum = restSum + rounds * shorter;
            scores.mClosestHit += rounds * split * shorter * gcd;
            midpointTwice += split * (restSum - rounds * shorter) * gcd;
            scores.mBombFree += (split - 1) * (gapSum * gcd - rounds) + (restSum * gcd - rounds);
            longer = lastRest;
            shorterCount += rounds * split;
            continue;
        }
        const std::int64_t rest = longer - shorter;
        const std::int64_t large = std::max(shorter, rest);
        const std::int64_t small = std::min(shorter, rest);
        scores.mClosestHit += split * small * gcd;
        midpointTwice += split * (large - small) * gcd;
        // Until the round's last bomb an unsplit long gap is the longest run.
        scores.mBombFree += (split - 1) * (longer * gcd - 1) + (large * gcd - 1);
        if (rest == shorter) {
            longer = shorter;
            longerCount = shorterCount + 2 * split;
            shorter = 0;
            shorterCount = 0;
        } else {
            longer = shorter;
            longerCount = shorterCount + split;
            shorter = rest;
            shorterCount = split;
        }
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
