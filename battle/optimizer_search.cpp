/*
 * Runs the optimiser's race: PlanRace chooses halving stages, and TOptimizerSearch fights each
 * stage as works that each pair one accepted candidate with one opponent and fight only the rounds
 * that pair still lacks. At each stage Run narrows mAlive with KeepBest, builds works with
 * StageWorks and counts them in mPending. Fight then takes recorded results from mRecord and sends
 * the rest to the executor through TStagePlan. Apply folds each result into mPairs, and when a
 * candidate's count reaches zero FinishCandidate sums its pairs into mStandings. A continuation
 * that read P-space comes back as a repair, fought whole before the stage ends.
 */
#include "battle/optimizer_search.h"

#include <algorithm>
#include <cmath>
#include <numeric>

TDuelRoundPoints DuelRoundPoints(TSimulatorScoringType ParaScoring) {
    switch (ParaScoring) {
    case sst_wins_only:
        return {1, 0};
    case sst_wins_plus_ties:
        return {3, 1};
    case sst_survivors:
        // (W × W - 1) / S for W = 2 warriors and S survivors.
        return {3, 1};
    }
    // A scoring value outside the listed cases gets zero points for a win and for a tie.
    return {};
}

double TCandidateStanding::Score() const {
    return mRounds > 0 ? 100.0 * static_cast<double>(mPoints) / static_cast<double>(mRounds) : 0.0;
}

double TCandidateStanding::StandardError(const TDuelRoundPoints& ParaPoints) const {
    if (mRounds < 2)
        return 0.0;
    // A round scores 100 × the points it gave: 100 × win, 100 × tie or 0.
    const auto rounds = static_cast<double>(mRounds);
    const double win = 100.0 * ParaPoints.mWin;
    const double tie = 100.0 * ParaPoints.mTie;
    const double mean = Score();
    const double squares =
        win * win * static_cast<double>(mWins) + tie * tie * static_cast<double>(mTies);
    // Sample variance of the per-round scores: sum of squares minus n × mean², over n - 1, clamped
    // at zero against rounding. With 3-1 scoring, 2 wins, 1 tie and 4 rounds (7 points): mean 175,
    // squares 190000, less 122500 gives 67500, and 67500 / 3 = 22500.
    const double variance = std::max(0.0, (squares - rounds * mean * mean) / (rounds - 1.0));
    // Continuing the example, 22500 / 4 = 5625, so the standard error is 75.
    return std::sqrt(variance / rounds);
}

namespace {

std::int64_t CeilDivide(std::int64_t ParaNumerator, std::int64_t ParaDenominator) {
    // Rounds up for a positive denominator and a non-negative numerator: 10 over 4 gives 3.
    return (ParaNumerator + ParaDenominator - 1) / ParaDenominator;
}

// Halving stages from ParaCandidates down to ParaFinal, the rounds doubling up to
// ParaRounds in the last.
std::vector<TRaceStage> HalvingStages(std::size_t ParaCandidates, std::int32_t ParaRounds,
                                      std::size_t ParaFinal) {
    const auto candidates = static_cast<std::int64_t>(ParaCandidates);
    int halvings = 0;
    // Finds the fewest halvings h after which ceil(candidates / 2^h) is no more than ParaFinal.
    // For 10 candidates and a final of 3, the counts are 10, 5 and 3, so h = 2.
    while (CeilDivide(candidates, std::int64_t{1} << halvings) >
           static_cast<std::int64_t>(ParaFinal))
        ++halvings;
    std::vector<TRaceStage> stages;
    for (int stage = 0; stage <= halvings; ++stage) {
        // The last stage always gets exactly ParaFinal candidates and ParaRounds rounds, and each
        // earlier stage has half the rounds of the next, rounded up and at least 1. For 10
        // candidates, 100 rounds and a final of 3, this gives 10 at 25 rounds, 5 at 50 and 3 at
        // 100.
        const std::int64_t count = std::max<std::int64_t>(
            static_cast<std::int64_t>(ParaFinal), CeilDivide(candidates, std::int64_t{1} << stage));
        const std::int64_t rounds = std::max<std::int64_t>(
            1, CeilDivide(ParaRounds, std::int64_t{1} << (halvings - stage)));
        stages.push_back({static_cast<std::size_t>(count), static_cast<std::int32_t>(rounds)});
    }
    return stages;
}

// Battle rounds per opponent that the stages fight.
std::int64_t RaceCost(const std::vector<TRaceStage>& ParaStages) {
    std::int64_t cost = 0;
    std::int32_t fought = 0;
    for (const TRaceStage& stage : ParaStages) {
        // Each stage pays only for the rounds beyond the previous stage's. The stages 10@25, 5@50
        // and 3@100 cost 250 + 125 + 150 = 525.
        cost += static_cast<std::int64_t>(stage.mCandidates) * (stage.mRounds - fought);
        fought = stage.mRounds;
    }
    return cost;
}

} // namespace

