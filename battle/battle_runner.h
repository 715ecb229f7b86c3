#pragma once

// quorvane-battle's logic, apart from its command line: options in, warriors loaded
// (Redcode sources assembled with our assembler, or binary warrior files), battles
// planned and fought on the simulator exactly as the windows fight them, results out
// as text.
//
// Every step reports a refusal as text instead of running on anything doubtful: a
// warrior that does not assemble, settings that fail their check, more warriors
// than the core holds, a fixed position too close to the first warrior.

#include "battle/battle_executor.h"
#include "battle/battle_loading.h"
#include "battle/battle_options.h"
#include "battle/battle_setup.h"
#include "simulation/unit_Tsimulator_version_001.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct TBattleWarriorResult {
    std::string mName;
    std::string mAuthor;
    std::int32_t mScore = 0;
    std::int32_t mWins = 0;
    std::int32_t mTies = 0;
};

struct TBattleSeriesResult {
    std::vector<TBattleWarriorResult> mWarriors; // in the order given
    TSimulatorSeriesStatistics mStatistics;
    double mSeconds = 0.0;
};

// Runs one series of ParaSetup's rounds and battle type: the battles of a duel
// series (every pair, each with a placement stream of its own, numbered in pair
// order), or one battle of all. A single battle on a wide executor is cut into
// stretches of rounds; a stretch that read P-space gets its battle fought again
// whole, since only through P-space can a round depend on the ones before it. False,
// with the simulator's reason, when it refused the series.
bool RunBattleSeries(const TBattleSetup& ParaSetup, const std::vector<TLoadedWarrior>& ParaWarriors,
                     TBattleExecutor& ParaExecutor, TBattleSeriesResult& ParaResult,
                     std::string& ParaError);

// Two warriors of the roster, by index, that fight one battle of their own.
struct TBattlePairing {
    std::size_t mFirst = 0;
    std::size_t mSecond = 0;
};

// The two warriors' points, wins and ties in one battle (names left empty).
using TPairBattleResult = std::array<TBattleWarriorResult, 2>;

// Told each pairing's result, in pairing order, from whichever thread ended it.
using TPairResultSink =
    std::function<void(std::size_t ParaPairing, const TPairBattleResult& ParaResult)>;

// Runs one battle of ParaSetup's rounds for each pairing; pairing k's battle is
// placed by placement stream k. ParaSink hears each result in pairing order. False,
// with the simulator's reason, when it refused a battle. ParaCancel, when given and
// set (from any thread), stops the battles under way and starts no more; the sink has
// then heard of the battles that had ended (with gaps), and the run returns false
// with ParaError "Cancelled.".
bool RunPairBattles(const TBattleSetup& ParaSetup, const std::vector<TLoadedWarrior>& ParaWarriors,
                    const std::vector<TBattlePairing>& ParaPairings, TBattleExecutor& ParaExecutor,
                    const TPairResultSink& ParaSink, std::string& ParaError,
                    const std::atomic<bool>* ParaCancel = nullptr);

// The results as the program prints them: "NAME by AUTHOR scores POINTS" per warrior
// and, for two warriors, "Results: WINS1 WINS2 TIES"; with -k one "WINS TIES" line
// per warrior; with --stats the series figures after them.
std::string FormatBattleResults(const TBattleOptions& ParaOptions,
                                const TBattleSeriesResult& ParaResult);

// The whole program after its command line: listings (unless brief) and results to
// ParaOut, messages and refusals to ParaErr. Returns the exit status. Without an
// executor it fights on --jobs threads.
int RunBattleProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                     std::ostream& ParaErr);
int RunBattleProgram(const TBattleOptions& ParaOptions, TBattleExecutor& ParaExecutor,
                     std::ostream& ParaOut, std::ostream& ParaErr);
