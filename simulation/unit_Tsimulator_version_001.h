#pragma once

// The simulator: runs battle series on a worker thread of its own.
//
// It owns the core, the roster, the placement generator and five speed throttles
// (actions, warrior turns, passes, cycles, rounds). Other threads steer it with
// Start, Stop, Pause and WaitForDone, and read its state (the core, the warriors,
// the visualizer marks, the audio cursor) between Lock and UnLock.
//
// Locking. The worker keeps the simulator lock across steps while no other thread
// asks for it; Lock announces a request, and the worker hands the lock over at its
// next point between two actions (between two warrior turns while no throttle
// below the cycle meters, since a turn's actions then follow each other at once).
// So readers still see the core only between actions, and the worker never holds
// the lock across a throttle that can make it wait: an enabled throttle is always
// called with the lock released, while a disabled one is answered from its
// lock-free flag. A throttle lock and the simulator lock are never held together.

#include "core/unit_TSimulatorProcessQueue_version_001.h"
#include "core/unit_Tinstruction_version_001.h"
#include "simulation/executor_steps.h"
#include "simulation/unit_TRandomWarriorPositionGenerator_version_002.h"
#include "simulation/unit_TSimulatorWarrior_version_001.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"
#include "simulation/unit_TsimulatorBattle_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using TsimulatorWarriorArray = std::vector<TSimulatorWarrior*>;

// The three actions of a step, in the order the executor takes them.
enum TStepAction : std::int32_t { sa_addressing_a, sa_addressing_b, sa_operation };

// The step the worker takes next, as a debugger shows it: the working warrior, its
// program counter, the instruction register (the fetched copy once the step is under
// way, the cell at PC before), the action the worker holds before, and the A and B
// pointers. Pointers of actions already taken are the ones the step worked out; the
// others are worked out from the core as it stands, side effects undone, so they
// show what the step will touch before it does. mWarrior is -1 when no battle runs
// or no warrior has a process left.
struct TStepPreview {
    std::int32_t mWarrior = -1;
    std::int32_t mProgramCounter = -1;
    Tinstruction mInstruction{};
    TStepAction mNextAction = sa_addressing_a;
    std::int32_t mPointerA = -1;
    std::int32_t mPointerB = -1;
    // The step is under way: its process is off the queue, so the warrior's process
    // count is one short until the step queues where it goes on.
    bool mUnderWay = false;
};

// What a breakpoint watches on its cell; a cell can hold both.
enum TBreakpointKind : std::uint8_t { bk_executed = 1, bk_written = 2 };

// The breakpoint a step hit: the cell, what happened to it, the working warrior whose
// step it was, that step's program counter and the cycle it ran in.
struct TBreakpointHit {
    std::int32_t mCell = -1;
    TBreakpointKind mKind = bk_executed;
    std::int32_t mWarrior = -1;
    std::int32_t mProgramCounter = -1;
    std::int32_t mCycle = 0;
};

// One executed instruction of the history: the working warrior, the address, the
// instruction as fetched, and the cycle.
struct TStepHistoryEntry {
    std::int32_t mWarrior = -1;
    std::int32_t mAddress = -1;
    Tinstruction mInstruction{};
    std::int32_t mCycle = 0;
};

// Figures of one battle series: rounds ended, cycles run and instructions executed,
// over every battle of the series. Cleared at every Start.
struct TSimulatorSeriesStatistics {
    std::int64_t mRounds = 0;
    std::int64_t mCycles = 0;
    std::int64_t mInstructions = 0;
};

class TSimulator {
public:
    // Builds everything and starts the worker, which waits for Start.
    explicit TSimulator(TsimulatorSettings& ParaSettings);
    // Terminates the worker and waits for its end. A running series is not
    // stopped: callers Stop and WaitForDone first.
    ~TSimulator();
    TSimulator(const TSimulator&) = delete;
    TSimulator& operator=(const TSimulator&) = delete;

