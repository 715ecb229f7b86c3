/*
 * Runs a benchmark or a round robin and prints its results. RunTournamentProgram refuses
 * conflicting flags, prepares a two-warrior setup, loads the roster with LoadTournamentRoster,
 * plans index pairs with PlanPairings and fights them through RunPairBattles, drawing an optional
 * progress line on ParaErr. CollectTournament then folds the results, matched to pairings by
 * position, into per-warrior totals and ranks. One of three formatters writes them to ParaOut as
 * text, JSON or CSV. In a benchmark, roster index 0 is the benched warrior, and every later step
 * relies on that.
 */
#include "battle/battle_tournament.h"

#include "battle/battle_progress_line.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace {

// Share of ParaPart in ParaWhole as a percentage. It is 0 when the whole is 0 or less, so a
// warrior with no rounds prints 0.0 instead of dividing by zero; 30 wins in 200 rounds give 15.0.
double Percent(std::int64_t ParaPart, std::int64_t ParaWhole) {
    return ParaWhole > 0 ? 100.0 * static_cast<double>(ParaPart) / static_cast<double>(ParaWhole)
                         : 0.0;
}

// Warrior indices best first: by average score, the order loaded between equals.
std::vector<std::size_t> RankOrder(const std::vector<TTournamentWarrior>& ParaWarriors) {
    std::vector<std::size_t> order(ParaWarriors.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps equal averages in load order. A plain sort could order tied warriors
    // either way, and the ranks and printed order would follow it.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t ParaA, std::size_t ParaB) {
        return ParaWarriors[ParaA].AverageScore() > ParaWarriors[ParaB].AverageScore();
    });
    return order;
}

// Adds one battle to a warrior's totals, from that warrior's side. ParaRounds is the configured
// round count, so mRounds becomes battles × rounds, the denominator of the win, loss and tie
// percentages.
void AddBattle(TTournamentWarrior& ParaWarrior, std::int32_t ParaWins, std::int32_t ParaLosses,
               std::int32_t ParaTies, std::int32_t ParaRounds, double ParaScore) {
    ++ParaWarrior.mBattles;
    ParaWarrior.mWins += ParaWins;
    ParaWarrior.mLosses += ParaLosses;
    ParaWarrior.mTies += ParaTies;
    ParaWarrior.mRounds += ParaRounds;
    ParaWarrior.mScoreSum += ParaScore;
}

// One line per opponent, from the benched warrior's side, and the average score.
void FormatBenchText(const TTournamentResult& ParaResult, std::ostream& ParaOut) {
    // In a benchmark every battle has mFirst 0, the benched warrior. So mSecond is the opponent,
    // and the first-side wins, losses and score are the benched warrior's.
    for (const TTournamentBattle& battle : ParaResult.mBattles) {
        const TTournamentWarrior& opponent = ParaResult.mWarriors[battle.mSecond];
        ParaOut << opponent.mName << " by " << opponent.mAuthor << ": wins " << battle.mFirstWins
                << ", losses " << battle.mSecondWins << ", ties " << battle.mTies << ", score "
                << FormatNumber(battle.mFirstScore, 2) << '\n';
    }
    // Warrior 0's average over all its battles is the benchmark's single figure.
    ParaOut << "Average score: " << FormatNumber(ParaResult.mWarriors[0].AverageScore(), 2) << '\n';
}

void FormatRoundRobinText(const TTournamentResult& ParaResult, std::ostream& ParaOut) {
    // Rows follow RankOrder, the same order CollectTournament used to assign mRank, so the printed
    // ranks run 1, 2, 3 down the list.
    for (const std::size_t index : RankOrder(ParaResult.mWarriors)) {
        const TTournamentWarrior& warrior = ParaResult.mWarriors[index];
        ParaOut << warrior.mRank << ". " << warrior.mName << " by " << warrior.mAuthor << ": score "
                << FormatNumber(warrior.AverageScore(), 2) << ", wins "
                << FormatNumber(Percent(warrior.mWins, warrior.mRounds), 1) << "%, losses "
                << FormatNumber(Percent(warrior.mLosses, warrior.mRounds), 1) << "%, ties "
                << FormatNumber(Percent(warrior.mTies, warrior.mRounds), 1) << "%\n";
    }
}

