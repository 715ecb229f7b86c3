#pragma once

// A run of battles as a plan: a numbered list of independent works, each a battle
// of some warriors of the roster over a stretch of its rounds, placed by its own
// placement stream. A work says everything needed to fight it given the run's setup
// and roster, so any job, in any order, can fight it and get the same result; the
// results are gathered in plan order, so that the output never depends on how many
// jobs (or machines) ran them. A plan hands its works out one at a time, so a long
// run need not hold all of them, nor any placement before it is fought.

#include "simulation/unit_Tsimulator_version_001.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TBattleWork {
    std::vector<std::uint32_t> mWarriors; // roster indices, in battle order
    std::uint64_t mStream = 0;            // the battle's placement stream
    std::int32_t mFirstRound = 0;         // the stretch: rounds mFirstRound ..
    std::int32_t mRounds = 0;             // .. mFirstRound + mRounds - 1 of the battle
};

// One warrior's points, wins and ties in a work.
struct TBattleTally {
    std::int64_t mPoints = 0;
    std::int64_t mWins = 0;
    std::int64_t mTies = 0;

    TBattleTally& operator+=(const TBattleTally& ParaOther) {
        mPoints += ParaOther.mPoints;
        mWins += ParaOther.mWins;
        mTies += ParaOther.mTies;
        return *this;
    }
};

struct TBattleWorkResult {
    std::vector<TBattleTally> mWarriors; // in the work's battle order
    TSimulatorSeriesStatistics mStatistics;
    // An LDP executed: a stretch that does not start at round 0 then depends on the
    // rounds before it, and only the whole battle gives the true result.
    bool mPSpaceRead = false;
    std::string mError; // the simulator's refusal; empty when the work was fought
};

class TBattlePlan {
public:
    virtual ~TBattlePlan() = default;
    virtual std::size_t Count() const = 0;
    // Work ParaIndex (below Count). Called from any thread, at any time.
    virtual TBattleWork Work(std::size_t ParaIndex) const = 0;
};

// A plan that holds its works.
class TListedBattlePlan final : public TBattlePlan {
public:
    explicit TListedBattlePlan(std::vector<TBattleWork> ParaWorks) : mWorks(std::move(ParaWorks)) {}
    std::size_t Count() const override { return mWorks.size(); }
    TBattleWork Work(std::size_t ParaIndex) const override { return mWorks[ParaIndex]; }

private:
    std::vector<TBattleWork> mWorks;
};

// One battle's rounds cut into ParaStretches consecutive stretches of nearly equal
// length, made as they are asked for.
class TStretchedBattlePlan final : public TBattlePlan {
public:
    TStretchedBattlePlan(TBattleWork ParaBattle, std::size_t ParaStretches);
    std::size_t Count() const override { return mStretches; }
    TBattleWork Work(std::size_t ParaIndex) const override;

private:
    TBattleWork mBattle;
    std::size_t mStretches;
};