    TsimulatorSettings& Settings() { return mSettings; }
    TSimulatorBattle& Battle() { return mBattle; }
    TSpeedThrottle& ActionThrottle() { return mActionThrottle; }
    TSpeedThrottle& WarriorThrottle() { return mWarriorThrottle; }
    TSpeedThrottle& ProcessThrottle() { return mProcessThrottle; }
    TSpeedThrottle& CycleThrottle() { return mCycleThrottle; }
    TSpeedThrottle& RoundThrottle() { return mRoundThrottle; }

    // Not owned; set before the first Start and not changed while a series runs.
    TSimulatorCoreVisualizer* CoreVisualizer() const { return mCoreVisualizer; }
    void SetCoreVisualizer(TSimulatorCoreVisualizer* ParaVisualizer) {
        mCoreVisualizer = ParaVisualizer;
    }

    // Whether the worker keeps what the windows show and play: the visualizer's marks
    // of executed, read and written cells, and the warriors' audio signals. On by
    // default. A program that wants only the results turns it off and runs faster;
    // the results are the same. Off, the steps of the unmetered stretches leave the
    // marks and the signals alone (nor are the signals cleared), so they mean
    // nothing. Set while no series runs.
    bool Reporting() const { return mReporting; }
    void SetReporting(bool ParaOn) { mReporting = ParaOn; }

    // Read by the worker at the start of every cycle; may be changed at any time.
    bool ParallelExecution() const { return mParallelExecution.load(std::memory_order_relaxed); }
    void SetParallelExecution(bool ParaValue) {
        mParallelExecution.store(ParaValue, std::memory_order_relaxed);
        mAttention.fetch_add(1);
    }

    // Fixes where warriors start in the first round of every battle: warrior k of
    // the battle (the first and second of each duel pair, the roster order in a
    // multi battle) starts at ParaPositions[k] (reduced into the core); warriors
    // beyond the list, and every later round, are placed at random as usual, the
    // ones in the first round clear of the fixed blocks. An empty list (the
    // default) fixes nothing. Set while no series runs.
    void SetFirstRoundPositions(std::vector<std::int32_t> ParaPositions);
    // Where the warriors of round r (from 0) of each battle start: the placer is
    // asked as the round is prepared, and places warrior k at its entry k (reduced
    // into the core), leaving out a warrior whose entry is negative or missing, as a
    // placement without room does. Asked round by round, so that a series holds one
    // round's starts however many rounds it has. With the starts a single run would
    // draw, the rounds of one series can be shared out among several simulators.
    // Without a placer (the default) rounds are placed as usual. Set while no series
    // runs; the placer is called on the simulator's thread.
    using TRoundPlacer = std::function<std::vector<std::int32_t>(std::int32_t ParaRound)>;
    void SetRoundPlacer(TRoundPlacer ParaPlacer);
    // Whether an LDP executed in the last series: only then can a round depend on
    // the rounds before it. Read once the series has ended.
    bool PSpaceWasRead() const { return mPSpaceRead; }

    // One Start yields one series (a battle, or all duels of the roster).
    void Start();
    // Withdraws a start the worker has not yet taken and asks a running series to
    // end at its next stop test.
    void Stop();
    // Waits for the end of the series under way (or of the one just started), then
    // clears the stop request. Returns at once when no series is pending.
    void WaitForDone();
    // Waits at most ParaMilliseconds for the end of a series; true if one ended (the
    // signal is consumed). False at once when no series is pending. Leaves the stop
    // request alone.
    bool WaitForDone(std::int32_t ParaMilliseconds);
    // Pause and continue every throttle (disabled throttles ignore it).
    void Pause();
    void UnPause();
    // Lets an idle worker end and releases every waiter in WaitForDone.
    void Terminate();

    // Why the last series was refused (settings that fail their check, a roster
    // too large for the core, a visualizer that is missing or too small); empty
    // when it ran.
    std::string RefusalReason() const;

    // The figures of the last series; read once it has ended (after WaitForDone).
    TSimulatorSeriesStatistics SeriesStatistics() const {
        TSimulatorSeriesStatistics statistics = mStatistics;
        statistics.mInstructions = mInstructionsExecuted;
        return statistics;
    }

    // The simulator lock, for readers on other threads.
    void Lock();
    void UnLock();

