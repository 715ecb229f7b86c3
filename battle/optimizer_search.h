#pragma once

// The search of an optimisation: every candidate against every opponent, each pair
// a battle placed by the opponent's placement stream (so every candidate meets an
// opponent at the same places, and a candidate's score is what --bench gives it with
// the same seed). With few enough candidates for the budget each fights every round;
// with more they race in stages (successive halving): all fight a few rounds, the
// better half goes on with twice as many, until the last stage fights all the
// rounds. A stage only adds the rounds its candidates have not fought yet.
//
// Each stage is a plan of independent works handed to an executor; a work already
// fought (in a run that was interrupted) is taken from the record instead. The
// decisions depend on the results alone, so the outcome is the same for any
// executor, any number of jobs, and a run resumed any number of times.

#include "battle/battle_executor.h"
#include "battle/battle_plan.h"
#include "battle/battle_setup.h"
#include "battle/optimizer_candidates.h"

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The points a warrior of two gets for a round it wins and for one it ties, by the
// scoring type (as the simulator awards them to two warriors).
struct TDuelRoundPoints {
    std::int32_t mWin = 0;
    std::int32_t mTie = 0;
};
TDuelRoundPoints DuelRoundPoints(TSimulatorScoringType ParaScoring);

// A candidate's totals over the rounds it fought, against all the opponents.
struct TCandidateStanding {
    std::int64_t mPoints = 0;
    std::int64_t mWins = 0;
    std::int64_t mTies = 0;
    std::int64_t mRounds = 0;

    std::int64_t Losses() const { return mRounds - mWins - mTies; }
    // Points × 100 / rounds: the average of its battle scores, as every opponent
    // fought it for the same rounds.
    double Score() const;
    // The standard error of that score, over the rounds.
    double StandardError(const TDuelRoundPoints& ParaPoints) const;
};

struct TRaceStage {
    std::size_t mCandidates = 0; // how many fight in it
    std::int32_t mRounds = 0;    // the rounds each has fought against each opponent at its end
};

// The stages for ParaCandidates candidates of ParaRounds rounds: one stage when there
// are no more than ParaBudget (or ParaTop) of them; otherwise halving stages, the
// last with the largest number of candidates (at least ParaTop) whose race costs no
// more rounds than ParaBudget candidates fighting all of them.
std::vector<TRaceStage> PlanRace(std::size_t ParaCandidates, std::int32_t ParaRounds,
                                 std::int32_t ParaTop, std::int32_t ParaBudget);

// Which battle a work of the search is: what a results file records.
struct TOptimizerWorkKey {
    std::uint64_t mCandidate = 0; // its number in the grid
    std::uint32_t mOpponent = 0;
    std::int32_t mFirstRound = 0;
    std::int32_t mRounds = 0;

    auto operator<=>(const TOptimizerWorkKey&) const = default;
};

// The candidate's side of a work's result.
struct TOptimizerWorkResult {
    TBattleTally mTally;
    bool mPSpaceRead = false;
};

using TOptimizerRecord = std::map<TOptimizerWorkKey, TOptimizerWorkResult>;

struct TOptimizerProgress {
    std::size_t mStage = 0; // from 0
    std::size_t mStages = 0;
    std::size_t mStageCandidates = 0;
    std::size_t mCandidatesDone = 0; // of the stage's
    double mRoundsDone = 0.0;        // battle rounds, over the whole search
    double mRoundsRecalled = 0.0;    // of them taken from the record
    double mRoundsPlanned = 0.0;
    std::optional<std::size_t> mBest; // candidate number of the best so far
};

class TOptimizerSearch {
public:
    // The opponents and candidates are kept; ParaStages comes from PlanRace for the
    // accepted candidates.
    TOptimizerSearch(const TBattleSetup& ParaSetup, std::vector<TLoadedWarrior> ParaOpponents,
                     TCandidateSet ParaCandidates, std::vector<TRaceStage> ParaStages);

    // Works fought before: taken from here instead of being fought again.
    void SetRecord(TOptimizerRecord ParaRecord) { mRecord = std::move(ParaRecord); }
    // Hears every work fought (not recalled), in each plan's order.
    std::function<void(const TOptimizerWorkKey&, const TOptimizerWorkResult&)> mOnFought;
    // Hears the progress after every work, and at each stage's start.
    std::function<void(const TOptimizerProgress&)> mOnProgress;

    // Runs the race. False when cancelled (the standings then hold the best so far:
    // each candidate's totals at the last stage it finished) or when the simulator
    // refused a battle (ParaError says why).
    bool Run(TBattleExecutor& ParaExecutor, const std::atomic<bool>* ParaCancel,
             std::string& ParaError);

    const TCandidateSet& Candidates() const { return mCandidates; }
    const std::vector<TLoadedWarrior>& Opponents() const { return mOpponents; }
    const std::vector<TRaceStage>& Stages() const { return mStages; }
    std::size_t StagesDone() const { return mStagesDone; }
    // Every candidate's totals, by candidate number (none for a refused one).
    const std::vector<TCandidateStanding>& Standings() const { return mStandings; }
    // The candidates that fought, best first: those that went furthest in the race
    // first, then by score, then in grid order.
    std::vector<std::size_t> Ranking() const;

private:
    struct TPairTally {
        TBattleTally mTally;
        std::int32_t mRounds = 0;
        bool mPSpaceRead = false;
    };
    struct TStageWork {
        std::size_t mAccepted = 0; // position among the accepted candidates
        std::uint32_t mOpponent = 0;
        std::int32_t mFirstRound = 0;
        std::int32_t mRounds = 0;
    };

    class TStagePlan;

    std::vector<TStageWork> StageWorks(std::int32_t ParaRounds) const;
    bool Fight(const std::vector<TStageWork>& ParaWorks, TBattleExecutor& ParaExecutor,
               const std::atomic<bool>* ParaCancel, std::vector<TStageWork>& ParaRepairs,
               std::string& ParaError);
    void Apply(const TStageWork& ParaWork, const TOptimizerWorkResult& ParaResult,
               std::vector<TStageWork>& ParaRepairs);
    void FinishCandidate(std::size_t ParaAccepted);
    TCandidateStanding SumPairs(std::size_t ParaAccepted) const;
    TOptimizerWorkKey KeyOf(const TStageWork& ParaWork) const;
    void ReportProgress();
    void KeepBest(std::size_t ParaCount);

    const TBattleSetup& mSetup;
    std::vector<TLoadedWarrior> mOpponents;
    TCandidateSet mCandidates;
    std::vector<TRaceStage> mStages;
    std::vector<TLoadedWarrior> mRoster; // the opponents, then the accepted candidates
    TOptimizerRecord mRecord;
    std::vector<TPairTally> mPairs; // accepted candidate × opponent
    std::vector<TCandidateStanding> mStandings;
    std::vector<std::size_t> mAlive;    // accepted positions still racing, ascending
    std::vector<std::int32_t> mPending; // works left in the stage, by accepted position
    std::size_t mStagesDone = 0;
    TOptimizerProgress mProgress;
};
