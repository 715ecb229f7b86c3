// The executor's side of the simulator: the cycles of a round, one turn per warrior
// (or one per process with parallel execution), each turn one step of the executor.
//
// One cycle loop, made twice from one template: unmetered, when no throttle below the
// round meters and no breakpoint is set, its steps are the ungated ones of
// executor_steps.h, one call per instruction; metered, every cycle, pass and turn
// passes its throttle's gate and every step is the gated one, which passes the action
// gate before each of its actions and keeps the debugger's view.

#include "simulation/unit_Tsimulator_version_001.h"

#include "core/unit_TsimulatorWarpAroundFunctions_version_001.h"
#include "simulation/executor_operations.h"

#include <array>
#include <cstdint>
#include <utility>

namespace {

TSimulatorCoreVisualizerCellOwner OwnerOf(std::int32_t ParaWarriorIndex) {
    return TSimulatorCoreVisualizerCellOwner{static_cast<std::uint8_t>(ParaWarriorIndex)};
}

} // namespace

// ------------------------------------------------------------------ one step

// A step on a P-space of its own: nothing is shared with another warrior.
void TSimulator::ExecuteInstruction(TSimulatorProcessQueue& ParaQueue, TPSpaceArray& ParaPSpace,
                                    double& ParaAudioSample) {
    const bool lockWasHeld = mWorkerHoldsLock;
    AcquireWorkerLock();
    const TPSpaceAccess pspace{&ParaPSpace, nullptr};
    const TStepWarrior warrior{&ParaQueue, &pspace, &ParaAudioSample,
                               OwnerOf(mCurrentWarriorIndex)};
    ExecuteGatedStep(StepContext(), warrior, mCurrentWarriorIndex);
    if (!lockWasHeld)
        ReleaseWorkerLock();
}

// Called with the worker lock held; returns with it held. Each action passes the
// action gate first; a stop noticed there abandons the step (the process it took
// ends, the earlier actions' effects stay). Whether the
// action throttle meters is read once per step: a change takes effect at the next.
// Unmetered, the gates only hand the lock to a reader that waits for it.
bool TSimulator::ExecuteGatedStep(const TStepContext& ParaContext, const TStepWarrior& ParaWarrior,
                                  std::int32_t ParaWarriorIndex) {
    std::uint16_t programCounter = 0;
    if (!ParaWarrior.mQueue->TakeForStep(programCounter))
        return false;
    ++mInstructionsExecuted;
    Tinstruction* const core = ParaContext.mCore;
    const int coreSize = ParaContext.mCoreSize;
    const int pc = programCounter;
    const Tinstruction instruction = core[pc];
    const executor::TReport<true> report(ParaContext, ParaWarrior);
    mStepUnderWay = {ParaWarriorIndex, pc, instruction, sa_addressing_a, -1, -1, true};
    report.Mark(pc, scv_cot_executed);

    const bool metered = mActionThrottle.IsEnabled();
    const auto passActionGate = [this, metered] {
        if (metered)
            return WaitAtEnabledGate(mActionThrottle);
        HandOverLockIfWanted();
        return true;
    };
    const auto useAction = [this, metered] {
        if (metered)
            UseEnabledUnit(mActionThrottle);
    };
    // The process stays lost: the queue is whole again without it.
    const auto abandon = [&ParaWarrior] {
        ParaWarrior.mQueue->EndTaken();
        return false;
    };
    TGatedOperands operands{pc, -1, -1, {}, {}};
    if (!passActionGate())
        return abandon();
    operands.mX = executor::EvaluateOperandOfMode<executor::op_a>(
        instruction.AddressingA(), core, coreSize, pc, instruction, instruction.mValueA,
        operands.mA, report);
    mStepUnderWay.mPointerA = static_cast<std::int32_t>(operands.mX);
    mStepUnderWay.mNextAction = sa_addressing_b;
    useAction();

    if (!passActionGate())
        return abandon();
    operands.mW = executor::EvaluateOperandOfMode<executor::op_b>(
        instruction.AddressingB(), core, coreSize, pc, instruction, instruction.mValueB,
        operands.mB, report);
    mStepUnderWay.mPointerB = static_cast<std::int32_t>(operands.mW);
    mStepUnderWay.mNextAction = sa_operation;
    useAction();

    if (!passActionGate())
        return abandon();
    useAction(); // the operation's unit is taken before the operation
    OperationHandlers()[InstructionCodeModifierOf(instruction.mCompressed)](ParaContext,
                                                                            ParaWarrior, operands);
    EndWatchedStep();
    return mBreakpointCount.load(std::memory_order_relaxed) > 0 &&
           CheckBreakpoints(mLastWatchedStep);
}