    // --- state for readers holding the lock ---------------------------------------
    // A copy of core cell ParaCellIndex (0..CoreSize-1, not range-tested).
    Tinstruction GetCoreInstruction(std::int32_t ParaCellIndex) const {
        return mCore[static_cast<std::size_t>(ParaCellIndex)];
    }
    std::int32_t CoreSize() const { return static_cast<std::int32_t>(mCore.size()); }
    std::int32_t WarriorCount() const { return mWarriorCount; }
    TSimulatorWarrior* Warrior(std::int32_t ParaIndex) const {
        return mWarrior[static_cast<std::size_t>(ParaIndex)];
    }
    std::int32_t WarriorsAlive() const { return mWarriorsAlive; }
    std::int32_t Cycle() const { return mCycle.load(std::memory_order_relaxed); }
    // The round under way (from 0) and the battle of the series (from 1; 0 before the
    // first), and the working warrior that took the last metered turn.
    std::int32_t Round() const { return mRound; }
    std::int32_t BattleNumber() const { return mBattleNumber; }
    // One entry per battle of the series begun so far, in order, updated as each round
    // ends: who fought (roster indices; in a battle of all warriors both are -1), the
    // rounds over, and in a pair's battle each one's wins and the ties.
    struct TBattleResult {
        std::int32_t mFirst = -1;
        std::int32_t mSecond = -1;
        std::int32_t mRounds = 0;
        std::int32_t mWinsFirst = 0;
        std::int32_t mWinsSecond = 0;
        std::int32_t mTies = 0;
    };
    const std::vector<TBattleResult>& BattleResults() const { return mBattleResults; }
    // Forgets the last series' battle results, for a front about to start a series
    // that reads them before the worker has begun it. No series may be running.
    void ClearBattleResults() { mBattleResults.clear(); }
    std::int32_t CurrentWarriorIndex() const { return mCurrentWarriorIndex; }
    double AudioCycle() const { return mAudioCycle; }

    // The next audio sample mixed from the warriors' per-cycle values, moving the
    // cursor 1 / ParaSamplesPerCycle cycles per step; 0.0 once the cursor has caught
    // up with the worker. A samples-per-cycle that is not a positive finite number
    // (manual stepping makes the cycle rate 0) yields 0.0 and leaves the cursor.
    // The caller holds the lock.
    double GetAudioSample(double ParaSamplesPerCycle);

    // The mixing itself, on explicit state, so it can be checked without a battle.
    static double MixAudioSample(const TsimulatorWarriorArray& ParaWarriors,
                                 std::int32_t ParaWarriorCount, std::int32_t ParaCycle,
                                 double& ParaAudioCycle, double ParaSamplesPerCycle);

    // --- stepping by hand: a debugger's view (readers hold the lock) -----------------
    // The step the worker takes next (see TStepPreview).
    TStepPreview PreviewStep();

    // Breakpoints, one set per simulator, kept until cleared; a cell outside the core
    // is ignored. While any is set every step runs through the gates, and after a step
    // that executed a cell with bk_executed or wrote (or incremented or decremented) a
    // cell with bk_written the worker holds until ContinueFromBreakpoint or Stop. The
    // caller holds the lock.
    void SetBreakpoint(std::int32_t ParaCell, TBreakpointKind ParaKind, bool ParaOn);
    std::uint8_t BreakpointKinds(std::int32_t ParaCell) const;
    void ClearBreakpoints();
    bool HasBreakpoints() const { return mBreakpointCount.load(std::memory_order_relaxed) > 0; }
    // The kinds of every cell, for drawing them all at once.
    const std::vector<std::uint8_t>& BreakpointKindsOfCells() const { return mBreakpoints; }
    // How many hits so far (any thread, no lock); a new count means a new hit.
    std::uint32_t BreakpointHitCount() const { return mBreakpointHits.load(); }
    // The last hit (the caller holds the lock).
    TBreakpointHit LastBreakpointHit() const { return mLastBreakpointHit; }
    // Whether the worker holds after a hit; any thread.
    bool HoldsAtBreakpoint() const { return mHoldingAtBreakpoint.load(); }
    // Lets a worker holding at a breakpoint go on, through the throttles as they then
    // stand; nothing when it does not hold. Any thread, without the lock.
    void ContinueFromBreakpoint();