// The works of a stage the record lacks, as battles: the candidate (after the
// opponents in the roster) against the opponent, placed by the opponent's stream.
class TOptimizerSearch::TStagePlan final : public TBattlePlan {
public:
    TStagePlan(const std::vector<TStageWork>& ParaWorks, std::uint32_t ParaOpponents)
        : mWorks(ParaWorks), mOpponents(ParaOpponents) {}
    std::size_t Count() const override { return mWorks.size(); }
    TBattleWork Work(std::size_t ParaIndex) const override {
        const TStageWork& work = mWorks[ParaIndex];
        // The candidate's roster position is past all the opponents, as the constructor appends
        // candidates after the opponents in mRoster.
        return {{mOpponents + static_cast<std::uint32_t>(work.mAccepted), work.mOpponent},
                work.mOpponent,
                work.mFirstRound,
                work.mRounds};
    }

private:
    // A reference, so the plan must not outlive the vector of works it was built on.
    const std::vector<TStageWork>& mWorks;
    std::uint32_t mOpponents;
};

std::vector<TRaceStage> PlanRace(std::size_t ParaCandidates, std::int32_t ParaRounds,
                                 std::int32_t ParaTop, std::int32_t ParaBudget) {
    const auto top = static_cast<std::size_t>(std::max(ParaTop, 1));
    // One full stage when the budget already covers every candidate, when no more than top remain,
    // or when there is only one round to fight.
    if (ParaCandidates <= static_cast<std::size_t>(std::max(ParaBudget, 1)) ||
        ParaCandidates <= top || ParaRounds <= 1)
        return {{ParaCandidates, ParaRounds}};
    const std::int64_t budget = std::int64_t{std::max(ParaBudget, 1)} * ParaRounds;
    // The more candidates reach the last stage, the fewer halvings come before it,
    // each on more rounds: the safest race the budget pays for.
    for (std::size_t final = (ParaCandidates + 1) / 2; final > top; --final) {
        std::vector<TRaceStage> stages = HalvingStages(ParaCandidates, ParaRounds, final);
        if (RaceCost(stages) <= budget)
            return stages;
    }
    // No final count above top fits the budget, so the race narrows to top, whatever it costs.
    return HalvingStages(ParaCandidates, ParaRounds, top);
}

TOptimizerSearch::TOptimizerSearch(const TBattleSetup& ParaSetup,
                                   std::vector<TLoadedWarrior> ParaOpponents,
                                   TCandidateSet ParaCandidates, std::vector<TRaceStage> ParaStages)
    : mSetup(ParaSetup), mOpponents(std::move(ParaOpponents)),
      mCandidates(std::move(ParaCandidates)), mStages(std::move(ParaStages)) {
    // Roster positions: opponents first, then candidate warriors by accepted position. TStagePlan
    // relies on this layout.
    mRoster = mOpponents;
    mRoster.insert(mRoster.end(), mCandidates.mWarriors.begin(), mCandidates.mWarriors.end());
    const std::size_t accepted = mCandidates.mAccepted.size();
    mPairs.resize(accepted * mOpponents.size());
    mStandings.resize(mCandidates.mCandidates.size());
    mAlive.resize(accepted);
    std::iota(mAlive.begin(), mAlive.end(), std::size_t{0});
    mPending.assign(accepted, 0);
    // Planned rounds use RaceCost's sum, counted once per opponent.
    std::int32_t fought = 0;
    for (const TRaceStage& stage : mStages) {
        mProgress.mRoundsPlanned += static_cast<double>(stage.mCandidates) *
                                    static_cast<double>(mOpponents.size()) *
                                    (stage.mRounds - fought);
        fought = stage.mRounds;
    }
    mProgress.mStages = mStages.size();
}

