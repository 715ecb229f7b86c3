// The executor and the plan: results handed back in plan order whatever the number
// of jobs, what a cancel keeps, and rounds fought in stretches that add up to the
// battle fought whole.

#include "battle/battle_executor.h"
#include "battle_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <tuple>
#include <vector>

namespace {

using namespace battle_test;

class BattleExecutor : public testing::Test {
protected:
    TBattleSetup mSetup;
    std::vector<TLoadedWarrior> mRoster; // imp, lone DAT, dwarf

    void SetUp() override {
        mSetup.mSettings.SetMaxCycles(2000);
        mSetup.mSeed = 99;
        for (const char* source : {ImpSource, LoneDatSource, DwarfSource}) {
            TLoadedWarrior warrior;
            std::string error;
            ASSERT_TRUE(
                AssembleBattleWarrior("w", source, mSetup.mAssemblerSettings, warrior, error))
                << error;
            mRoster.push_back(std::move(warrior));
        }
    }

    // Every result the sink hears: plan index, then the first warrior's figures.
    using THeard = std::tuple<std::size_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

    bool Execute(const TBattlePlan& ParaPlan, std::int32_t ParaJobs, std::vector<THeard>& ParaHeard,
                 const std::atomic<bool>* ParaCancel = nullptr) const {
        TThreadBattleExecutor executor(ParaJobs);
        return executor.Execute(
            mSetup, mRoster, ParaPlan,
            [&](std::size_t ParaIndex, TBattleWorkResult&& ParaResult) {
                EXPECT_EQ(ParaResult.mError, "");
                const TBattleTally& first = ParaResult.mWarriors.at(0);
                ParaHeard.emplace_back(ParaIndex, first.mPoints, first.mWins, first.mTies,
                                       ParaResult.mStatistics.mCycles);
                return true;
            },
            ParaCancel);
    }
};

// Short and long works mixed (a DAT dies at once, imps tie every cycle): the sink
// hears every work once, in plan order, and the same figures for 1 and 3 jobs.
TEST_F(BattleExecutor, ResultsInPlanOrderForAnyNumberOfJobs) {
    std::vector<TBattleWork> works;
    for (std::uint64_t i = 0; i < 24; ++i) {
        const std::vector<std::uint32_t> pairs[] = {{0, 1}, {0, 0}, {2, 0}};
        works.push_back({pairs[i % 3], i, 0, static_cast<std::int32_t>(1 + i % 5)});
    }
    const TListedBattlePlan plan(works);
    std::vector<THeard> one;
    ASSERT_TRUE(Execute(plan, 1, one));
    ASSERT_EQ(one.size(), works.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        EXPECT_EQ(std::get<0>(one[i]), i);
    std::vector<THeard> three;
    ASSERT_TRUE(Execute(plan, 3, three));
    EXPECT_EQ(three, one);
}

// Works 0 and 3 would take seconds (imps tie every cycle); 1 and 2 end at once. Work 3 is asked for
// only once 1 and 2 have ended, and asking for it cancels the run: the sink hears
// 1 and 2, in order, and nothing of the two battles the cancel stopped.
class TCancellingPlan final : public TBattlePlan {
public:
    explicit TCancellingPlan(std::atomic<bool>& ParaCancel) : mCancel(ParaCancel) {}
    std::size_t Count() const override { return 4; }
    TBattleWork Work(std::size_t ParaIndex) const override {
        if (ParaIndex == 3)
            mCancel = true;
        const bool endless = ParaIndex == 0 || ParaIndex == 3;
        return endless ? TBattleWork{{0, 0}, ParaIndex, 0, 20000}
                       : TBattleWork{{0, 1}, ParaIndex, 0, 5};
    }

private:
    std::atomic<bool>& mCancel;
};

TEST_F(BattleExecutor, CancelKeepsTheWorksThatEnded) {
    std::atomic<bool> cancel{false};
    const TCancellingPlan plan(cancel);
    std::vector<THeard> heard;
    EXPECT_FALSE(Execute(plan, 2, heard, &cancel));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(std::get<0>(heard[0]), 1u);
    EXPECT_EQ(std::get<0>(heard[1]), 2u);
    EXPECT_EQ(std::get<2>(heard[0]), 5) << "the imp wins all five rounds";
}

// Each round is placed by its own draw: a battle's rounds fought in stretches, on
// their own, add up to the battle fought whole (no warrior reads P-space).
TEST_F(BattleExecutor, StretchesAddUpToTheWholeBattle) {
    const TBattleWork whole{{2, 0}, 5, 0, 30};
    std::vector<THeard> together;
    ASSERT_TRUE(Execute(TListedBattlePlan({whole}), 1, together));
    std::vector<THeard> apart;
    ASSERT_TRUE(Execute(TStretchedBattlePlan(whole, 4), 2, apart));
    ASSERT_EQ(apart.size(), 4u);
    THeard sum{0, 0, 0, 0, 0};
    for (const THeard& stretch : apart) {
        std::get<1>(sum) += std::get<1>(stretch);
        std::get<2>(sum) += std::get<2>(stretch);
        std::get<3>(sum) += std::get<3>(stretch);
        std::get<4>(sum) += std::get<4>(stretch);
    }
    EXPECT_EQ(sum, together.front());
    EXPECT_GT(std::get<2>(sum), 0) << "the dwarf wins some rounds";
}

} // namespace