    // The last HistoryLength instructions executed through the gates, newest first.
    // Steps of the unmetered loops are not recorded: a stretch of them empties the
    // history, so that it never shows a gap as consecutive steps. Emptied at the start
    // of every battle.
    static constexpr std::size_t HistoryLength = 100;
    std::vector<TStepHistoryEntry> History() const;
    // Advanced whenever the history changes; readers redraw only then.
    std::uint64_t HistorySerial() const { return mHistorySerial; }

    // --- the executor, callable on its own with the worker idle ---------------------
    // Sizes the core, the placement generator and the working list from the
    // settings; does nothing when the settings fail their check.
    void ApplySettings();
    // Direct core access for setting up a step (the caller holds the lock or the
    // worker is idle).
    void SetCoreInstruction(std::int32_t ParaCellIndex, const Tinstruction& ParaInstruction) {
        mCore[static_cast<std::size_t>(ParaCellIndex)] = ParaInstruction;
    }
    // The warrior index that the executor's marks carry.
    void SetCurrentWarriorIndex(std::int32_t ParaIndex) { mCurrentWarriorIndex = ParaIndex; }
    // One step of the process at the front of ParaQueue. Takes the lock itself
    // around its work (unless the worker already holds it) and passes the action
    // throttle's gate before each action. A breakpoint it hits is recorded, but the
    // step does not hold for it: only the worker's loops do.
    void ExecuteInstruction(TSimulatorProcessQueue& ParaQueue, TPSpaceArray& ParaPSpace,
                            double& ParaAudioSample);

private:
    // What a series runs with, read from the settings once at its start.
    struct TBattleLimits {
        std::int32_t mCoreSize = 0;
        std::int32_t mPSpaceSize = 0;
        std::int32_t mMaxCycles = 0;
        std::int32_t mMaxRounds = 0;
        TSimulatorBattleType mBattleType = sbt_duel;
        TSimulatorScoringType mScoringType = sst_wins_plus_ties;
    };

    // The worker's body and the loops below it.
    void Execute();
    void RunSeries();
    std::string CheckSeries() const;
    void ExecuteDuelBattles();
    void ExecuteMultiBattle();
    void ExecuteBattle();
    void PrepareBattleWarriors();
    void ShareBattlePSpaces();
    void PrepareRound(std::int32_t ParaRound);
    const std::vector<std::int32_t>& RoundPositions(std::int32_t ParaRound);
    void LoadWarrior(std::int32_t ParaWarriorIndex, std::int32_t ParaPosition);
    void EndRound();
    void CountRoundResults();
    bool ExecuteRoundCycles();
    // How a stretch of cycles ended: a stop, the end of the round, or the metering
    // changed (ParaCycle is then the cycle still to run).
    enum TCyclesResult { cr_stopped, cr_round_over, cr_metering_changed };
    // The cycle loop, metered or not, with the windows' reports or without; Duel
    // (unmetered only) when the battle has exactly two warriors.
    template <bool Metered, bool Reporting, bool Duel = false>
    TCyclesResult RunCycles(std::int32_t& ParaCycle);
    [[gnu::always_inline]] inline void TakeTurn(const TStepHandler* ParaSteps,
                                                const TStepContext& ParaContext,
                                                const TStepWarrior& ParaWarrior,
                                                std::int32_t& ParaAlive);
    std::int32_t PlanMeteredPasses();
    bool TakeMeteredTurn(const TStepContext& ParaContext, TStepWarrior* ParaTurns,
                         std::int32_t ParaTurn, std::int32_t& ParaAlive);
    bool AnotherMeteredPass(std::int32_t& ParaPassesLeft);
    bool AttendToChanges(std::uint32_t& ParaSeen, TCyclesResult& ParaResult);
    TStepWarrior* PrepareStepWarriors(bool ParaHeard, std::int32_t ParaCycle);
    // A round of two or more warriors ends once at most one is left; a lone
    // warrior plays its round out.
    static std::int32_t AliveThatEndsTheRound(std::int32_t ParaWarriorCount) {
        return ParaWarriorCount >= 2 ? 1 : -1;
    }
    // Shows each warrior's next address to readers of the visualizer.
    void PublishInstructionPointers();
    // One turn per warrior, no throttle metering below the round and no breakpoint to
    // watch for: whole cycles follow each other at once.
    bool CycleLoopIsUnmetered() const {
        return !mParallelExecution.load(std::memory_order_relaxed) &&
               mBreakpointCount.load(std::memory_order_relaxed) == 0 &&
               !mCycleThrottle.IsEnabled() && !mProcessThrottle.IsEnabled() &&
               !mWarriorThrottle.IsEnabled() && !mActionThrottle.IsEnabled();
    }
    std::int32_t CountWarriorsAlive() const {
        std::int32_t alive = 0;
        for (std::int32_t i = 0; i < mWarriorCount; ++i)
            alive += mWarrior[static_cast<std::size_t>(i)]->ProcessQueue().Processes() > 0 ? 1 : 0;
        return alive;
    }

