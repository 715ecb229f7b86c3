/*
 * Cuts one battle's rounds into stretches whose bounds come from integer division. Consecutive
 * stretches meet, so together they cover every round once.
 */
#include "battle/battle_plan.h"

#include <algorithm>

// The count is at least 1 and at most the rounds, so no stretch is empty unless the battle has no
// rounds.
TStretchedBattlePlan::TStretchedBattlePlan(TBattleWork ParaBattle, std::size_t ParaStretches)
    : mBattle(std::move(ParaBattle)),
      mStretches(std::max<std::size_t>(
          1, std::min(ParaStretches, static_cast<std::size_t>(std::max(mBattle.mRounds, 0))))) {}

TBattleWork TStretchedBattlePlan::Work(std::size_t ParaIndex) const {
    const auto rounds = static_cast<std::int64_t>(mBattle.mRounds);
    const auto parts = static_cast<std::int64_t>(mStretches);
    const auto index = static_cast<std::int64_t>(ParaIndex);
    // Example: 10 rounds in 4 stretches give bounds 0, 2, 5, 7, 10, so the lengths are 2, 3, 2 and
    // 3.
    const std::int64_t begin = rounds * index / parts;
    const std::int64_t end = rounds * (index + 1) / parts;
    TBattleWork work = mBattle;
    work.mFirstRound = mBattle.mFirstRound + static_cast<std::int32_t>(begin);
    work.mRounds = static_cast<std::int32_t>(end - begin);
    return work;
}
