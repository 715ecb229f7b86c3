#pragma once

// quorvane-battle's two tournament modes: a benchmark (one warrior against each
// warrior of a set, a battle each) and a round robin (every pair of a set fights
// once). Both load the whole set first, leave out what does not load, and run the
// battles through RunPairBattles.

#include "battle/battle_loading.h"
#include "battle/battle_runner.h"
#include "battle/battle_text.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One warrior's totals over its battles. Its score is the average of its battle
// scores; a battle's score is its points × 100 / rounds.
struct TTournamentWarrior {
    std::string mFile;
    std::string mName;
    std::string mAuthor;
    std::int32_t mBattles = 0;
    std::int64_t mWins = 0;
    std::int64_t mLosses = 0;
    std::int64_t mTies = 0;
    std::int64_t mRounds = 0;
    double mScoreSum = 0.0;
    std::int32_t mRank = 0; // round robin: 1 is the best

    double AverageScore() const { return mBattles > 0 ? mScoreSum / mBattles : 0.0; }
};

struct TTournamentBattle {
    std::size_t mFirst = 0;
    std::size_t mSecond = 0;
    std::int32_t mFirstWins = 0;
    std::int32_t mSecondWins = 0;
    std::int32_t mTies = 0;
    double mFirstScore = 0.0;
    double mSecondScore = 0.0;
};

struct TTournamentResult {
    bool mBench = false; // warrior 0 fought each of the others
    std::int32_t mRounds = 0;
    std::vector<TTournamentWarrior> mWarriors; // in the order loaded
    std::vector<TTournamentBattle> mBattles;   // in the order fought
};

// Totals, scores and ranks from the battles' results.
TTournamentResult CollectTournament(bool ParaBench, std::int32_t ParaRounds,
                                    const std::vector<TLoadedWarrior>& ParaWarriors,
                                    const std::vector<TBattlePairing>& ParaPairings,
                                    const std::vector<TPairBattleResult>& ParaResults);

// The results as the program prints them: text, one JSON document, or CSV.
std::string FormatTournamentText(const TTournamentResult& ParaResult);
std::string FormatTournamentJson(const TTournamentResult& ParaResult);
std::string FormatTournamentCsv(const TTournamentResult& ParaResult);

// The roster of a --bench or --round-robin: in a benchmark the benched warrior
// (the last file) first, then its opponents. Empty, with the reason on ParaErr, when
// too little of it loads for a battle.
std::vector<TLoadedWarrior> LoadTournamentRoster(const TBattleOptions& ParaOptions,
                                                 const TAssemblerSettings& ParaSettings,
                                                 std::ostream& ParaErr);

// --bench or --round-robin after the command line. Returns the exit status. Without
// an executor it fights on --jobs threads.
int RunTournamentProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                         std::ostream& ParaErr);
int RunTournamentProgram(const TBattleOptions& ParaOptions, TBattleExecutor& ParaExecutor,
                         std::ostream& ParaOut, std::ostream& ParaErr);
