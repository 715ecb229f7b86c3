/*
 * Copies what the views show of a battle out of the simulator: each warrior's process count and
 * P-space, scores and results, the execution status, this round's step history, breakpoint marks
 * and the last breakpoint hit. Capture runs every part in turn and is meant to be called under the
 * simulator's lock, so that the views can work from the copies afterwards. Indices of the
 * simulator's working warriors are turned into roster indices through RosterIndex. Restart resets
 * everything for a new battle. DeleteWarrior removes a warrior and freezes the results until the
 * next Restart. The history change and the breakpoint hit are each handed out once, through the
 * Take methods.
 */
#include "mainwindow/battle_frame.h"

#include "simulation/unit_TSimulatorWarrior_version_001.h"
#include "simulation/unit_TsimulatorBattle_version_001.h"

#include <algorithm>

namespace {

// In a series of duels the working warriors are two of the roster's.
std::int32_t RosterIndex(TSimulator& ParaSimulator, std::int32_t ParaWorkingIndex) {
    // An index outside the working warriors gives -1, and so does a warrior that is not found in
    // the battle's list.
    if (ParaWorkingIndex < 0 || ParaWorkingIndex >= ParaSimulator.WarriorCount()) {
        return -1;
    }
    const TSimulatorWarrior* warrior = ParaSimulator.Warrior(ParaWorkingIndex);
    TSimulatorBattle& battle = ParaSimulator.Battle();
    // Matches by pointer, so the result is the warrior's position in the battle's own list.
    for (std::int32_t index = 0; index < battle.WarriorCount(); ++index) {
        if (battle.GetWarrior(index) == warrior) {
            return index;
        }
    }
    return -1;
}

// ParaRound counts from zero and the text from one: round 0 reads "round 1".
QString FirstStepOfRound(std::int32_t ParaRound) {
    return QStringLiteral("the first step of round %1, once its warriors are placed")
        .arg(ParaRound + 1);
}

} // namespace

void TBattleFrame::Restart(std::int32_t ParaWarriors) {
    mStatus = TExecutionStatus();
    mWarriorCount = ParaWarriors;
    mCycle = 0;
    // A negative count gives empty vectors, and the P-space and result vectors are sized to match
    // the process counts.
    mProcessCounts.assign(static_cast<std::size_t>(std::max(ParaWarriors, 0)), 0);
    mPSpaces.assign(mProcessCounts.size(), {});
    mHistory.clear();
    // With this all-ones serial, the next CaptureHistory normally finds the serial changed and
    // rebuilds the list; mHistoryChanged also makes the views redraw it.
    mHistorySerial = ~std::uint64_t{0};
    mHistoryChanged = true;
    mBreakpointKinds.clear();
    mWarriorResults.assign(mProcessCounts.size(), {});
    mBattleResults.clear();
    // Lifts the freeze that DeleteWarrior sets, so CaptureResults reads from the simulator again.
    mResultsKept = false;
}

void TBattleFrame::DeleteWarrior(std::int32_t ParaIndex) {
    const auto index = static_cast<std::size_t>(ParaIndex);
    // Each vector is checked on its own; an index out of its range leaves that vector as it is.
    if (ParaIndex >= 0 && index < mProcessCounts.size()) {
        mProcessCounts.erase(mProcessCounts.begin() + ParaIndex);
    }
    if (ParaIndex >= 0 && index < mPSpaces.size()) {
        mPSpaces.erase(mPSpaces.begin() + ParaIndex);
    }
    if (ParaIndex >= 0 && ParaIndex < mWarriorCount) {
        --mWarriorCount;
    }
    if (ParaIndex >= 0 && index < mWarriorResults.size()) {
        mWarriorResults.erase(mWarriorResults.begin() + ParaIndex);
    }
    // The simulator's battles name the roster as it was: from here on the results are
    // the copy's, renumbered, until the next battle starts.
    std::vector<TSimulator::TBattleResult> kept;
    // Each result is taken by value, so the renumbering only changes the copy. Example: deleting
    // index 1 from (0,2), (1,2), (2,3) keeps (0,1) and (1,2). A result whose mFirst is negative is
    // kept unchanged.
    for (TSimulator::TBattleResult result : mBattleResults) {
        if (result.mFirst == ParaIndex || result.mSecond == ParaIndex) {
            continue;
        }
        for (std::int32_t* warrior : {&result.mFirst, &result.mSecond}) {
            if (*warrior > ParaIndex) {
                --*warrior;
            }
        }
        kept.push_back(result);
    }
    mBattleResults = std::move(kept);
    mResultsKept = true;
}

void TBattleFrame::Capture(TSimulator& ParaSimulator, const TView& ParaView) {
    CapturePictures(ParaSimulator);
    CaptureResults(ParaSimulator);
    CaptureStatus(ParaSimulator, ParaView);
    CaptureHistory(ParaSimulator);
    CaptureBreakpoints(ParaSimulator);
}