    // Points for the survivors of a round, by scoring type.
    void ScoreWinsOnly();
    void ScoreWinsPlusTies();
    void ScoreSurvivors();
    void AwardSurvivors(std::int32_t ParaPoints);

    TStepContext StepContext() {
        return {mCore.data(),
                mLimits.mCoreSize,
                mLimits.mPSpaceSize,
                mCoreVisualizer->CellWarriorIndexData(),
                mCoreVisualizer->CellOperationTypeData(),
                mSampleOfValue.data(),
                &mPSpaceRead};
    }
    // One step through the gates: the body of ExecuteInstruction, with the lock held,
    // and the metered loop's step. It passes the action gate before each action and
    // may hand the lock over between them; it keeps the debugger's view (the step
    // under way, the history) and reports with true a breakpoint it hit.
    bool ExecuteGatedStep(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior,
                          std::int32_t ParaWarriorIndex);
    // The debugger's side of a gated step once it is complete.
    void EndWatchedStep();
    bool CheckBreakpoints(const TStepPreview& ParaStep);
    void RecordBreakpointHit(std::int32_t ParaCell, TBreakpointKind ParaKind,
                             const TStepPreview& ParaStep);
    // Lets the lock go and waits for ContinueFromBreakpoint or a stop.
    void HoldAtBreakpoint();
    // Works out the pointers of the actions ParaStep has not taken yet, on the core as
    // it stands, and undoes what working them out changed.
    void PreviewPointers(TStepPreview& ParaStep);
    void ClearHistory() {
        mHistoryCount = 0;
        ++mHistorySerial;
    }

    // Throttle gates, inline because an unthrottled battle passes four of them per
    // instruction: a disabled throttle is answered from its flag alone. PassGate
    // is false when a stop was noticed while waiting.
    bool PassGate(TSpeedThrottle& ParaThrottle) {
        if (ParaThrottle.IsEnabled())
            return WaitAtEnabledGate(ParaThrottle);
        HandOverLockIfWanted();
        return true;
    }
    void UseUnit(TSpeedThrottle& ParaThrottle) {
        if (ParaThrottle.IsEnabled())
            UseEnabledUnit(ParaThrottle);
    }
    bool WaitAtEnabledGate(TSpeedThrottle& ParaThrottle);
    void UseEnabledUnit(TSpeedThrottle& ParaThrottle);
    void ResetThrottle(TSpeedThrottle& ParaThrottle);
    bool StopRequested() const { return mStop.load(std::memory_order_acquire); }

    // The worker's side of the simulator lock.
    void AcquireWorkerLock();
    void ReleaseWorkerLock();
    void HandOverLockIfWanted() {
        if (mLockRequests.load(std::memory_order_relaxed) != 0)
            HandOverLock();
    }
    void HandOverLock();