// ------------------------------------------------------------------ the debugger's view

// The history holds executed instructions only: a step enters it once complete,
// with the instruction as it was fetched.
void TSimulator::EndWatchedStep() {
    mLastWatchedStep = mStepUnderWay;
    mStepUnderWay.mProgramCounter = -1;
    mHistory[mHistoryNext] = {mLastWatchedStep.mWarrior, mLastWatchedStep.mProgramCounter,
                              mLastWatchedStep.mInstruction,
                              mCycle.load(std::memory_order_relaxed)};
    mHistoryNext = (mHistoryNext + 1) % HistoryLength;
    mHistoryCount = std::min(mHistoryCount + 1, HistoryLength);
    ++mHistorySerial;
}

// A step hits a breakpoint on the cell it executed, or on a cell its marks call
// written, incremented or decremented: the same cells the picture shows it changing.
bool TSimulator::CheckBreakpoints(const TStepPreview& ParaStep) {
    const auto coreSize = static_cast<int>(mCore.size());
    if (mBreakpoints.size() != mCore.size())
        return false;
    const int pc = ParaStep.mProgramCounter;
    if (mBreakpoints[static_cast<std::size_t>(pc)] & bk_executed) {
        RecordBreakpointHit(pc, bk_executed, ParaStep);
        return true;
    }
    int writtenCell = -1;
    auto watch = [this, &writtenCell](int ParaCell,
                                      TSimulatorCoreVisualizerCellOperationType ParaType) {
        const bool changes = ParaType == scv_cot_written || ParaType == scv_cot_increment ||
                             ParaType == scv_cot_decrement;
        if (changes && writtenCell < 0 &&
            (mBreakpoints[static_cast<std::size_t>(ParaCell)] & bk_written))
            writtenCell = ParaCell;
    };
    const executor::TWatchingReport<decltype(watch)> marks{watch};
    const Tinstruction& instruction = ParaStep.mInstruction;
    // Operand evaluation marks the cell its mode increments or decrements.
    for (const auto& [mode, number] : {std::pair{instruction.AddressingA(), instruction.mValueA},
                                       std::pair{instruction.AddressingB(), instruction.mValueB}})
        if (executor::ChangesACell(mode))
            marks.Mark(WarpAroundSum(pc, number, coreSize), scv_cot_increment);
    executor::MarkOperation(instruction.Code(), ParaStep.mPointerA, ParaStep.mPointerB, marks);
    if (writtenCell < 0)
        return false;
    RecordBreakpointHit(writtenCell, bk_written, ParaStep);
    return true;
}

void TSimulator::RecordBreakpointHit(std::int32_t ParaCell, TBreakpointKind ParaKind,
                                     const TStepPreview& ParaStep) {
    mLastBreakpointHit = {ParaCell, ParaKind, ParaStep.mWarrior, ParaStep.mProgramCounter,
                          mCycle.load(std::memory_order_relaxed)};
    {
        // Cleared here rather than when the worker begins to hold, so that a
        // continue that comes in between is not lost.
        std::lock_guard<std::mutex> lock(mBreakMutex);
        mBreakReleased = false;
    }
    mBreakpointHits.fetch_add(1);
}

