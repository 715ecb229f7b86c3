// Stepping a running battle by hand, as the debugger does: grants at each
// throttle, the step preview, breakpoints and the history. Run under
// ThreadSanitizer in CI.

#include "simulator_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace simulator_test;

namespace {

const Tinstruction Loop = Cell(ic_jmp, im_b, ia_direct, 0, ia_direct, 0);
const Tinstruction Imp = Cell(ic_mov, im_i, ia_direct, 0, ia_direct, 1);

using TThrottleOf = TSpeedThrottle& (TSimulator::*)();

// A multi battle of three endless loops at 0, 100 and 200, every round ten cycles
// long, started with one throttle enabled at speed 0: the worker holds at its
// first gate until something is granted.
struct SteppedBattle : TSimulatorRig {
    explicit SteppedBattle(TThrottleOf ParaThrottle, std::int32_t ParaMaxCycles = 10)
        : mThrottle((*mSimulator.*ParaThrottle)()) {
        mSettings.SetBattleType(sbt_multi);
        mSettings.SetMaxRounds(1000);
        mSettings.SetMaxCycles(ParaMaxCycles);
        SizeVisualizer(3);
        for (int i = 0; i < 3; ++i)
            AddWarrior({Loop});
        mSimulator->SetFirstRoundPositions({0, 100, 200});
        mThrottle.SetSpeed(0.0);
        // A worker waiting at the gate notices the final stop sooner.
        mThrottle.SetMaximumWaitingTime(0.02);
        mThrottle.SetEnabled(true);
        mSimulator->Start();
    }
    ~SteppedBattle() {
        mSimulator->Stop();
        mSimulator->WaitForDone();
    }

    template <typename TRead> auto Locked(TRead ParaRead) {
        mSimulator->Lock();
        const auto value = ParaRead(*mSimulator);
        mSimulator->UnLock();
        return value;
    }
    std::uint64_t Serial() {
        return Locked([](TSimulator& ParaSimulator) { return ParaSimulator.HistorySerial(); });
    }
    // Waits until the worker begins another wait at the throttle's gate: with nothing
    // left to let through it is held there, and whatever it has done shows.
    bool HeldAtTheGate() {
        const std::uint64_t sleeps = mThrottle.Sleeps();
        return Eventually([&] { return mThrottle.Sleeps() > sleeps; });
    }
    // The serial once the worker is held at the gate.
    std::uint64_t SettledSerial() {
        EXPECT_TRUE(HeldAtTheGate());
        return Serial();
    }

