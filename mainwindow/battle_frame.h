#pragma once

// What one visualization tick copies of the battle, under the simulator's lock, for
// the views to show once the lock is let go: where the battle stands and the step
// about to run, the history of the round under way, the breakpoints and the last hit,
// and each warrior's processes and P-space. Warriors are numbered as in the roster
// (the warrior list), also in a series of duels, whose battles work on two of them.

#include "mainwindow/execution_status_view.h"
#include "simulation/unit_Tsimulator_version_001.h"

#include <cstdint>
#include <vector>

class TBattleFrame {
public:
    // What the window knows that the copy depends on.
    struct TView {
        // The battle started last has been seen to end (by Stop or by itself).
        bool mBattleOver = false;
        // The user follows single steps: the status shows the step about to run.
        bool mShowNextStep = false;
        // Held before the first step of the round after this one (from 0), whose
        // warriors are about to be placed; -1 when not so.
        std::int32_t mRoundLeft = -1;
        std::int32_t mMaxCycles = 0;
        std::int32_t mMaxRounds = 0;
    };

    // Forgets the last battle: the next has ParaWarriors roster warriors.
    void Restart(std::int32_t ParaWarriors);
    // The roster's warrior ParaIndex was deleted.
    void DeleteWarrior(std::int32_t ParaIndex);
    // The caller holds the simulator's lock.
    void Capture(TSimulator& ParaSimulator, const TView& ParaView);

    // The status as copied; its warrior's name is the window's to give.
    const TExecutionStatus& Status() const { return mStatus; }
    std::int32_t WarriorCount() const { return mWarriorCount; }
    std::int32_t Cycle() const { return mCycle; }
    const std::vector<std::int32_t>& ProcessCounts() const { return mProcessCounts; }
    const std::vector<std::vector<std::uint16_t>>& PSpaces() const { return mPSpaces; }
    // Each roster warrior's results so far: score, wins, losses and ties, the losses
    // being the rounds it fought that it neither won nor survived to a tie.
    struct TWarriorResult {
        std::int32_t mScore = 0;
        std::int32_t mWins = 0;
        std::int32_t mLosses = 0;
        std::int32_t mTies = 0;
    };
    const std::vector<TWarriorResult>& WarriorResults() const { return mWarriorResults; }
    // The battles of the series begun so far, as the simulator counts them.
    const std::vector<TSimulator::TBattleResult>& BattleResults() const { return mBattleResults; }
    // Whether the roster's warrior ParaIndex fights in the battle under way (or the
    // last one).
    bool InCurrentBattle(std::int32_t ParaIndex) const;
    // This round's executed instructions, newest first.
    const std::vector<TStepHistoryEntry>& History() const { return mHistory; }
    // Whether the history changed since the last call.
    bool TakeHistoryChange();
    const std::vector<std::uint8_t>& BreakpointKinds() const { return mBreakpointKinds; }
    // The breakpoint hit since the last call, if there was one.
    bool TakeBreakpointHit(TBreakpointHit& ParaHit);

private:
    void CaptureStatus(TSimulator& ParaSimulator, const TView& ParaView);
    void CaptureNextStepPosition(TSimulator& ParaSimulator, const TView& ParaView);
    void CaptureHistory(TSimulator& ParaSimulator);
    void CaptureBreakpoints(TSimulator& ParaSimulator);
    void CapturePictures(TSimulator& ParaSimulator);
    void CaptureResults(TSimulator& ParaSimulator);

    TExecutionStatus mStatus;
    std::int32_t mWarriorCount = 0;
    std::int32_t mCycle = 0;
    std::vector<std::int32_t> mProcessCounts;
    std::vector<std::vector<std::uint16_t>> mPSpaces;
    std::vector<TWarriorResult> mWarriorResults;
    std::vector<TSimulator::TBattleResult> mBattleResults;
    // A warrior was deleted since the battle: the results are no longer the
    // simulator's to read.
    bool mResultsKept = false;
    std::vector<TStepHistoryEntry> mHistory;
    // The simulator's history as last read: its serial, round and battle.
    std::uint64_t mHistorySerial = ~std::uint64_t{0};
    std::int32_t mHistoryRound = -1;
    std::int32_t mHistoryBattle = -1;
    bool mHistoryChanged = false;
    std::vector<std::uint8_t> mBreakpointKinds;
    std::uint32_t mBreakpointHitsSeen = 0;
    bool mBreakpointHitPending = false;
    TBreakpointHit mBreakpointHit;
};