void TSimulator::PreviewPointers(TStepPreview& ParaStep) {
    Tinstruction* const core = mCore.data();
    const auto coreSize = static_cast<int>(mCore.size());
    const int pc = ParaStep.mProgramCounter;
    const Tinstruction& instruction = ParaStep.mInstruction;
    // Evaluation may change the cell each operand points through; both are put back,
    // the later change first, once the pointers are known.
    struct TSavedCell {
        int mCell;
        Tinstruction mContents;
    };
    std::array<TSavedCell, 2> saved{};
    std::size_t savedCount = 0;
    Tinstruction copy;
    const executor::TNoMarks noMarks;
    const auto evaluate = [&]<executor::TOperand Operand>(unsigned ParaMode, int ParaNumber) {
        if (executor::ChangesACell(ParaMode)) {
            const int cell = WarpAroundSum(pc, ParaNumber, coreSize);
            saved[savedCount++] = {cell, core[cell]};
        }
        return static_cast<std::int32_t>(executor::EvaluateOperandOfMode<Operand>(
            ParaMode, core, coreSize, pc, instruction, ParaNumber, copy, noMarks));
    };
    if (ParaStep.mNextAction <= sa_addressing_a)
        ParaStep.mPointerA = evaluate.template operator()<executor::op_a>(instruction.AddressingA(),
                                                                          instruction.mValueA);
    if (ParaStep.mNextAction <= sa_addressing_b)
        ParaStep.mPointerB = evaluate.template operator()<executor::op_b>(instruction.AddressingB(),
                                                                          instruction.mValueB);
    while (savedCount > 0) {
        --savedCount;
        core[saved[savedCount].mCell] = saved[savedCount].mContents;
    }
}

// ------------------------------------------------------------------ the cycles

// The cycles of one round, until MaxCycles or until at most one of two or more
// warriors is left; false when a stop ended the round early. The loop runs metered
// or not as the throttles and breakpoints ask, and changes over between two cycles.
bool TSimulator::ExecuteRoundCycles() {
    std::int32_t cycle = 0;
    for (;;) {
        // The unmetered loop takes turns; a battle without warriors has none.
        const bool unmetered = mWarriorCount > 0 && CycleLoopIsUnmetered();
        TCyclesResult result;
        if (unmetered && mWarriorCount == 2)
            result = mReporting ? RunCycles<false, true, true>(cycle)
                                : RunCycles<false, false, true>(cycle);
        else if (unmetered)
            result = mReporting ? RunCycles<false, true>(cycle) : RunCycles<false, false>(cycle);
        else
            result = mReporting ? RunCycles<true, true>(cycle) : RunCycles<true, false>(cycle);
        if (result != cr_metering_changed)
            return result == cr_round_over;
    }
}

// The steps' view of the working warriors, each with its audio value of ParaCycle
// (the windows' steps) or one value that nobody hears.
TStepWarrior* TSimulator::PrepareStepWarriors(bool ParaHeard, std::int32_t ParaCycle) {
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        double* const sample =
            ParaHeard ? warrior.AudioSignal().data() + ParaCycle : &mUnheardSample;
        mStepWarriors[static_cast<std::size_t>(i)] = {&warrior.ProcessQueue(),
                                                      &warrior.PSpaceAccess(), sample, OwnerOf(i)};
    }
    return mStepWarriors.data();
}

