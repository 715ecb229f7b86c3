#pragma once

// quorvane-battle's command line as data: what every mode reads from it.

#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Exit status of the program: 0 when the series ran, 2 when anything was refused,
// 3 when a process of an MPI run was lost (or the run was ended from outside), 4 when
// the output could not be written, 130
// when an optimisation was interrupted (it still prints the best so far).
inline constexpr int BattleExitSuccess = 0;
inline constexpr int BattleExitRefused = 2;
inline constexpr int BattleExitLost = 3;
inline constexpr int BattleExitInterrupted = 130;
// The results were worked out but did not reach standard output (a full disk, a
// closed pipe): not a success.
inline constexpr int BattleExitOutputLost = 4;

struct TBattleOptions {
    // Settings given on the command line; the others keep TsimulatorSettings' defaults.
    std::optional<std::int32_t> mRounds;      // -r
    std::optional<std::int32_t> mCoreSize;    // -s
    std::optional<std::int32_t> mCycles;      // -c
    std::optional<std::int32_t> mProcesses;   // -p
    std::optional<std::int32_t> mMaxLength;   // -l
    std::optional<std::int32_t> mMinDistance; // -d
    std::optional<std::int32_t> mPSpaceSize;  // -S
    bool mIcws88 = false;                     // -8: warriors must be ICWS '88 Redcode
    // -F: the second warrior's start in the first round (the first starts at 0).
    std::optional<std::int64_t> mFixedPosition;
    std::optional<std::uint64_t> mSeed; // --seed
    // --jobs: simulators run at once (default: one per processor). Whatever the
    // number, the results are those of one simulator running the series alone.
    std::optional<std::int32_t> mJobs;
    bool mDuel = false; // --duel: every pair fights its own battle
    TSimulatorScoringType mScoring = sst_survivors;
    bool mHillOutput = false;   // -k: "WINS TIES" per warrior
    bool mBrief = false;        // -b: no listing
    bool mOrderByScore = false; // -o
    bool mStatistics = false;   // --stats
    // --bench: the last warrior fights each of the others; --round-robin: every
    // pair fights once. Their results as text, --json or --csv.
    bool mBench = false;
    bool mRoundRobin = false;
    bool mJson = false;
    bool mCsv = false;
    bool mProgress = false; // a progress line on the error stream (a terminal)

    // --optimize WARRIOR: the warrior whose EQU constants --vary names is fought,
    // with every combination of their values, against the sets.
    std::optional<std::string> mOptimize;
    std::vector<std::string> mVary; // NAME=FROM..TO[:STEP], as given
    std::int32_t mTop = 10;         // --top: candidates fought in full and printed
    // --budget: how many candidates may fight every round; with more, they race.
    std::int32_t mBudget = 100;
    std::optional<std::string> mResumeFile; // --resume: the run's results file
    // --optima CORESIZE: the analytic step scorings, no battle.
    std::optional<std::int32_t> mOptima;
    // Set from another thread (or a signal handler) to end an optimisation early;
    // it then prints the best so far.
    const std::atomic<bool>* mInterrupt = nullptr;

    // --sound FILE: the first round of one battle of all the warriors, heard as the
    // windows play it, written to FILE as WAV. The rest as the windows' audio
    // controls name them; unset, their defaults (battle_sound_program.h).
    std::optional<std::string> mSoundFile;
    std::optional<std::int32_t> mSoundSpeed;     // --speed: cycles per second
    std::optional<std::int32_t> mSoundFrequency; // --frequency
    std::optional<std::int32_t> mMaxSounds;      // --max-sounds
    std::optional<std::int32_t> mPanorama;       // --panorama
    std::optional<std::int32_t> mSoundSeconds;   // --seconds: the length at most

    std::vector<std::string> mWarriorFiles;
};