std::string JsonWarrior(const TTournamentWarrior& ParaWarrior, bool ParaRanked) {
    std::ostringstream out;
    out << "{\"file\": " << JsonQuoted(ParaWarrior.mFile)
        << ", \"name\": " << JsonQuoted(ParaWarrior.mName)
        << ", \"author\": " << JsonQuoted(ParaWarrior.mAuthor);
    // ParaRanked is false for a benchmark, whose JSON carries no ranks even though
    // CollectTournament computed them.
    if (ParaRanked)
        out << ", \"rank\": " << ParaWarrior.mRank;
    out << ", \"battles\": " << ParaWarrior.mBattles << ", \"rounds\": " << ParaWarrior.mRounds
        << ", \"wins\": " << ParaWarrior.mWins << ", \"losses\": " << ParaWarrior.mLosses
        << ", \"ties\": " << ParaWarrior.mTies
        << ", \"score\": " << FormatNumber(ParaWarrior.AverageScore(), 4) << "}";
    return out.str();
}

std::string JsonBattle(const TTournamentBattle& ParaBattle) {
    std::ostringstream out;
    // first and second are indices into the same document's warriors array, which is in load
    // order.
    out << "{\"first\": " << ParaBattle.mFirst << ", \"second\": " << ParaBattle.mSecond
        << ", \"wins\": [" << ParaBattle.mFirstWins << ", " << ParaBattle.mSecondWins
        << "], \"ties\": " << ParaBattle.mTies << ", \"scores\": ["
        << FormatNumber(ParaBattle.mFirstScore, 4) << ", "
        << FormatNumber(ParaBattle.mSecondScore, 4) << "]}";
    return out.str();
}

// Pairs every index with each higher one: 4 warriors give (0,1),(0,2),(0,3),(1,2),(1,3),(2,3). In
// a benchmark the break after the first outer pass leaves only warrior 0's pairs,
// (0,1),(0,2),(0,3).
std::vector<TBattlePairing> PlanPairings(bool ParaBench, std::size_t ParaWarriorCount) {
    std::vector<TBattlePairing> pairings;
    for (std::size_t first = 0; first < ParaWarriorCount; ++first) {
        for (std::size_t second = first + 1; second < ParaWarriorCount; ++second)
            pairings.push_back({first, second});
        if (ParaBench)
            break;
    }
    return pairings;
}

} // namespace

std::vector<TLoadedWarrior> LoadTournamentRoster(const TBattleOptions& ParaOptions,
                                                 const TAssemblerSettings& ParaSettings,
                                                 std::ostream& ParaErr) {
    // Copied because a benchmark pops the benched warrior's file off the end before the rest are
    // expanded.
    std::vector<std::string> setPaths = ParaOptions.mWarriorFiles;
    std::vector<TLoadedWarrior> roster;
    if (ParaOptions.mBench) {
        // Counted on the paths as given, before ExpandWarriorSet runs.
        if (setPaths.size() < 2) {
            ParaErr << "--bench needs a set and a warrior.\n";
            return {};
        }
        // The benched warrior is loaded first so that it becomes roster index 0, which
        // PlanPairings and the formatters take as the benched one.
        roster = LoadWarriorSet({setPaths.back()}, ParaSettings, ParaErr);
        setPaths.pop_back();
        if (roster.empty()) {
            ParaErr << "The warrior to benchmark does not load; no battle is run.\n";
            return {};
        }
    }
    std::vector<TLoadedWarrior> set =
        LoadWarriorSet(ExpandWarriorSet(setPaths, ParaErr), ParaSettings, ParaErr);
    // A benchmark needs one opponent that loads; a round robin needs two.
    if (set.empty() || (!ParaOptions.mBench && set.size() < 2)) {
        ParaErr << (set.empty() ? "The set holds no warrior that loads"
                                : "A round robin needs at least two warriors that load")
                << "; no battle is run.\n";
        return {};
    }
    for (TLoadedWarrior& warrior : set)
        roster.push_back(std::move(warrior));
    return roster;
}