    TSpeedThrottle& mThrottle;
};

struct GrantCase {
    const char* mName;
    TThrottleOf mThrottle;
    double mGrant;
    std::uint64_t mInstructions;
};

class SteppingGrant : public ::testing::TestWithParam<GrantCase> {};

// A grant lets exactly that many units through, across the resets at the start of
// a cycle or a round, and the worker holds afterwards.
TEST_P(SteppingGrant, RunsExactlyTheUnitsGrantedAndHolds) {
    const GrantCase& grant = GetParam();
    SteppedBattle battle(grant.mThrottle);
    const std::uint64_t before = battle.SettledSerial();
    battle.mThrottle.Grant(grant.mGrant);
    ASSERT_TRUE(Eventually([&] { return battle.Serial() >= before + grant.mInstructions; }));
    EXPECT_EQ(battle.SettledSerial(), before + grant.mInstructions);
    EXPECT_EQ(battle.mThrottle.Quantity(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Throttles, SteppingGrant,
    ::testing::Values(GrantCase{"SingleProcessSteps", &TSimulator::WarriorThrottle, 5, 5},
                      GrantCase{"Passes", &TSimulator::ProcessThrottle, 4, 12},
                      GrantCase{"Cycles", &TSimulator::CycleThrottle, 4, 12},
                      GrantCase{"CyclesAcrossARound", &TSimulator::CycleThrottle, 12, 36}),
    [](const ::testing::TestParamInfo<GrantCase>& ParaInfo) { return ParaInfo.param.mName; });

TEST(SteppingTest, RoundsGrantedRunWholeRoundsAndHold) {
    SteppedBattle battle(&TSimulator::RoundThrottle);
    battle.mThrottle.Grant(2);
    ASSERT_TRUE(Eventually([&] {
        return battle.Locked([](TSimulator& ParaSimulator) { return ParaSimulator.Round(); }) ==
                   1 &&
               battle.Locked([](TSimulator& ParaSimulator) { return ParaSimulator.Cycle(); }) == 9;
    }));
    ASSERT_TRUE(battle.HeldAtTheGate());
    EXPECT_EQ(battle.Locked([](TSimulator& ParaSimulator) { return ParaSimulator.Round(); }), 1);
    EXPECT_EQ(battle.mThrottle.Quantity(), 0.0);
}

// "All" is the rest of the enclosing unit: the cycle for single-process steps and
// passes, the round for cycles.
TEST(SteppingTest, AGrantUntilResetEndsWithTheEnclosingUnit) {
    {
        SteppedBattle battle(&TSimulator::WarriorThrottle);
        const std::uint64_t before = battle.SettledSerial();
        battle.mThrottle.Grant(1);
        ASSERT_TRUE(Eventually([&] { return battle.Serial() >= before + 1; }));
        const std::uint64_t afterOne = battle.SettledSerial();
        battle.mThrottle.GrantUntilReset();
        ASSERT_TRUE(Eventually([&] { return battle.Serial() >= afterOne + 2; }));
        EXPECT_EQ(battle.SettledSerial(), afterOne + 2) << "the cycle's other two turns";
    }
    {
        SteppedBattle battle(&TSimulator::ProcessThrottle);
        const std::uint64_t before = battle.SettledSerial();
        battle.mThrottle.GrantUntilReset();
        ASSERT_TRUE(Eventually([&] { return battle.Serial() >= before + 3; }));
        EXPECT_EQ(battle.SettledSerial(), before + 3) << "the cycle's one pass";
    }
    {
        SteppedBattle battle(&TSimulator::CycleThrottle);
        const std::uint64_t before = battle.SettledSerial();
        battle.mThrottle.Grant(3);
        ASSERT_TRUE(Eventually([&] { return battle.Serial() >= before + 9; }));
        battle.SettledSerial();
        battle.mThrottle.GrantUntilReset();
        ASSERT_TRUE(Eventually([&] {
            return battle.Locked([](TSimulator& ParaSimulator) { return ParaSimulator.Round(); }) ==
                   1;
        }));
        battle.SettledSerial();
        EXPECT_EQ(battle.Locked([](TSimulator& ParaSimulator) { return ParaSimulator.Cycle(); }), 0)
            << "held at the first cycle of the next round";
    }
}

// The preview names the step about to run and its pointers before they are taken,
// leaves the core as it was, and follows the step action by action.
TEST(SteppingTest, ThePreviewShowsTheNextStepActionByAction) {
    TSimulatorRig rig;
    rig.mSettings.SetMaxCycles(1000);
    rig.mSettings.SetMaxRounds(1);
    // MOV.AB <5, <6 with both decremented cells in the warrior: A points to
    // 5 + 10 - 1 = 14, B to 6 + 20 - 1 = 25.
    rig.AddWarrior({Cell(ic_mov, im_ab, ia_b_predecrement, 5, ia_b_predecrement, 6), Loop, Loop,
                    Loop, Loop, Data(0, 10), Data(0, 20)});
    rig.AddWarrior({Loop});
    rig.mSimulator->SetFirstRoundPositions({1000, 3000});
    TSpeedThrottle& actions = rig.mSimulator->ActionThrottle();
    actions.SetSpeed(0.0);
    actions.SetMaximumWaitingTime(0.02);
    actions.SetEnabled(true);
    rig.mSimulator->Start();
    const auto preview = [&] {
        rig.mSimulator->Lock();
        const TStepPreview step = rig.mSimulator->PreviewStep();
        rig.mSimulator->UnLock();
        return step;
    };
    const auto cellB = [&](int ParaCell) {
        rig.mSimulator->Lock();
        const int value = rig.mSimulator->GetCoreInstruction(ParaCell).mValueB;
        rig.mSimulator->UnLock();
        return value;
    };
    struct Expected {
        TStepAction mNextAction;
        int mB1005;
        int mB1006;
    };
    for (const Expected& expected :
         {Expected{sa_addressing_a, 10, 20}, Expected{sa_addressing_b, 9, 20},
          Expected{sa_operation, 9, 19}}) {
        ASSERT_TRUE(Eventually([&] {
            const TStepPreview step = preview();
            return step.mWarrior >= 0 && step.mNextAction == expected.mNextAction;
        }));
        const TStepPreview step = preview();
        EXPECT_EQ(step.mWarrior, 0);
        EXPECT_EQ(step.mProgramCounter, 1000);
        EXPECT_EQ(step.mPointerA, 1014);
        EXPECT_EQ(step.mPointerB, 1025);
        EXPECT_EQ(cellB(1005), expected.mB1005) << "the preview changed the core";
        EXPECT_EQ(cellB(1006), expected.mB1006) << "the preview changed the core";
        actions.Grant(1);
    }
    ASSERT_TRUE(Eventually([&] { return preview().mWarrior == 1; }));
    EXPECT_EQ(preview().mProgramCounter, 3000);
    rig.mSimulator->Stop();
    rig.mSimulator->WaitForDone();
}

struct BreakpointCase {
    const char* mName;
    TBreakpointKind mKind;
    int mCell;
    int mProgramCounter;
    int mWarrior;
};

class SteppingBreakpoint : public ::testing::TestWithParam<BreakpointCase> {};

// An unthrottled battle holds after the step that hits, reports it, goes on when
// told to, and a stop ends it while it holds.
TEST_P(SteppingBreakpoint, HoldsAfterTheStepThatHitsIt) {
    const BreakpointCase& breakpoint = GetParam();
    TSimulatorRig rig;
    rig.mSettings.SetMaxCycles(80000);
    rig.mSettings.SetMaxRounds(100);
    rig.AddWarrior({Loop});
    rig.AddWarrior({Imp});
    rig.mSimulator->SetFirstRoundPositions({0, 4000});
    rig.mSimulator->SetBreakpoint(breakpoint.mCell, breakpoint.mKind, true);
    EXPECT_EQ(rig.mSimulator->BreakpointKinds(breakpoint.mCell), breakpoint.mKind);
    rig.mSimulator->Start();
    ASSERT_TRUE(Eventually([&] { return rig.mSimulator->HoldsAtBreakpoint(); }));
    rig.mSimulator->Lock();
    const TBreakpointHit hit = rig.mSimulator->LastBreakpointHit();
    const std::vector<TStepHistoryEntry> history = rig.mSimulator->History();
    rig.mSimulator->UnLock();
    EXPECT_EQ(hit.mCell, breakpoint.mCell);
    EXPECT_EQ(hit.mKind, breakpoint.mKind);
    EXPECT_EQ(hit.mWarrior, breakpoint.mWarrior);
    EXPECT_EQ(hit.mProgramCounter, breakpoint.mProgramCounter);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front().mAddress, breakpoint.mProgramCounter) << "newest first";
    EXPECT_EQ(history.front().mWarrior, breakpoint.mWarrior);
    EXPECT_LE(history.size(), TSimulator::HistoryLength);

    const std::uint32_t hits = rig.mSimulator->BreakpointHitCount();
    rig.mSimulator->ContinueFromBreakpoint();
    // Each round places the warriors anew, so the cell is hit again.
    ASSERT_TRUE(Eventually([&] { return rig.mSimulator->BreakpointHitCount() > hits; }));
    ASSERT_TRUE(Eventually([&] { return rig.mSimulator->HoldsAtBreakpoint(); }));
    rig.mSimulator->Stop();
    rig.mSimulator->WaitForDone();
    EXPECT_FALSE(rig.mSimulator->HoldsAtBreakpoint());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SteppingBreakpoint,
    ::testing::Values(BreakpointCase{"Executed", bk_executed, 4003, 4003, 1},
                      BreakpointCase{"Written", bk_written, 4006, 4005, 1},
                      BreakpointCase{"ExecutedByTheFirstWarrior", bk_executed, 0, 0, 0}),
    [](const ::testing::TestParamInfo<BreakpointCase>& ParaInfo) { return ParaInfo.param.mName; });

TEST(SteppingTest, ClearedBreakpointsLetTheBattleRunOut) {
    TSimulatorRig rig;
    rig.mSettings.SetMaxCycles(200);
    rig.mSettings.SetMaxRounds(3);
    rig.AddWarrior({Loop});
    rig.AddWarrior({Imp});
    rig.mSimulator->SetBreakpoint(-1, bk_executed, true); // outside the core: ignored
    rig.mSimulator->SetBreakpoint(8000, bk_written, true);
    EXPECT_FALSE(rig.mSimulator->HasBreakpoints());
    rig.mSimulator->SetBreakpoint(17, bk_written, true);
    rig.mSimulator->SetBreakpoint(17, bk_executed, true);
    rig.mSimulator->SetBreakpoint(17, bk_written, false);
    EXPECT_EQ(rig.mSimulator->BreakpointKinds(17), bk_executed);
    rig.mSimulator->ClearBreakpoints();
    EXPECT_FALSE(rig.mSimulator->HasBreakpoints());
    rig.Run();
    EXPECT_EQ(rig.mSimulator->BreakpointHitCount(), 0u);
    EXPECT_EQ(rig.mSimulator->SeriesStatistics().mRounds, 3);
}

} // namespace