// Whole cycles, each one as the round loop runs it: the cycle published, the stop
// test, the turns, the count of survivors. One turn a pass per warrior, so the loop
// runs turn by turn and does a pass's and a cycle's bookkeeping when the turns wrap
// round: a loop over cycles around a loop over warriors makes the compiler shuffle the
// loop's state between registers and memory twice a cycle. A duel's two turns are
// written out instead.
//
// Metered, the cycle, every pass and every turn pass their gates, every step is the
// gated one, and whether the loop may run unmetered again is looked at before every
// cycle; a stop noticed before a turn cuts the cycle short, the cycle counts as run,
// and unless it decided the round the loop ends stopped. Unmetered, the turns follow
// each other with no test between them, and the attention counter, read once a
// cycle, tells when a reader waits for the lock, a throttle or a breakpoint was set,
// or a stop was asked for.
template <bool Metered, bool Reporting, bool Duel>
TSimulator::TCyclesResult TSimulator::RunCycles(std::int32_t& ParaCycle) {
    const TStepContext context = StepContext();
    const TStepHandler* const steps = Metered ? nullptr : StepHandlers(Reporting);
    const std::int32_t maxCycles = mLimits.mMaxCycles;
    const std::int32_t firstCycle = ParaCycle;
    std::int32_t cycle = firstCycle;
    // Samples go to each warrior's signal, one entry a cycle, or nowhere.
    TStepWarrior* const first = PrepareStepWarriors(Reporting, cycle);
    TStepWarrior* const last = first + mWarriorCount;
    // Kept up to date turn by turn: a warrior's queue changes only in its own turns,
    // and an empty queue never fills again.
    std::int32_t alive = CountWarriorsAlive();
    const std::int32_t aliveThatEndsTheRound = AliveThatEndsTheRound(mWarriorCount);
    // Seen as changed at first, so that the first cycle looks at every flag.
    std::uint32_t attentionSeen = mAttention.load(std::memory_order_acquire) - 1;
    // Unmetered steps are not recorded: the history would show a gap as consecutive steps.
    if (!Metered && cycle < maxCycles && mHistoryCount > 0)
        ClearHistory();
    mNextWarriorIndex = 0;
    TCyclesResult result = cr_round_over;
    std::int32_t passesLeft = 1; // of the cycle under way
    // Publishes the cycle about to run and passes its gate; false when the loop must
    // end before it.
    const auto beginCycle = [&] {
        if (cycle >= maxCycles)
            return false;
        mCycle.store(cycle, std::memory_order_relaxed);
        if constexpr (Metered) {
            if (mWarriorCount > 0 && CycleLoopIsUnmetered()) {
                result = cr_metering_changed;
                return false;
            }
            mNextWarriorIndex = 0;
            if (StopRequested() || !PassGate(mCycleThrottle)) {
                result = cr_stopped;
                return false;
            }
            passesLeft = PlanMeteredPasses();
        } else {
            if (mAttention.load(std::memory_order_acquire) != attentionSeen) [[unlikely]] {
                // A reader may take the lock here: it sees the figures so far.
                mWarriorsAlive = alive;
                if (!AttendToChanges(attentionSeen, result))
                    return false;
            }
            // Every warrior alive now takes exactly one step in this cycle: counted
            // so, the steps need no count of their own. The gated step counts its own.
            mInstructionsExecuted += alive;
        }
        return true;
    };
    TStepWarrior* turn = first; // the working warrior whose turn comes next in this pass
    bool running = beginCycle();
    while (running) {
        // False when a stop cut a metered cycle short before this turn.
        bool taken = true;
        if constexpr (Duel) {
            // Each warrior's steps are called from a place of their own, where the
            // processor learns that warrior's sequence of instructions.
            TakeTurn(steps, context, first[0], alive);
            TakeTurn(steps, context, first[1], alive);
        } else {
            if constexpr (Metered)
                taken =
                    TakeMeteredTurn(context, first, static_cast<std::int32_t>(turn - first), alive);
            else
                TakeTurn(steps, context, *turn, alive);
            if (taken && ++turn != last)
                continue;
            turn = first;
            if constexpr (Metered)
                if (taken && AnotherMeteredPass(passesLeft))
                    continue;
        }
        // The cycle is complete, or a stop cut it short.
        ++cycle;
        if constexpr (Reporting)
            for (TStepWarrior* warrior = first; warrior != last; ++warrior)
                ++warrior->mSample;
        if constexpr (Metered) {
            UseUnit(mCycleThrottle);
            mWarriorsAlive = alive;
        }
        if (alive <= aliveThatEndsTheRound)
            break;
        // A stop that came after the cycle's last turn is seen as the next one begins.
        if (!taken) {
            if (cycle < maxCycles) {
                mCycle.store(cycle, std::memory_order_relaxed);
                result = cr_stopped;
            }
            break;
        }
        running = beginCycle();
    }
    mStatistics.mCycles += cycle - firstCycle;
    mWarriorsAlive = alive;
    ParaCycle = cycle;
    PublishInstructionPointers();
    return result;
}

// One unmetered turn: the step of the process at the head of the warrior's queue, if
// it has one.
void TSimulator::TakeTurn(const TStepHandler* ParaSteps, const TStepContext& ParaContext,
                          const TStepWarrior& ParaWarrior, std::int32_t& ParaAlive) {
    std::uint16_t pc = 0;
    if (ParaWarrior.mQueue->TakeForStep(pc)) [[likely]]
        ParaAlive -= ParaSteps[ParaContext.mCore[pc].mCompressed](ParaContext, ParaWarrior, pc);
}