void TBattleFrame::CapturePictures(TSimulator& ParaSimulator) {
    TSimulatorBattle& battle = ParaSimulator.Battle();
    // The count is the smaller of the frame's count and the battle's; at zero or below, the
    // earlier pictures and cycle stay.
    const std::int32_t count = std::min(mWarriorCount, battle.WarriorCount());
    if (count <= 0) {
        return;
    }
    // The resize trims or pads to the count, and each P-space is copied in full.
    mProcessCounts.resize(static_cast<std::size_t>(count));
    mPSpaces.resize(static_cast<std::size_t>(count));
    for (std::int32_t index = 0; index < count; ++index) {
        TSimulatorWarrior& warrior = *battle.GetWarrior(index);
        mProcessCounts[static_cast<std::size_t>(index)] = warrior.ProcessQueue().Processes();
        const TPSpaceArray& pspace = warrior.PSpace();
        mPSpaces[static_cast<std::size_t>(index)].assign(pspace.begin(), pspace.end());
    }
    mCycle = ParaSimulator.Cycle();
}

void TBattleFrame::CaptureStatus(TSimulator& ParaSimulator, const TView& ParaView) {
    const std::int32_t working = ParaSimulator.WarriorCount();
    TExecutionStatus status;
    status.mMaxCycles = ParaView.mMaxCycles;
    status.mMaxRounds = ParaView.mMaxRounds;
    status.mCycle = ParaSimulator.Cycle();
    status.mRound = ParaSimulator.Round();
    status.mBattle = ParaSimulator.BattleNumber();
    if (working <= 0 || mWarriorCount <= 0) {
        // Over, the box shows where the battle stood at its end; between the battles
        // of a series, and before the worker has begun, it keeps what it showed.
        if (ParaView.mBattleOver && status.mBattle > 0) {
            status.mState = TExecutionStatus::es_over;
            mStatus = status;
        }
        return;
    }
    status.mState = TExecutionStatus::es_running;
    // The warrior about to execute; when none has a process left, the one that
    // took the last turn.
    status.mNext = ParaSimulator.PreviewStep();
    // When PreviewStep names no warrior, the current index is clamped into 0..working-1, so
    // Warrior(shown) always refers to a working warrior.
    const std::int32_t shown =
        status.mNext.mWarrior >= 0
            ? status.mNext.mWarrior
            : std::clamp(ParaSimulator.CurrentWarriorIndex(), 0, working - 1);
    status.mWarriorIndex = RosterIndex(ParaSimulator, shown);
    const std::int32_t coreSize = ParaSimulator.CoreSize();
    // Pointers outside the core, such as a negative one, give a default instruction instead of a
    // read.
    const auto cellAt = [&](std::int32_t ParaCell) {
        return ParaCell >= 0 && ParaCell < coreSize ? ParaSimulator.GetCoreInstruction(ParaCell)
                                                    : Tinstruction{};
    };
    status.mAtPointerA = cellAt(status.mNext.mPointerA);
    status.mAtPointerB = cellAt(status.mNext.mPointerB);
    status.mProcesses = ParaSimulator.Warrior(shown)->ProcessQueue().Processes();
    status.mShowNextStep = ParaView.mShowNextStep;
    mStatus = status;
    // This adjusts mStatus in place, so it has to come after the assignment above.
    CaptureNextStepPosition(ParaSimulator, ParaView);
}

void TBattleFrame::CaptureNextStepPosition(TSimulator& ParaSimulator, const TView& ParaView) {
    TExecutionStatus& status = mStatus;
    // Held before the first step of a round whose warriors are not placed yet: that
    // step cannot be shown until they are.
    if (ParaView.mRoundLeft >= 0 && status.mRound == ParaView.mRoundLeft) {
        status.mNextNote = FirstStepOfRound(status.mRound + 1);
        return;
    }
    // Held at a breakpoint after the last turn of a cycle, the worker has not yet
    // moved on to the next cycle (or round), where the next step runs.
    if (!ParaSimulator.HoldsAtBreakpoint() || status.mNext.mUnderWay) {
        return;
    }
    const std::int32_t working = ParaSimulator.WarriorCount();
    std::int32_t alive = 0;
    for (std::int32_t index = 0; index < working; ++index) {
        const TSimulatorWarrior& warrior = *ParaSimulator.Warrior(index);
        if (warrior.ProcessQueue().Processes() <= 0) {
            continue;
        }
        ++alive;
        // A living warrior that still has parallel executions left has a turn to come in this
        // cycle, so the status stays as captured.
        if (warrior.ParallelExecutionCount() > 0) {
            return; // a turn of this cycle is still to come
        }
    }
    // The round is over when the next cycle would reach the limit (for example mMaxCycles 80000
    // with mCycle 79999), or when a battle of two or more warriors has at most one alive. When no
    // rounds remain, cycle and round are left as they are.
    const bool roundOver = status.mCycle + 1 >= status.mMaxCycles || (working >= 2 && alive <= 1);
    if (!roundOver) {
        ++status.mCycle;
    } else if (status.mRound + 1 < status.mMaxRounds) {
        ++status.mRound;
        status.mCycle = 0;
        status.mNextNote = FirstStepOfRound(status.mRound);
    }
}