std::vector<TOptimizerSearch::TStageWork>
TOptimizerSearch::StageWorks(std::int32_t ParaRounds) const {
    std::vector<TStageWork> works;
    for (const std::size_t accepted : mAlive) {
        for (std::uint32_t opponent = 0; opponent < mOpponents.size(); ++opponent) {
            const TPairTally& pair = mPairs[accepted * mOpponents.size() + opponent];
            if (pair.mRounds >= ParaRounds)
                continue;
            // A battle whose rounds read P-space is fought whole from its first round.
            const std::int32_t first = pair.mPSpaceRead ? 0 : pair.mRounds;
            works.push_back({accepted, opponent, first, ParaRounds - first});
        }
    }
    return works;
}

TOptimizerWorkKey TOptimizerSearch::KeyOf(const TStageWork& ParaWork) const {
    // Record keys use the candidate's grid number, not its accepted position.
    return {mCandidates.mAccepted[ParaWork.mAccepted], ParaWork.mOpponent, ParaWork.mFirstRound,
            ParaWork.mRounds};
}

TCandidateStanding TOptimizerSearch::SumPairs(std::size_t ParaAccepted) const {
    TCandidateStanding standing;
    for (std::size_t opponent = 0; opponent < mOpponents.size(); ++opponent) {
        const TPairTally& pair = mPairs[ParaAccepted * mOpponents.size() + opponent];
        standing.mPoints += pair.mTally.mPoints;
        standing.mWins += pair.mTally.mWins;
        standing.mTies += pair.mTally.mTies;
        standing.mRounds += pair.mRounds;
    }
    return standing;
}

void TOptimizerSearch::FinishCandidate(std::size_t ParaAccepted) {
    const std::size_t number = mCandidates.mAccepted[ParaAccepted];
    mStandings[number] = SumPairs(ParaAccepted);
    ++mProgress.mCandidatesDone;
    // The best so far: the best of the candidates that finished this stage.
    const auto better = [&](std::size_t ParaA, std::size_t ParaB) {
        const TCandidateStanding& a = mStandings[ParaA];
        const TCandidateStanding& b = mStandings[ParaB];
        return a.mRounds != b.mRounds ? a.mRounds > b.mRounds : a.mPoints > b.mPoints;
    };
    // CandidatesDone is reset at each stage's start, so the first candidate to finish a stage
    // replaces a best carried over from earlier stages.
    if (!mProgress.mBest || mProgress.mCandidatesDone == 1 || better(number, *mProgress.mBest))
        mProgress.mBest = number;
}

void TOptimizerSearch::Apply(const TStageWork& ParaWork, const TOptimizerWorkResult& ParaResult,
                             std::vector<TStageWork>& ParaRepairs) {
    TPairTally& pair = mPairs[ParaWork.mAccepted * mOpponents.size() + ParaWork.mOpponent];
    // A work from round 0 covers the whole battle, and this includes repairs, so it replaces the
    // tally instead of adding rounds already counted.
    if (ParaWork.mFirstRound == 0) {
        pair.mTally = ParaResult.mTally;
        pair.mRounds = ParaWork.mRounds;
    } else {
        pair.mTally += ParaResult.mTally;
        pair.mRounds += ParaWork.mRounds;
    }
    pair.mPSpaceRead = pair.mPSpaceRead || ParaResult.mPSpaceRead;
    mProgress.mRoundsDone += ParaWork.mRounds;
    if (ParaResult.mPSpaceRead && ParaWork.mFirstRound > 0) {
        // These rounds may have read what the rounds before them wrote: the battle is
        // fought again whole.
        ParaRepairs.push_back({ParaWork.mAccepted, ParaWork.mOpponent, 0, pair.mRounds});
        // Raised before the decrement below, so the candidate cannot finish while its repair is
        // still outstanding.
        ++mPending[ParaWork.mAccepted];
    }
    if (--mPending[ParaWork.mAccepted] == 0)
        FinishCandidate(ParaWork.mAccepted);
}

void TOptimizerSearch::ReportProgress() {
    if (mOnProgress)
        mOnProgress(mProgress);
}

