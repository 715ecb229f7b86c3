/*
 * Fights a series, or a set of pairings, through a TBattleExecutor and turns the results into
 * text. RunBattleProgram prepares the setup, loads the warriors, checks the first-round starts and
 * prints the listings. RunBattleSeries then builds the series' battles, fights them as a plan
 * through FightInto, and folds each battle's totals into one line per warrior. RunPairBattles
 * instead passes each pairing's result to a sink as the executor hands it on. Each refusal along
 * the way ends the program with BattleExitRefused.
 */
#include "battle/battle_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <sstream>

namespace {

std::string FormatSeconds(double ParaSeconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ParaSeconds);
    return text;
}

void FormatStatistics(const TBattleSeriesResult& ParaResult, std::ostream& ParaOut) {
    const TSimulatorSeriesStatistics& statistics = ParaResult.mStatistics;
    ParaOut << "Rounds: " << statistics.mRounds << '\n';
    ParaOut << "Cycles: " << statistics.mCycles << '\n';
    ParaOut << "Instructions: " << statistics.mInstructions << '\n';
    ParaOut << "Seconds: " << FormatSeconds(ParaResult.mSeconds) << '\n';
    // With no measured time the rate is printed as 0 instead of dividing by zero.
    const double perSecond =
        ParaResult.mSeconds > 0.0
            ? static_cast<double>(statistics.mInstructions) / ParaResult.mSeconds
            : 0.0;
    ParaOut << "Instructions per second: " << static_cast<std::int64_t>(perSecond) << '\n';
}

// Warrior indices in the order the lines are printed.
std::vector<std::size_t> OutputOrder(const TBattleOptions& ParaOptions,
                                     const TBattleSeriesResult& ParaResult) {
    std::vector<std::size_t> order(ParaResult.mWarriors.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort keeps warriors with equal scores in the order their files were given.
    if (ParaOptions.mOrderByScore)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t ParaA, std::size_t ParaB) {
            return ParaResult.mWarriors[ParaA].mScore > ParaResult.mWarriors[ParaB].mScore;
        });
    return order;
}

// Every file is tried even after one fails, so all their messages are printed in one run. A failed
// warrior is still pushed, so indices follow mWarriorFiles.
bool LoadAllWarriors(const TBattleOptions& ParaOptions, const TAssemblerSettings& ParaSettings,
                     std::vector<TLoadedWarrior>& ParaWarriors, std::ostream& ParaErr) {
    bool allLoaded = true;
    for (const std::string& file : ParaOptions.mWarriorFiles) {
        TLoadedWarrior warrior;
        std::string error;
        const bool loaded = LoadBattleWarrior(file, ParaSettings, warrior, error);
        PrintAssemblerMessages(warrior, ParaErr);
        if (!loaded) {
            ParaErr << error << '\n';
            allLoaded = false;
        }
        ParaWarriors.push_back(std::move(warrior));
    }
    return allLoaded;
}

// The battles of a series, whole, in the order one simulator fights them.
std::vector<TBattleWork> SeriesBattles(const TsimulatorSettings& ParaSettings,
                                       std::size_t ParaWarriorCount) {
    std::vector<TBattleWork> battles;
    const std::int32_t rounds = ParaSettings.MaxRounds();
    // In a duel each pair with first below second is a battle, and its placement stream is its
    // position. Example: 3 warriors give (0,1), (0,2) and (1,2) with streams 0, 1 and 2.
    if (ParaSettings.BattleType() == sbt_duel) {
        for (std::uint32_t first = 0; first < ParaWarriorCount; ++first)
            for (std::uint32_t second = first + 1; second < ParaWarriorCount; ++second)
                battles.push_back({{first, second}, battles.size(), 0, rounds});
        return battles;
    }
    // Otherwise there is one battle of all warriors in roster order, on stream 0.
    TBattleWork battle{{}, 0, 0, rounds};
    for (std::uint32_t i = 0; i < ParaWarriorCount; ++i)
        battle.mWarriors.push_back(i);
    battles.push_back(std::move(battle));
    return battles;
}