TTournamentResult CollectTournament(bool ParaBench, std::int32_t ParaRounds,
                                    const std::vector<TLoadedWarrior>& ParaWarriors,
                                    const std::vector<TBattlePairing>& ParaPairings,
                                    const std::vector<TPairBattleResult>& ParaResults) {
    TTournamentResult result;
    result.mBench = ParaBench;
    result.mRounds = ParaRounds;
    // Warriors keep their roster indices, which is how the pairings' indices find them.
    for (const TLoadedWarrior& loaded : ParaWarriors)
        result.mWarriors.push_back(
            {loaded.mFile, loaded.mWarrior.Name(), loaded.mWarrior.Author()});
    // perRound turns points into a score out of 100 per round: with 200 rounds it is 0.5, so 300
    // points give 150.0. Zero rounds give a score of 0 instead of dividing by zero.
    const double perRound = ParaRounds > 0 ? 100.0 / ParaRounds : 0.0;
    // The i-th result is taken as the i-th pairing's, and any surplus in either list is ignored.
    for (std::size_t i = 0; i < ParaPairings.size() && i < ParaResults.size(); ++i) {
        const TPairBattleResult& fought = ParaResults[i];
        // The first side's tie count is used for both warriors.
        TTournamentBattle battle{ParaPairings[i].mFirst,
                                 ParaPairings[i].mSecond,
                                 fought[0].mWins,
                                 fought[1].mWins,
                                 fought[0].mTies,
                                 fought[0].mScore * perRound,
                                 fought[1].mScore * perRound};
        // In a battle of two a round one warrior wins is a round the other loses.
        AddBattle(result.mWarriors[battle.mFirst], battle.mFirstWins, battle.mSecondWins,
                  battle.mTies, ParaRounds, battle.mFirstScore);
        AddBattle(result.mWarriors[battle.mSecond], battle.mSecondWins, battle.mFirstWins,
                  battle.mTies, ParaRounds, battle.mSecondScore);
        result.mBattles.push_back(battle);
    }
    // Ranks follow RankOrder, so equal averages get consecutive, distinct ranks in load order
    // rather than a shared one.
    std::int32_t rank = 0;
    for (const std::size_t index : RankOrder(result.mWarriors))
        result.mWarriors[index].mRank = ++rank;
    return result;
}

std::string FormatTournamentText(const TTournamentResult& ParaResult) {
    std::ostringstream out;
    if (ParaResult.mBench)
        FormatBenchText(ParaResult, out);
    else
        FormatRoundRobinText(ParaResult, out);
    return out.str();
}

std::string FormatTournamentJson(const TTournamentResult& ParaResult) {
    std::ostringstream out;
    // mode and rounds come first. average_score appears only in a benchmark, as warrior 0's
    // average with 4 decimals.
    out << "{\n  \"mode\": \"" << (ParaResult.mBench ? "bench" : "round-robin") << "\",\n";
    out << "  \"rounds\": " << ParaResult.mRounds << ",\n";
    if (ParaResult.mBench)
        out << "  \"average_score\": " << FormatNumber(ParaResult.mWarriors[0].AverageScore(), 4)
            << ",\n";
    out << "  \"warriors\": [";
    // A separator goes before every element but the first, so no array ends with a comma. An empty
    // list prints as brackets around a line break.
    for (std::size_t i = 0; i < ParaResult.mWarriors.size(); ++i)
        out << (i == 0 ? "\n    " : ",\n    ")
            << JsonWarrior(ParaResult.mWarriors[i], !ParaResult.mBench);
    out << "\n  ],\n  \"battles\": [";
    for (std::size_t i = 0; i < ParaResult.mBattles.size(); ++i)
        out << (i == 0 ? "\n    " : ",\n    ") << JsonBattle(ParaResult.mBattles[i]);
    out << "\n  ]\n}\n";
    return out.str();
}

std::string FormatTournamentCsv(const TTournamentResult& ParaResult) {
    std::ostringstream out;
    // A benchmark's CSV has one row per opponent, in battle order, with the same figures as its
    // text lines. It returns early so the round-robin header is never written.
    if (ParaResult.mBench) {
        out << "file,name,author,wins,losses,ties,score\n";
        for (const TTournamentBattle& battle : ParaResult.mBattles) {
            const TTournamentWarrior& opponent = ParaResult.mWarriors[battle.mSecond];
            out << CsvField(opponent.mFile) << ',' << CsvField(opponent.mName) << ','
                << CsvField(opponent.mAuthor) << ',' << battle.mFirstWins << ','
                << battle.mSecondWins << ',' << battle.mTies << ','
                << FormatNumber(battle.mFirstScore, 2) << '\n';
        }
        return out.str();
    }
    out << "rank,file,name,author,score,wins %,losses %,ties %\n";
    // Rows are in rank order, as in the text form, and every free-text column goes through
    // CsvField.
    for (const std::size_t index : RankOrder(ParaResult.mWarriors)) {
        const TTournamentWarrior& warrior = ParaResult.mWarriors[index];
        out << warrior.mRank << ',' << CsvField(warrior.mFile) << ',' << CsvField(warrior.mName)
            << ',' << CsvField(warrior.mAuthor) << ',' << FormatNumber(warrior.AverageScore(), 2)
            << ',' << FormatNumber(Percent(warrior.mWins, warrior.mRounds), 1) << ','
            << FormatNumber(Percent(warrior.mLosses, warrior.mRounds), 1) << ','
            << FormatNumber(Percent(warrior.mTies, warrior.mRounds), 1) << '\n';
    }
    return out.str();
}

int RunTournamentProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                         std::ostream& ParaErr) {
    // The executor lives only for this call, with its thread count taken from BattleJobs.
    const std::unique_ptr<TBattleExecutor> executor = MakeBattleExecutor(BattleJobs(ParaOptions));
    return RunTournamentProgram(ParaOptions, *executor, ParaOut, ParaErr);
}

int RunTournamentProgram(const TBattleOptions& ParaOptions, TBattleExecutor& ParaExecutor,
                         std::ostream& ParaOut, std::ostream& ParaErr) {
    // Equal flags mean both modes or neither were given; either case is refused before anything
    // loads.
    if (ParaOptions.mBench == ParaOptions.mRoundRobin || (ParaOptions.mJson && ParaOptions.mCsv)) {
        ParaErr << "Give one of --bench and --round-robin, and at most one of --json and --csv.\n";
        return BattleExitRefused;
    }
    // Every battle is a duel of two; the settings are checked for that.
    TBattleOptions duelOptions = ParaOptions;
    // Setting mDuel on a copy lets PrepareBattleSetup check the settings for two warriors per
    // battle while ParaOptions stays as given.
    duelOptions.mDuel = true;
    TBattleSetup setup;
    std::string error;
    if (!PrepareBattleSetup(duelOptions, 2, setup, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    const std::vector<TLoadedWarrior> roster =
        LoadTournamentRoster(ParaOptions, setup.mAssemblerSettings, ParaErr);
    if (roster.empty())
        return BattleExitRefused;
    // Checked only now because the check needs the roster that actually loaded.
    if (!CheckFirstRoundStarts(setup, roster, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }

    const std::vector<TBattlePairing> pairings = PlanPairings(ParaOptions.mBench, roster.size());
    // total is the pairing count as a double, the denominator that Timing takes.
    const double total = static_cast<double>(pairings.size());
    TProgressLine progress(ParaErr);
    const auto drawProgress = [&](std::size_t ParaDone, bool ParaForce) {
        progress.Draw("Battles " + std::to_string(ParaDone) + '/' +
                          std::to_string(pairings.size()) + ", " +
                          progress.Timing(static_cast<double>(ParaDone), total),
                      ParaForce);
    };
    // A forced draw at 0 makes the line appear before the first battle ends.
    if (ParaOptions.mProgress)
        drawProgress(0, true);
    std::vector<TPairBattleResult> results;
    // The pairing index passed in is ignored: results are appended in the order the callbacks
    // come, and CollectTournament matches them to pairings by position. The last result forces a
    // draw, so the line ends at n/n.
    const auto collect = [&](std::size_t, const TPairBattleResult& ParaResult) {
        results.push_back(ParaResult);
        if (ParaOptions.mProgress)
            drawProgress(results.size(), results.size() == pairings.size());
    };
    const bool ran = RunPairBattles(setup, roster, pairings, ParaExecutor, collect, error);
    // Finish runs whether or not the battles succeeded, so the progress line is closed before any
    // error is printed.
    if (ParaOptions.mProgress)
        progress.Finish();
    if (!ran) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    const TTournamentResult result = CollectTournament(
        ParaOptions.mBench, setup.mSettings.MaxRounds(), roster, pairings, results);
    if (ParaOptions.mJson)
        ParaOut << FormatTournamentJson(result);
    else if (ParaOptions.mCsv)
        ParaOut << FormatTournamentCsv(result);
    else
        ParaOut << FormatTournamentText(result);
    return BattleExitSuccess;
}
