// The simulator's control across threads: start, stop, pause, manual stepping,
// termination, the action gates of one step and readers taking the lock while a
// battle runs. Run under ThreadSanitizer in CI.

#include "simulator_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

using namespace simulator_test;
using namespace std::chrono_literals;

namespace {

const Tinstruction Loop = Cell(ic_jmp, im_b, ia_direct, 0, ia_direct, 0);
const Tinstruction Imp = Cell(ic_mov, im_i, ia_direct, 0, ia_direct, 1);

// A duel of two endless loops, long enough to be running whenever we look.
struct LongDuel : TSimulatorRig {
    LongDuel() {
        mSettings.SetMaxRounds(1000000);
        mSettings.SetMaxCycles(80000);
        AddWarrior({Loop});
        AddWarrior({Loop});
    }
    ~LongDuel() {
        mSimulator->UnPause();
        mSimulator->Stop();
        mSimulator->WaitForDone();
    }
    std::int32_t LockedCycle() {
        mSimulator->Lock();
        const std::int32_t cycle = mSimulator->Cycle();
        mSimulator->UnLock();
        return cycle;
    }
};

TEST(SimulatorThreadingTest, WaitingWhenNoSeriesIsPendingReturnsAtOnce) {
    TSimulatorRig rig;
    rig.mSimulator->WaitForDone();
    rig.mSimulator->Stop();
    rig.mSimulator->WaitForDone();
    EXPECT_FALSE(rig.mSimulator->WaitForDone(60000));
    // The stop request was cleared, so the next series runs whole.
    rig.mSettings.SetMaxRounds(1);
    rig.mSettings.SetMaxCycles(25);
    rig.AddWarrior({Loop});
    rig.AddWarrior({Loop});
    rig.Run();
    EXPECT_EQ(rig.mSimulator->Cycle(), 24);
}

TEST(SimulatorThreadingTest, StopRightAfterStartEndsTheSeriesAndTheNextStartRunsWhole) {
    TSimulatorRig rig;
    rig.mSettings.SetMaxRounds(1000);
    TSimulatorWarrior& first = rig.AddWarrior({Loop});
    TSimulatorWarrior& second = rig.AddWarrior({Loop});
    // Whether or not the worker took the start before the stop, the series ends
    // long before its thousand tied rounds.
    rig.mSimulator->Start();
    rig.mSimulator->Stop();
    rig.mSimulator->WaitForDone();
    EXPECT_LT(first.Score(), 1000);
    // The stop request was cleared: the next series plays its round to the end.
    rig.mSettings.SetMaxRounds(1);
    rig.mSettings.SetMaxCycles(25);
    second.Instruction()[0] = Data(0, 0);
    rig.Run();
    EXPECT_EQ(first.Score(), 3);
}

TEST(SimulatorThreadingTest, StopWhilePausedEndsTheSeries) {
    LongDuel duel;
    duel.mSimulator->CycleThrottle().SetSpeed(1e6);
    duel.mSimulator->CycleThrottle().SetEnabled(true);
    duel.mSimulator->Start();
    ASSERT_TRUE(Eventually([&] { return duel.LockedCycle() > 0; }));
    duel.mSimulator->Pause();
    duel.mSimulator->Stop();
    duel.mSimulator->WaitForDone();
    EXPECT_FALSE(duel.mSimulator->WaitForDone(0));
}

// Waits until ParaThrottle's consumer begins another wait: it is then held at that
// throttle's gate with nothing to let through, so whatever it has done shows.
bool HeldAtTheGate(const TSpeedThrottle& ParaThrottle) {
    const std::uint64_t sleeps = ParaThrottle.Sleeps();
    return Eventually([&] { return ParaThrottle.Sleeps() > sleeps; });
}

TEST(SimulatorThreadingTest, PauseHoldsTheWorkerAtTheNextCycleGate) {
    LongDuel duel;
    TSpeedThrottle& cycles = duel.mSimulator->CycleThrottle();
    cycles.SetSpeed(1e6);
    // A worker held by the pause waits again at the gate every 20 ms.
    cycles.SetMaximumWaitingTime(0.02);
    cycles.SetEnabled(true);
    duel.mSimulator->Start();
    ASSERT_TRUE(Eventually([&] { return duel.LockedCycle() > 0; }));
    duel.mSimulator->Pause();
    // A wait begun after the pause is at a gate the pause keeps shut.
    ASSERT_TRUE(HeldAtTheGate(cycles));
    const std::int32_t held = duel.LockedCycle();
    ASSERT_TRUE(HeldAtTheGate(cycles));
    EXPECT_EQ(duel.LockedCycle(), held);
    duel.mSimulator->UnPause();
    EXPECT_TRUE(Eventually([&] { return duel.LockedCycle() != held; }));
}

TEST(SimulatorThreadingTest, ManualSteppingRunsExactlyTheCyclesGranted) {
    LongDuel duel;
    TSpeedThrottle& cycles = duel.mSimulator->CycleThrottle();
    cycles.SetSpeed(0.0);
    cycles.SetMaximumWaitingTime(0.02);
    cycles.SetEnabled(true);
    duel.mSimulator->Start();
    // Held at the first cycle's gate, after the round start emptied the bucket.
    ASSERT_TRUE(Eventually([&] { return cycles.Sleeps() > 0; }));
    cycles.SetQuantity(5);
    ASSERT_TRUE(Eventually([&] { return duel.LockedCycle() >= 5; }));
    ASSERT_TRUE(HeldAtTheGate(cycles));
    EXPECT_EQ(duel.LockedCycle(), 5); // waiting at the gate of cycle 5
    cycles.SetQuantity(3);
    ASSERT_TRUE(Eventually([&] { return duel.LockedCycle() >= 8; }));
    ASSERT_TRUE(HeldAtTheGate(cycles));
    EXPECT_EQ(duel.LockedCycle(), 8);
}

// The worker lets a reader in between two cycles, not at the end of a round: the
// cycle a reader finds once it has the lock is a few past the one it saw before it
// asked (counted on into the next round when one began). Looking and asking are two acts, and a
// cycle of two imps is shorter than one request reaching the worker from another processor, so a
// few cycles pass between them; the median leaves out a reader put to sleep in between. Measured in
// cycles, the figure does not depend on how busy the machine is.
TEST(SimulatorThreadingTest, ReadersGetTheLockWhileAnUnthrottledBattleRuns) {
    TSimulatorRig rig;
    rig.mSettings.SetMaxRounds(1000000);
    rig.AddWarrior({Imp});
    rig.AddWarrior({Imp});
    rig.mSimulator->Start();
    ASSERT_TRUE(Eventually([&] { return rig.mSimulator->Cycle() > 0; }));
    std::vector<std::int32_t> waits;
    std::thread reader([&] {
        for (int i = 0; i < 50; ++i) {
            const std::int32_t asked = rig.mSimulator->Cycle();
            rig.mSimulator->Lock();
            const std::int32_t got = rig.mSimulator->Cycle();
            rig.mVisualizer.Draw();
            rig.mSimulator->UnLock();
            const std::int32_t roundLength = rig.mSettings.MaxCycles();
            waits.push_back(got >= asked ? got - asked : roundLength - asked + got);
            std::this_thread::sleep_for(1ms);
        }
    });
    reader.join();
    EXPECT_FALSE(rig.mSimulator->WaitForDone(0)) << "the battle ended before the reader did";
    rig.mSimulator->Stop();
    rig.mSimulator->WaitForDone();
    std::nth_element(waits.begin(), waits.begin() + waits.size() / 2, waits.end());
    EXPECT_LE(waits[waits.size() / 2], 100) << "cycles run while a reader waited";
}

// A stop requested while a reader holds the lock, wherever the worker let it go
// (between two cycles, or inside a step), is honoured before the next warrior's
// turn: at most the turn under way is executed after it. The loops never die, so
// every turn executes an instruction.
TEST(SimulatorThreadingTest, AStopIsHonouredBeforeTheNextWarriorsTurn) {
    for (const bool cycleMetered : {false, true}) {
        LongDuel duel;
        if (cycleMetered)
            MeterWithoutWaiting(duel.mSimulator->CycleThrottle());
        TSimulator& simulator = *duel.mSimulator;
        simulator.Start();
        std::int64_t instructionsAtStop = 0;
        // Before the series runs the lock is free and nothing has executed yet.
        ASSERT_TRUE(Eventually([&] {
            simulator.Lock();
            instructionsAtStop = simulator.SeriesStatistics().mInstructions;
            const bool running = instructionsAtStop > 0;
            if (running)
                simulator.Stop();
            simulator.UnLock();
            return running;
        }));
        simulator.WaitForDone();
        EXPECT_LE(simulator.SeriesStatistics().mInstructions - instructionsAtStop, 1)
            << (cycleMetered ? "cycles metered" : "unmetered");
    }
}

TEST(SimulatorThreadingTest, TerminateWhileIdleReleasesWaitersAndEndsTheWorker) {
    TSimulatorRig rig;
    rig.mSimulator->Terminate();
    EXPECT_TRUE(rig.mSimulator->WaitForDone(60000));
    rig.mSimulator.reset(); // joins the worker
}

// The step's three actions each wait for one unit of the action throttle.
class ActionGateTest : public testing::Test {
protected:
    ActionGateTest() {
        mQueue.SetMaxProcesses(4);
        mPSpace.assign(500, 0);
        TSpeedThrottle& actions = mRig.mSimulator->ActionThrottle();
        actions.SetSpeed(0.0);
        actions.SetMaximumWaitingTime(0.02);
        actions.SetEnabled(true);
    }

