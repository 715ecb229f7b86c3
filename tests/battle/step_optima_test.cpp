// The three step scorings: a few steps worked out by hand, and every step of a few
// cores against a slow scorer written straight from the definitions.

#include "battle/step_optima.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <set>

namespace {

// Bomb after bomb into a sorted set of the bombed cells (0 and N stand for cell 0).
TStepScores ScoreByDefinition(std::int32_t ParaCoreSize, std::int32_t ParaStep) {
    TStepScores scores;
    scores.mStep = ParaStep;
    std::set<std::int64_t> bombed{0, ParaCoreSize};
    std::int64_t midpointTwice = 0;
    for (std::int64_t cell = ParaStep % ParaCoreSize; cell != 0;
         cell = (cell + ParaStep) % ParaCoreSize) {
        const auto above = bombed.upper_bound(cell);
        const std::int64_t up = *above - cell;
        const std::int64_t down = cell - *std::prev(above);
        scores.mClosestHit += std::min(up, down);
        midpointTwice += std::max(up, down) - std::min(up, down);
        bombed.insert(cell);
        std::int64_t longest = 0;
        for (auto at = std::next(bombed.begin()); at != bombed.end(); ++at)
            longest = std::max(longest, *at - *std::prev(at) - 1);
        scores.mBombFree += longest;
    }
    scores.mMidpoint = midpointTwice / 2;
    return scores;
}

void ExpectScores(const TStepScores& ParaScores, const TStepScores& ParaExpected,
                  std::int32_t ParaCoreSize) {
    EXPECT_EQ(ParaScores.mStep, ParaExpected.mStep) << "core " << ParaCoreSize;
    EXPECT_EQ(ParaScores.mClosestHit, ParaExpected.mClosestHit)
        << "core " << ParaCoreSize << ", step " << ParaExpected.mStep;
    EXPECT_EQ(ParaScores.mMidpoint, ParaExpected.mMidpoint)
        << "core " << ParaCoreSize << ", step " << ParaExpected.mStep;
    EXPECT_EQ(ParaScores.mBombFree, ParaExpected.mBombFree)
        << "core " << ParaCoreSize << ", step " << ParaExpected.mStep;
}

// Core 10, step 3: bombs on 3 6 9 2 5 8 1 4 7.
//   distance down/up to the nearest bombed cell: 3/7 3/4 3/1 2/1 2/1 2/1 1/1 1/1 1/1
//   closest hit 3+3+1+1+1+1+1+1+1 = 13; |up-down| 4+1+2+1+1+1 = 10, halved 5;
//   longest free run after each bomb 6 3 2 2 2 1 1 1 0 = 18.
// Core 10, step 4: bombs on 4 8 2 6 (only the even cells): down/up 4/6 4/2 2/2 2/2,
//   closest 10, midpoint 4 / 2 = 2, free runs 5 3 3 1 = 12.
// Core 10, step 5: one bomb on 5, 5 from both ends: 5, 0, free run 4.
// Core 8000, step 4000: the same in a large core.
TEST(StepOptima, HandCheckedSteps) {
    const struct {
        std::int32_t mCoreSize;
        TStepScores mScores;
    } cases[] = {
        {10, {3, 13, 5, 18}},
        {10, {4, 10, 2, 12}},
        {10, {5, 5, 0, 4}},
        {8000, {4000, 4000, 0, 3999}},
    };
    TStepScorer scorer;
    for (const auto& c : cases)
        ExpectScores(scorer.Score(c.mCoreSize, c.mScores.mStep), c.mScores, c.mCoreSize);
}

// The smallest cores, primes (every step bombs every cell), cores with many divisors
// and powers of two (most steps bomb a fraction of the cells), and Fibonacci numbers
// (the longest runs of the Euclidean algorithm): every step, in step order, scored
// on several threads.
TEST(StepOptima, EveryStepAgreesWithTheDefinition) {
    for (const std::int32_t coreSize : {2, 3, 4, 5, 6, 7, 8, 9, 12, 89, 97, 120, 144, 210, 256}) {
        const std::vector<TStepScores> scores = ScoreSteps(coreSize, 1, coreSize - 1, 1, 3);
        ASSERT_EQ(scores.size(), static_cast<std::size_t>(coreSize - 1));
        for (std::int32_t step = 1; step < coreSize; ++step)
            ExpectScores(scores[static_cast<std::size_t>(step - 1)],
                         ScoreByDefinition(coreSize, step), coreSize);
    }
}

TEST(StepOptima, RangeWithAStride) {
    const std::vector<TStepScores> scores = ScoreSteps(8000, 4, 40, 4, 2);
    ASSERT_EQ(scores.size(), 10u);
    for (std::size_t i = 0; i < scores.size(); ++i)
        EXPECT_EQ(scores[i].mStep, static_cast<std::int32_t>(4 * (i + 1)));
    EXPECT_TRUE(ScoreSteps(8000, 10, 5, 1, 2).empty());
}

} // namespace