// Sets each warrior's turns for a metered cycle: with parallel execution as many as it
// has processes now, one each otherwise. Returns the passes the cycle makes.
std::int32_t TSimulator::PlanMeteredPasses() {
    ResetThrottle(mWarriorThrottle);
    const bool parallel = mParallelExecution.load(std::memory_order_relaxed);
    std::int32_t passes = 1;
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        const std::int32_t turns = parallel ? warrior.ProcessQueue().Processes() : 1;
        warrior.SetParallelExecutionCount(turns);
        passes = std::max(passes, turns);
    }
    return passes;
}

// One metered turn of working warrior ParaTurn, the pass's gate first when it is the
// pass's first turn; false when a stop cut the cycle short. A warrior without turns
// left in this cycle, or without processes, takes none.
bool TSimulator::TakeMeteredTurn(const TStepContext& ParaContext, TStepWarrior* ParaTurns,
                                 std::int32_t ParaTurn, std::int32_t& ParaAlive) {
    if (ParaTurn == 0) {
        mNextWarriorIndex = 0;
        if (!PassGate(mProcessThrottle))
            return false;
    }
    TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(ParaTurn)];
    const std::int32_t turnsLeft = warrior.ParallelExecutionCount();
    if (turnsLeft <= 0)
        return true;
    TSimulatorProcessQueue& queue = warrior.ProcessQueue();
    // A turn that would do nothing: one stepped by hand must show a step, so its
    // gate is not passed at all.
    if (queue.Processes() <= 0) {
        warrior.SetParallelExecutionCount(0);
        return true;
    }
    if (StopRequested())
        return false;
    mNextWarriorIndex = ParaTurn;
    if (!PassGate(mWarriorThrottle))
        return false;
    mCurrentWarrior = &warrior;
    mCurrentWarriorIndex = ParaTurn;
    const bool hit = ExecuteGatedStep(ParaContext, ParaTurns[ParaTurn], ParaTurn);
    if (queue.Processes() == 0)
        --ParaAlive;
    mNextWarriorIndex = ParaTurn + 1;
    mCoreVisualizer->WarriorInstructionPointerData()[ParaTurn] = queue.GetHead();
    warrior.SetParallelExecutionCount(turnsLeft - 1);
    // The unit is the step's, taken before holding: a grant that ends the hold is for
    // the steps after it.
    UseUnit(mWarriorThrottle);
    if (hit)
        HoldAtBreakpoint();
    return true;
}

// Ends a metered pass; true when the cycle has another one to make.
bool TSimulator::AnotherMeteredPass(std::int32_t& ParaPassesLeft) {
    UseUnit(mProcessThrottle);
    if (--ParaPassesLeft > 0)
        return true;
    mNextWarriorIndex = 0;
    // A grant of the rest of the cycle's passes ends with the cycle.
    if (mProcessThrottle.IsEnabled()) {
        ReleaseWorkerLock();
        mProcessThrottle.EndOpenGrant();
        AcquireWorkerLock();
    }
    return false;
}

// Deals with what moved the attention counter, between two unmetered cycles: false,
// with the reason in ParaResult, when the loop must end; true once a waiting reader
// has had the lock. The flags are looked at after the reader: what it asked for while
// it held the lock (a stop, a throttle) is seen before the next turn.
bool TSimulator::AttendToChanges(std::uint32_t& ParaSeen, TCyclesResult& ParaResult) {
    ParaSeen = mAttention.load(std::memory_order_acquire);
    if (mLockRequests.load(std::memory_order_relaxed) != 0) {
        PublishInstructionPointers();
        HandOverLock();
        // A reader still waiting (one that came meanwhile or was not the first)
        // keeps the loop looking at the next cycle.
        if (mLockRequests.load(std::memory_order_relaxed) != 0)
            --ParaSeen;
    }
    if (StopRequested()) {
        ParaResult = cr_stopped;
        return false;
    }
    if (!CycleLoopIsUnmetered()) {
        ParaResult = cr_metering_changed;
        return false;
    }
    return true;
}

// Readers see the pointers only while they hold the lock, so the unmetered loop
// publishes them just before it lets the lock go, and when it ends.
void TSimulator::PublishInstructionPointers() {
    std::int32_t* const instructionPointers = mCoreVisualizer->WarriorInstructionPointerData();
    for (std::int32_t i = 0; i < mWarriorCount; ++i)
        instructionPointers[i] = mWarrior[static_cast<std::size_t>(i)]->ProcessQueue().GetHead();
}
