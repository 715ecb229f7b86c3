// The simulator's control across threads: start, stop, pause, manual stepping,
// termination, the action gates of one step and readers taking the lock while a
// battle runs. Run under ThreadSanitizer in CI.

#include "simulator_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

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

TEST(SimulatorThreadingTest, PauseHoldsTheWorkerAtTheNextCycleGate) {
    LongDuel duel;
    duel.mSimulator->CycleThrottle().SetSpeed(1e6);
    duel.mSimulator->CycleThrottle().SetEnabled(true);
    duel.mSimulator->Start();
    ASSERT_TRUE(Eventually([&] { return duel.LockedCycle() > 0; }));
    duel.mSimulator->Pause();
    std::this_thread::sleep_for(50ms);
    const std::int32_t held = duel.LockedCycle();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(duel.LockedCycle(), held);
    duel.mSimulator->UnPause();
    EXPECT_TRUE(Eventually([&] { return duel.LockedCycle() != held; }));
}

TEST(SimulatorThreadingTest, ManualSteppingRunsExactlyTheCyclesGranted) {
    LongDuel duel;
    TSpeedThrottle& cycles = duel.mSimulator->CycleThrottle();
    cycles.SetSpeed(0.0);
    cycles.SetEnabled(true);
    duel.mSimulator->Start();
    // The round start empties the bucket; grant again until the grant took.
    ASSERT_TRUE(Eventually([&] {
        if (duel.LockedCycle() > 0)
            return true;
        cycles.SetQuantity(5);
        return false;
    }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(duel.LockedCycle(), 5); // waiting at the gate of cycle 5
    cycles.SetQuantity(3);
    EXPECT_TRUE(Eventually([&] { return duel.LockedCycle() == 8; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(duel.LockedCycle(), 8);
}

TEST(SimulatorThreadingTest, ReadersGetTheLockWhileAnUnthrottledBattleRuns) {
    TSimulatorRig rig;
    rig.mSettings.SetMaxRounds(1000000);
    rig.AddWarrior({Imp});
    rig.AddWarrior({Imp});
    rig.mSimulator->Start();
    std::thread reader([&] {
        for (int i = 0; i < 50; ++i) {
            rig.mSimulator->Lock();
            rig.mVisualizer.Draw();
            rig.mSimulator->UnLock();
            std::this_thread::sleep_for(1ms);
        }
    });
    reader.join();
    EXPECT_FALSE(rig.mSimulator->WaitForDone(0)) << "the battle ended before the reader did";
    rig.mSimulator->Stop();
    rig.mSimulator->WaitForDone();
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
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(LockedCell(105).mValueB, 10) << "addressing A ran without a unit";

    actions.SetQuantity(1);
    ASSERT_TRUE(Eventually([&] { return LockedCell(105).mValueB == 9; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(LockedCell(106).mValueB, 20) << "addressing B ran without a unit";

    actions.SetQuantity(1);
    ASSERT_TRUE(Eventually([&] { return LockedCell(106).mValueB == 19; }));
    std::this_thread::sleep_for(50ms);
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