bool TOptimizerSearch::Fight(const std::vector<TStageWork>& ParaWorks,
                             TBattleExecutor& ParaExecutor, const std::atomic<bool>* ParaCancel,
                             std::vector<TStageWork>& ParaRepairs, std::string& ParaError) {
    std::vector<TStageWork> missing;
    for (const TStageWork& work : ParaWorks) {
        // Recalled works are applied before any battle is fought. Their repairs go to ParaRepairs
        // like those from fresh results.
        const auto recorded = mRecord.find(KeyOf(work));
        if (recorded == mRecord.end()) {
            missing.push_back(work);
            continue;
        }
        mProgress.mRoundsRecalled += work.mRounds;
        Apply(work, recorded->second, ParaRepairs);
    }
    ReportProgress();
    // Built on missing, which lives until Execute returns. ParaIndex in take indexes missing.
    const TStagePlan plan(missing, static_cast<std::uint32_t>(mOpponents.size()));
    const auto take = [&](std::size_t ParaIndex, TBattleWorkResult&& ParaResult) {
        if (!ParaResult.mError.empty()) {
            ParaError = ParaResult.mError;
            return false;
        }
        const TStageWork& work = missing[ParaIndex];
        // Warrior 0 is the candidate, as TStagePlan places it first in each battle.
        const TOptimizerWorkResult result{ParaResult.mWarriors[0], ParaResult.mPSpaceRead};
        if (mOnFought)
            mOnFought(KeyOf(work), result);
        Apply(work, result, ParaRepairs);
        ReportProgress();
        return true;
    };
    return ParaExecutor.Execute(mSetup, mRoster, plan, take, ParaCancel);
}

void TOptimizerSearch::KeepBest(std::size_t ParaCount) {
    std::vector<std::size_t> order = mAlive;
    // Every alive candidate has fought the same rounds against each opponent, so raw points
    // compare fairly. The stable sort keeps lower accepted positions ahead on ties.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t ParaA, std::size_t ParaB) {
        return mStandings[mCandidates.mAccepted[ParaA]].mPoints >
               mStandings[mCandidates.mAccepted[ParaB]].mPoints;
    });
    order.resize(std::min(order.size(), ParaCount));
    // Restores the ascending order of mAlive that StageWorks iterates in.
    std::sort(order.begin(), order.end());
    mAlive = std::move(order);
}

bool TOptimizerSearch::Run(TBattleExecutor& ParaExecutor, const std::atomic<bool>* ParaCancel,
                           std::string& ParaError) {
    for (std::size_t stage = 0; stage < mStages.size(); ++stage) {
        if (stage > 0)
            KeepBest(mStages[stage].mCandidates);
        const std::vector<TStageWork> works = StageWorks(mStages[stage].mRounds);
        for (const TStageWork& work : works)
            ++mPending[work.mAccepted];
        mProgress.mStage = stage;
        mProgress.mStageCandidates = mAlive.size();
        mProgress.mCandidatesDone = 0;
        // Candidates that already hold the stage's rounds have no works and finish at once.
        // Otherwise they would never reach zero in Apply.
        for (const std::size_t accepted : mAlive)
            if (mPending[accepted] == 0)
                FinishCandidate(accepted);
        std::vector<TStageWork> repairs;
        if (!Fight(works, ParaExecutor, ParaCancel, repairs, ParaError))
            return false;
        // Repairs can raise further repairs, so the stage ends only when a pass produces none.
        while (!repairs.empty()) {
            std::vector<TStageWork> further;
            if (!Fight(repairs, ParaExecutor, ParaCancel, further, ParaError))
                return false;
            repairs = std::move(further);
        }
        // Counted only after every repair, so a cancelled stage does not count as done.
        mStagesDone = stage + 1;
    }
    return true;
}

std::vector<std::size_t> TOptimizerSearch::Ranking() const {
    std::vector<std::size_t> ranking;
    // Candidates that never fought are left out.
    for (std::size_t number = 0; number < mStandings.size(); ++number)
        if (mStandings[number].mRounds > 0)
            ranking.push_back(number);
    // Candidates that fought more rounds went further in the race and come first. The stable sort
    // keeps grid order among equal standings.
    std::stable_sort(ranking.begin(), ranking.end(), [&](std::size_t ParaA, std::size_t ParaB) {
        const TCandidateStanding& a = mStandings[ParaA];
        const TCandidateStanding& b = mStandings[ParaB];
        return a.mRounds != b.mRounds ? a.mRounds > b.mRounds : a.mPoints > b.mPoints;
    });
    return ranking;
}