// Fights ParaPlan and adds each work's results to its battle's total
// (ParaBattleOf maps a work to its battle). Notes in ParaSplitRead the battles of
// which a stretch after round 0 read P-space.
bool FightInto(const TBattleSetup& ParaSetup, const std::vector<TLoadedWarrior>& ParaWarriors,
               TBattleExecutor& ParaExecutor, const TBattlePlan& ParaPlan,
               const std::function<std::size_t(std::size_t)>& ParaBattleOf,
               std::vector<TBattleWorkResult>& ParaTotals, std::vector<bool>& ParaSplitRead,
               std::string& ParaError) {
    // A work's refusal is kept in ParaError, and returning false asks the run to end.
    const auto add = [&](std::size_t ParaIndex, TBattleWorkResult&& ParaResult) {
        if (!ParaResult.mError.empty()) {
            ParaError = ParaResult.mError;
            return false;
        }
        const std::size_t battle = ParaBattleOf(ParaIndex);
        TBattleWorkResult& total = ParaTotals[battle];
        // Every stretch of a battle has the same warriors, so only the first result really sizes
        // the total.
        total.mWarriors.resize(ParaResult.mWarriors.size());
        for (std::size_t k = 0; k < ParaResult.mWarriors.size(); ++k)
            total.mWarriors[k] += ParaResult.mWarriors[k];
        total.mStatistics.mRounds += ParaResult.mStatistics.mRounds;
        total.mStatistics.mCycles += ParaResult.mStatistics.mCycles;
        total.mStatistics.mInstructions += ParaResult.mStatistics.mInstructions;
        // Only a stretch that starts after round 0 and read P-space marks its battle, since its
        // rounds then depend on the rounds before it.
        if (ParaResult.mPSpaceRead && ParaPlan.Work(ParaIndex).mFirstRound > 0)
            ParaSplitRead[battle] = true;
        return true;
    };
    // Success needs both the executor to finish and no refusal to have been recorded.
    return ParaExecutor.Execute(ParaSetup, ParaWarriors, ParaPlan, add) && ParaError.empty();
}

} // namespace

bool RunBattleSeries(const TBattleSetup& ParaSetup, const std::vector<TLoadedWarrior>& ParaWarriors,
                     TBattleExecutor& ParaExecutor, TBattleSeriesResult& ParaResult,
                     std::string& ParaError) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<TBattleWork> battles =
        SeriesBattles(ParaSetup.mSettings, ParaWarriors.size());
    std::vector<TBattleWorkResult> totals(battles.size());
    std::vector<bool> splitRead(battles.size(), false);
    // Rounds differ widely in length (a tie runs every cycle, a quick kill a few
    // hundred), so one stretch per job left a job idle while another finished a run
    // of ties; several small stretches per job keep every job busy to the end.
    constexpr std::size_t stretchesPerJob = 8;
    const auto width = static_cast<std::size_t>(ParaExecutor.Width());
    bool fought = false;
    // Only a lone battle with a width above 1 is cut up. Example: a width of 4 gives 32 stretches,
    // all counted into battle 0.
    if (battles.size() == 1 && width > 1) {
        const TStretchedBattlePlan plan(battles.front(), width * stretchesPerJob);
        fought = FightInto(
            ParaSetup, ParaWarriors, ParaExecutor, plan, [](std::size_t) { return std::size_t{0}; },
            totals, splitRead, ParaError);
        // If any later stretch read P-space, the stretched totals are thrown away and the battle
        // is fought again whole as one work starting at round 0, as a single simulator would fight
        // it.
        if (fought && splitRead.front()) {
            totals.assign(1, {});
            fought = FightInto(
                ParaSetup, ParaWarriors, ParaExecutor, TListedBattlePlan(battles),
                [](std::size_t) { return std::size_t{0}; }, totals, splitRead, ParaError);
        }
    } else {
        // Here each work is a whole battle, so the work index is the battle index.
        fought = FightInto(
            ParaSetup, ParaWarriors, ParaExecutor, TListedBattlePlan(battles),
            [](std::size_t ParaIndex) { return ParaIndex; }, totals, splitRead, ParaError);
    }
    if (!fought)
        return false;
    // The time covers only the fighting, including any second, whole fight.
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started;

    ParaResult = {};
    ParaResult.mSeconds = taken.count();
    // Each warrior starts at zero. Each battle's tally at position k is then added to the warrior
    // whose roster index stands at position k of that battle.
    for (const TLoadedWarrior& loaded : ParaWarriors)
        ParaResult.mWarriors.push_back({loaded.mWarrior.Name(), loaded.mWarrior.Author(), 0, 0, 0});
    for (std::size_t battle = 0; battle < battles.size(); ++battle) {
        const TBattleWorkResult& total = totals[battle];
        ParaResult.mStatistics.mRounds += total.mStatistics.mRounds;
        ParaResult.mStatistics.mCycles += total.mStatistics.mCycles;
        ParaResult.mStatistics.mInstructions += total.mStatistics.mInstructions;
        for (std::size_t k = 0; k < total.mWarriors.size(); ++k) {
            TBattleWarriorResult& warrior = ParaResult.mWarriors[battles[battle].mWarriors[k]];
            // The 64-bit tallies are narrowed to the result's 32-bit fields.
            warrior.mScore += static_cast<std::int32_t>(total.mWarriors[k].mPoints);
            warrior.mWins += static_cast<std::int32_t>(total.mWarriors[k].mWins);
            warrior.mTies += static_cast<std::int32_t>(total.mWarriors[k].mTies);
        }
    }
    return true;
}