    Tinstruction LockedCell(int ParaCell) {
        mRig.mSimulator->Lock();
        const Tinstruction cell = mRig.mSimulator->GetCoreInstruction(ParaCell);
        mRig.mSimulator->UnLock();
        return cell;
    }
    TSimulatorCoreVisualizerCellOperationType LockedMark(int ParaCell) {
        mRig.mSimulator->Lock();
        const auto mark = mRig.mVisualizer.CellOperationType(ParaCell);
        mRig.mSimulator->UnLock();
        return mark;
    }

    TSimulatorRig mRig;
    TSimulatorProcessQueue mQueue;
    TPSpaceArray mPSpace;
    double mSample = 0.0;
};

TEST_F(ActionGateTest, EachUnitReleasesExactlyOneAction) {
    // MOV.AB <5, <6: addressing A and B each decrement a cell we can watch.
    mRig.mSimulator->SetCoreInstruction(
        100, Cell(ic_mov, im_ab, ia_b_predecrement, 5, ia_b_predecrement, 6));
    mRig.mSimulator->SetCoreInstruction(105, Data(0, 10));
    mRig.mSimulator->SetCoreInstruction(106, Data(0, 20));
    mQueue.EnQueue(100);
    std::thread step([&] { mRig.mSimulator->ExecuteInstruction(mQueue, mPSpace, mSample); });
    TSpeedThrottle& actions = mRig.mSimulator->ActionThrottle();

    ASSERT_TRUE(Eventually([&] { return LockedMark(100) == scv_cot_executed; }));
    ASSERT_TRUE(HeldAtTheGate(actions));
    EXPECT_EQ(LockedCell(105).mValueB, 10) << "addressing A ran without a unit";

    actions.SetQuantity(1);
    ASSERT_TRUE(Eventually([&] { return LockedCell(105).mValueB == 9; }));
    ASSERT_TRUE(HeldAtTheGate(actions));
    EXPECT_EQ(LockedCell(106).mValueB, 20) << "addressing B ran without a unit";

    actions.SetQuantity(1);
    ASSERT_TRUE(Eventually([&] { return LockedCell(106).mValueB == 19; }));
    ASSERT_TRUE(HeldAtTheGate(actions));
    EXPECT_EQ(LockedMark(125), scv_cot_none) << "the operation ran without a unit";

    actions.SetQuantity(1);
    step.join();
    // A pointer 105 + 10 - 1 = 114, B pointer 106 + 20 - 1 = 125.
    EXPECT_EQ(LockedMark(125), scv_cot_written);
    EXPECT_EQ(mQueue.Processes(), 1);
}

TEST_F(ActionGateTest, AStopWhileWaitingAbandonsTheStep) {
    mRig.mSimulator->SetCoreInstruction(100, Cell(ic_jmp, im_b, ia_direct, 5, ia_direct, 0));
    mQueue.EnQueue(100);
    std::thread step([&] { mRig.mSimulator->ExecuteInstruction(mQueue, mPSpace, mSample); });
    ASSERT_TRUE(Eventually([&] { return LockedMark(100) == scv_cot_executed; }));
    mRig.mSimulator->Stop();
    step.join();
    mRig.mSimulator->WaitForDone(); // nothing runs; clears the stop request
    EXPECT_EQ(mQueue.Processes(), 0) << "the abandoned process is not put back";
}

TEST_F(ActionGateTest, AnEmptyQueueCostsNoUnit) {
    mRig.mSimulator->ActionThrottle().SetQuantity(1);
    mRig.mSimulator->ExecuteInstruction(mQueue, mPSpace, mSample);
    EXPECT_EQ(mRig.mSimulator->ActionThrottle().Quantity(), 1.0);
}

} // namespace