    std::mutex mCriticalSection;
    TsimulatorSettings& mSettings;
    TSimulatorBattle mBattle;
    TSimulatorCoreVisualizer* mCoreVisualizer = nullptr;
    TRandomWarriorPositionGenerator mRandomWarriorPositionGenerator;
    std::int32_t mWarriorsAlive = 0;
    TinstructionArray mCore;
    std::int32_t mWarriorCount = 0;
    TsimulatorWarriorArray mWarrior;
    TSimulatorWarrior* mCurrentWarrior = nullptr;
    std::int32_t mCurrentWarriorIndex = 0;
    TSpeedThrottle mActionThrottle;
    TSpeedThrottle mWarriorThrottle;
    TSpeedThrottle mProcessThrottle;
    TSpeedThrottle mCycleThrottle;
    TSpeedThrottle mRoundThrottle;
    std::atomic<bool> mParallelExecution{false};
    std::atomic<bool> mStop{false};
    std::atomic<std::int32_t> mCycle{0};
    std::int32_t mRound = 0;
    std::int32_t mBattleNumber = 0;
    std::vector<TBattleResult> mBattleResults;
    double mAudioCycle = 0.0;

    TBattleLimits mLimits;
    // Written by the worker only; the instruction count is a field of its own so
    // that the executor's increment touches one word.
    TSimulatorSeriesStatistics mStatistics;
    std::int64_t mInstructionsExecuted = 0;
    // The audio sample of each value the executor sounds, ((v / CoreSize) - 0.5) * 2.
    std::vector<double> mSampleOfValue;
    // The steps' view of the working warriors, one entry per place in the working
    // list, and the audio value of metered steps that nobody hears.
    std::vector<TStepWarrior> mStepWarriors;
    double mUnheardSample = 0.0;
    std::vector<std::int32_t> mFirstRoundPositions;
    TRoundPlacer mRoundPlacer;
    std::vector<std::int32_t> mDrawnPositions; // the round under way's
    bool mPSpaceRead = false;
    bool mReporting = true;
    // The P-spaces shared by warriors of one PIN in the battle under way, one per
    // PIN, cleared at the battle's start like the warriors' own.
    std::vector<TPSpaceArray> mSharedPSpaces;

    // The debugger's view, written by the worker with the lock held: the gated step
    // under way (mProgramCounter -1 between steps), the one completed last, and the
    // working warrior whose turn comes next when no step is under way.
    TStepPreview mStepUnderWay;
    TStepPreview mLastWatchedStep;
    std::int32_t mNextWarriorIndex = 0;
    // Breakpoint kinds per cell, written by readers under the lock; the count lets
    // the worker decide lock-free whether to watch.
    std::vector<std::uint8_t> mBreakpoints;
    std::atomic<std::int32_t> mBreakpointCount{0};
    std::atomic<std::uint32_t> mBreakpointHits{0};
    TBreakpointHit mLastBreakpointHit;
    std::atomic<bool> mHoldingAtBreakpoint{false};
    std::mutex mBreakMutex;
    std::condition_variable mBreakChanged;
    bool mBreakReleased = false;
    // The history ring: mHistoryCount entries, the newest at mHistoryNext - 1.
    std::array<TStepHistoryEntry, HistoryLength> mHistory{};
    std::size_t mHistoryNext = 0;
    std::size_t mHistoryCount = 0;
    std::uint64_t mHistorySerial = 0;

    // Whether the thread running the executor holds mCriticalSection now.
    bool mWorkerHoldsLock = false;
    // Readers waiting in Lock, and how many have got the lock so far.
    std::atomic<std::int32_t> mLockRequests{0};
    std::atomic<std::uint32_t> mLockGrants{0};
    // Advanced after every change that the unmetered cycle loop must act on: a
    // stop, a reader asking for the lock, a throttle switched on or off, parallel
    // execution switched. The loop tests this one word per cycle and looks at the
    // flags themselves only when it has moved.
    std::atomic<std::uint32_t> mAttention{0};

    // The start and done signals (auto-reset) and what the worker is doing.
    mutable std::mutex mControlMutex;
    std::condition_variable mControlChanged;
    bool mStartSignal = false;
    bool mDoneSignal = false;
    bool mTerminated = false;
    bool mSeriesRunning = false;
    std::string mRefusalReason;

    std::thread mThread; // last: started once everything above exists
};