namespace {

// Pairing k's battle, made when it is asked for: a hill's round robin has many.
class TPairingPlan final : public TBattlePlan {
public:
    // Only a reference to the pairings is kept, so they must outlive the plan; here both live for
    // one RunPairBattles call.
    TPairingPlan(const std::vector<TBattlePairing>& ParaPairings, std::int32_t ParaRounds)
        : mPairings(ParaPairings), mRounds(ParaRounds) {}
    std::size_t Count() const override { return mPairings.size(); }
    TBattleWork Work(std::size_t ParaIndex) const override {
        const TBattlePairing& pairing = mPairings[ParaIndex];
        // Each pairing fights all its rounds from round 0, with its index as its placement stream.
        return {{static_cast<std::uint32_t>(pairing.mFirst),
                 static_cast<std::uint32_t>(pairing.mSecond)},
                ParaIndex,
                0,
                mRounds};
    }

private:
    const std::vector<TBattlePairing>& mPairings;
    std::int32_t mRounds;
};

// Name and author are left empty; only the counts are filled in.
TBattleWarriorResult PairWarriorResult(const TBattleTally& ParaTally) {
    return {{},
            {},
            static_cast<std::int32_t>(ParaTally.mPoints),
            static_cast<std::int32_t>(ParaTally.mWins),
            static_cast<std::int32_t>(ParaTally.mTies)};
}

} // namespace

bool RunPairBattles(const TBattleSetup& ParaSetup, const std::vector<TLoadedWarrior>& ParaWarriors,
                    const std::vector<TBattlePairing>& ParaPairings, TBattleExecutor& ParaExecutor,
                    const TPairResultSink& ParaSink, std::string& ParaError,
                    const std::atomic<bool>* ParaCancel) {
    const TPairingPlan plan(ParaPairings, ParaSetup.mSettings.MaxRounds());
    std::string refusal;
    const auto handOn = [&](std::size_t ParaIndex, TBattleWorkResult&& ParaResult) {
        if (!ParaResult.mError.empty()) {
            refusal = ParaResult.mError;
            return false;
        }
        // With no sink the results are still checked for refusals.
        if (ParaSink)
            ParaSink(ParaIndex, {PairWarriorResult(ParaResult.mWarriors[0]),
                                 PairWarriorResult(ParaResult.mWarriors[1])});
        return true;
    };
    if (ParaExecutor.Execute(ParaSetup, ParaWarriors, plan, handOn, ParaCancel))
        return true;
    // A failed run with no refusal recorded is reported as cancelled.
    ParaError = !refusal.empty() ? refusal : "Cancelled.";
    return false;
}

std::string FormatBattleResults(const TBattleOptions& ParaOptions,
                                const TBattleSeriesResult& ParaResult) {
    std::ostringstream out;
    for (const std::size_t index : OutputOrder(ParaOptions, ParaResult)) {
        const TBattleWarriorResult& warrior = ParaResult.mWarriors[index];
        if (ParaOptions.mHillOutput)
            out << warrior.mWins << ' ' << warrior.mTies << '\n';
        else
            out << warrior.mName << " by " << warrior.mAuthor << " scores " << warrior.mScore
                << '\n';
    }
    // For two warriors an extra line follows, "Results: W1 W2 T", with one count of ties.
    if (!ParaOptions.mHillOutput && ParaResult.mWarriors.size() == 2) {
        const TBattleWarriorResult& first = ParaResult.mWarriors[0];
        const TBattleWarriorResult& second = ParaResult.mWarriors[1];
        // In a battle of two every tie is a tie of both.
        out << "Results: " << first.mWins << ' ' << second.mWins << ' ' << first.mTies << '\n';
    }
    if (ParaOptions.mStatistics)
        FormatStatistics(ParaResult, out);
    return out.str();
}

int RunBattleProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                     std::ostream& ParaErr) {
    // The executor lives only for this one run.
    const std::unique_ptr<TBattleExecutor> executor = MakeBattleExecutor(BattleJobs(ParaOptions));
    return RunBattleProgram(ParaOptions, *executor, ParaOut, ParaErr);
}

int RunBattleProgram(const TBattleOptions& ParaOptions, TBattleExecutor& ParaExecutor,
                     std::ostream& ParaOut, std::ostream& ParaErr) {
    const auto warriorCount = static_cast<std::int32_t>(ParaOptions.mWarriorFiles.size());
    TBattleSetup setup;
    std::string error;
    // The setup comes first, because loading the warriors needs the assembler settings it makes.
    if (!PrepareBattleSetup(ParaOptions, warriorCount, setup, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    std::vector<TLoadedWarrior> warriors;
    if (!LoadAllWarriors(ParaOptions, setup.mAssemblerSettings, warriors, ParaErr)) {
        ParaErr << "No battle is run.\n";
        return BattleExitRefused;
    }
    if (!CheckFirstRoundStarts(setup, warriors, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    // Listings are printed before any fighting, unless -b was given.
    if (!ParaOptions.mBrief)
        for (const TLoadedWarrior& warrior : warriors)
            ParaOut << warrior.mListing << '\n';

    TBattleSeriesResult result;
    if (!RunBattleSeries(setup, warriors, ParaExecutor, result, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    ParaOut << FormatBattleResults(ParaOptions, result);
    return BattleExitSuccess;
}