void TBattleFrame::CaptureHistory(TSimulator& ParaSimulator) {
    const std::int32_t round = ParaSimulator.Round();
    const std::int32_t battle = ParaSimulator.BattleNumber();
    // When the serial, round and battle are all unchanged, the old list and its change flag stay
    // untouched.
    if (ParaSimulator.HistorySerial() == mHistorySerial && round == mHistoryRound &&
        battle == mHistoryBattle) {
        return;
    }
    mHistorySerial = ParaSimulator.HistorySerial();
    mHistoryRound = round;
    mHistoryBattle = battle;
    std::vector<TStepHistoryEntry> entries = ParaSimulator.History();
    // The simulator keeps the steps of earlier rounds of the battle too; the list shows
    // this round's. Newest first, the cycles of one round never grow going back, none
    // lies beyond the cycle under way, and without parallel execution the warriors of
    // a cycle come in turn.
    const std::int32_t cycle = ParaSimulator.Cycle();
    const bool parallel = ParaSimulator.ParallelExecution();
    std::size_t kept = 0;
    // Keeps the longest newest-first prefix that fits this round. Example: cycles 5, 5, 4 and then
    // 900 stop at 900. Without parallel execution, a second entry of one cycle whose warrior index
    // does not fall also ends the prefix.
    for (; kept < entries.size(); ++kept) {
        const TStepHistoryEntry& entry = entries[kept];
        if (entry.mCycle > cycle) {
            break;
        }
        if (kept > 0) {
            const TStepHistoryEntry& newer = entries[kept - 1];
            if (entry.mCycle > newer.mCycle ||
                (!parallel && entry.mCycle == newer.mCycle && entry.mWarrior >= newer.mWarrior)) {
                break;
            }
        }
    }
    entries.resize(kept);
    for (TStepHistoryEntry& entry : entries) {
        // Indices are remapped after trimming; a warrior that is no longer in the battle becomes
        // -1.
        entry.mWarrior = RosterIndex(ParaSimulator, entry.mWarrior);
    }
    mHistory = std::move(entries);
    mHistoryChanged = true;
}

bool TBattleFrame::TakeHistoryChange() {
    // Reading clears the flag, so each change is reported once.
    const bool changed = mHistoryChanged;
    mHistoryChanged = false;
    return changed;
}

void TBattleFrame::CaptureBreakpoints(TSimulator& ParaSimulator) {
    if (ParaSimulator.HasBreakpoints()) {
        mBreakpointKinds = ParaSimulator.BreakpointKindsOfCells();
    } else {
        // Without breakpoints the marks are emptied, so the views drop the old ones.
        mBreakpointKinds.clear();
    }
    const std::uint32_t hits = ParaSimulator.BreakpointHitCount();
    // Only the hit count is compared, so several hits between two captures leave just the last one
    // pending.
    if (hits != mBreakpointHitsSeen) {
        mBreakpointHitsSeen = hits;
        mBreakpointHit = ParaSimulator.LastBreakpointHit();
        mBreakpointHit.mWarrior = RosterIndex(ParaSimulator, mBreakpointHit.mWarrior);
        mBreakpointHitPending = true;
    }
}

bool TBattleFrame::TakeBreakpointHit(TBreakpointHit& ParaHit) {
    if (!mBreakpointHitPending) {
        return false;
    }
    mBreakpointHitPending = false;
    ParaHit = mBreakpointHit;
    return true;
}

void TBattleFrame::CaptureResults(TSimulator& ParaSimulator) {
    TSimulatorBattle& battle = ParaSimulator.Battle();
    const std::int32_t count = std::min(mWarriorCount, battle.WarriorCount());
    // After DeleteWarrior the renumbered copy is kept and the simulator is not read until Restart.
    if (count <= 0 || mResultsKept) {
        return;
    }
    mBattleResults = ParaSimulator.BattleResults();
    mWarriorResults.assign(static_cast<std::size_t>(count), {});
    for (std::int32_t index = 0; index < count; ++index) {
        const TSimulatorWarrior& warrior = *battle.GetWarrior(index);
        TWarriorResult& result = mWarriorResults[static_cast<std::size_t>(index)];
        result.mScore = warrior.Score();
        result.mWins = warrior.Wins();
        result.mTies = warrior.Ties();
        std::int32_t rounds = 0;
        for (const TSimulator::TBattleResult& fought : mBattleResults) {
            // A warrior's rounds add up over the battles it fought in, and a negative mFirst
            // counts for every warrior. Losses are rounds minus wins minus ties, never below zero.
            // Example: two battles of 100 rounds with 120 wins and 30 ties give 50 losses.
            if (fought.mFirst < 0 || fought.mFirst == index || fought.mSecond == index) {
                rounds += fought.mRounds;
            }
        }
        result.mLosses = std::max(rounds - result.mWins - result.mTies, 0);
    }
}

bool TBattleFrame::InCurrentBattle(std::int32_t ParaIndex) const {
    if (mBattleResults.empty()) {
        return false;
    }
    const TSimulator::TBattleResult& current = mBattleResults.back();
    // The last result is taken as the current battle, and a negative mFirst includes every
    // warrior; with no results the answer is false.
    return current.mFirst < 0 || current.mFirst == ParaIndex || current.mSecond == ParaIndex;
}
