// Whole series through the worker: round ends, P-space results, duel order,
// parallel passes, placement, scoring and the refusal of unsafe battles.

#include "simulator_test_support.h"

#include "simulation/unit_TProgramRandomGenerator_version_001.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace simulator_test;

namespace {

const Tinstruction Loop = Cell(ic_jmp, im_b, ia_direct, 0, ia_direct, 0);      // JMP $0
const Tinstruction OtherLoop = Cell(ic_jmp, im_a, ia_direct, 0, ia_direct, 0); // JMP.A $0
const Tinstruction Dead = Data(5, 5);

class BattleLoopsTest : public testing::Test {
protected:
    void Limit(int ParaRounds, int ParaCycles, TSimulatorBattleType ParaType = sbt_duel) {
        mRig.mSettings.SetMaxRounds(ParaRounds);
        mRig.mSettings.SetMaxCycles(ParaCycles);
        mRig.mSettings.SetBattleType(ParaType);
    }
    TSimulator& Simulator() { return *mRig.mSimulator; }

    TSimulatorRig mRig;
};

TEST_F(BattleLoopsTest, RoundEndsAfterTheCycleInWhichTheLastRivalDies) {
    Limit(1, 100);
    // DJN.B $0, #10 loops ten times, then falls through to DAT in cycle 10.
    TSimulatorWarrior& survivor = mRig.AddWarrior({Loop});
    TSimulatorWarrior& loser =
        mRig.AddWarrior({Cell(ic_djn, im_b, ia_direct, 0, ia_immediate, 10), Data(0, 0)});
    mRig.Run();
    EXPECT_EQ(Simulator().Cycle(), 10);
    EXPECT_EQ(survivor.PSpace()[0], 1);
    EXPECT_EQ(loser.PSpace()[0], 0);
    EXPECT_EQ(survivor.Score(), 3);
    EXPECT_EQ(loser.Score(), 0);
}

TEST_F(BattleLoopsTest, BothAliveAfterTheLastCycleTie) {
    Limit(3, 50);
    TSimulatorWarrior& first = mRig.AddWarrior({Loop});
    TSimulatorWarrior& second = mRig.AddWarrior({Loop});
    mRig.Run();
    EXPECT_EQ(Simulator().Cycle(), 49);
    EXPECT_EQ(first.PSpace()[0], 2);
    EXPECT_EQ(second.PSpace()[0], 2);
    EXPECT_EQ(first.Score(), 3); // one point for each tied round
    EXPECT_EQ(second.Score(), 3);
}

TEST_F(BattleLoopsTest, MultiBattleOfOneWarriorRunsEveryCycleAfterItDied) {
    Limit(1, 30, sbt_multi);
    TSimulatorWarrior& lone = mRig.AddWarrior({Dead});
    mRig.Run();
    EXPECT_EQ(Simulator().Cycle(), 29);
    EXPECT_EQ(lone.PSpace()[0], 0);
}

TEST_F(BattleLoopsTest, DuelsRunEveryPairOnceFirstOfThePairFirst) {
    Limit(1, 20);
    Simulator().SetFirstRoundPositions({0, 4000});
    TSimulatorWarrior& a = mRig.AddWarrior({Loop});
    TSimulatorWarrior& b = mRig.AddWarrior({OtherLoop});
    TSimulatorWarrior& c = mRig.AddWarrior({Dead});
    mRig.Run();
    EXPECT_EQ(a.Score(), 1 + 3); // tie with B, win over C
    EXPECT_EQ(b.Score(), 1 + 3); // tie with A, win over C
    EXPECT_EQ(c.Score(), 0);
    // The last battle was B against C, B drawn as warrior 0 at cell 0.
    EXPECT_EQ(Simulator().GetCoreInstruction(0), OtherLoop);
    EXPECT_EQ(Simulator().GetCoreInstruction(4000), Dead);
    EXPECT_EQ(mRig.mVisualizer.CellWarriorIndex(0), 0);
    EXPECT_EQ(mRig.mVisualizer.CellWarriorIndex(4000), 1);
}

TEST_F(BattleLoopsTest, PSpaceIsClearedPerBattleAndKeptAcrossRounds) {
    // Copies P-space cell 0 into cell 1 (through its fourth cell), then loops.
    const std::initializer_list<Tinstruction> reader = {
        Cell(ic_ldp, im_ab, ia_immediate, 0, ia_direct, 3),
        Cell(ic_stp, im_b, ia_direct, 2, ia_immediate, 1), Loop, Data(0, 0)};
    struct TRoundsCase {
        int mRounds;
        int mSeenInLastRound;
    };
    // With one round every duel sees the fresh -1, although in the last duel both
    // warriors come from an earlier one; with two, the second round sees the tie
    // of the first.
    for (const TRoundsCase& c : {TRoundsCase{1, 7999}, TRoundsCase{2, 2}}) {
        TSimulatorRig rig;
        rig.mSettings.SetMaxRounds(c.mRounds);
        rig.mSettings.SetMaxCycles(10);
        rig.AddWarrior(reader);
        rig.AddWarrior(reader);
        rig.AddWarrior(reader);
        rig.Run();
        for (int i = 0; i < 3; ++i) {
            const TPSpaceArray& pSpace = rig.mSimulator->Battle().GetWarrior(i)->PSpace();
            EXPECT_EQ(pSpace[1], c.mSeenInLastRound) << "warrior " << i;
            EXPECT_EQ(pSpace[0], 2) << "warrior " << i;
        }
    }
}

// Warriors of one PIN share P-space, but cell 0 stays each one's own result. In
// round 1 the second warrior dies on reading the first round's -1, so the results
// differ: the first warrior, which dies on reading 0, must read its own 1 in round 2.
TEST_F(BattleLoopsTest, WarriorsOfOnePinKeepTheirOwnRoundResult) {
    Limit(2, 50, sbt_multi);
    TSimulatorWarrior& keeper =
        mRig.AddWarrior({Cell(ic_ldp, im_ab, ia_immediate, 0, ia_direct, 3),
                         Cell(ic_jmz, im_b, ia_direct, 2, ia_direct, 2), Loop, Data(0, 0)});
    TSimulatorWarrior& quitter = mRig.AddWarrior(
        {Cell(ic_ldp, im_ab, ia_immediate, 0, ia_direct, 4),
         Cell(ic_sne, im_ab, ia_immediate, 7999, ia_direct, 3), Data(0, 0), Loop, Data(0, 0)});
    keeper.SetPSpacePin(5);
    quitter.SetPSpacePin(5);
    mRig.Run();
    EXPECT_EQ(keeper.Wins(), 1);
    EXPECT_EQ(keeper.Ties(), 1);
    EXPECT_EQ(quitter.Ties(), 1);
}

TEST_F(BattleLoopsTest, ParallelExecutionGivesATurnPerProcessInPasses) {
    // A: SPL $0 then JMP $-1, so it holds 1, 2, 3 processes at the starts of
    // cycles 0, 1, 2. B: one process all along. The action and process throttles,
    // enabled at speed 0 with a large bucket, count the actions and passes.
    struct TParallelCase {
        bool mParallel;
        double mPasses;
        double mInstructions;
    };
    for (const TParallelCase& c : {TParallelCase{true, 6, 9}, TParallelCase{false, 3, 6}}) {
        TSimulatorRig rig;
        rig.mSettings.SetMaxRounds(1);
        rig.mSettings.SetMaxCycles(3);
        rig.AddWarrior({Cell(ic_spl, im_b, ia_direct, 0, ia_direct, 0),
                        Cell(ic_jmp, im_b, ia_direct, -1, ia_direct, 0)});
        rig.AddWarrior({Loop});
        rig.mSimulator->SetParallelExecution(c.mParallel);
        for (TSpeedThrottle* throttle :
             {&rig.mSimulator->ActionThrottle(), &rig.mSimulator->ProcessThrottle()}) {
            throttle->SetSpeed(0.0);
            throttle->SetMaximumExtractionQuantity(1e6);
            throttle->SetEnabled(true);
            throttle->SetQuantity(1e6);
        }
        rig.Run();
        EXPECT_EQ(1e6 - rig.mSimulator->ProcessThrottle().Quantity(), c.mPasses);
        EXPECT_EQ(1e6 - rig.mSimulator->ActionThrottle().Quantity(), 3 * c.mInstructions);
    }
}

TEST_F(BattleLoopsTest, StartIsThePlacementPlusInstructionStartWrappingLikeTheCode) {
    struct TStartCase {
        int mPosition;
        int mSize;
        int mInstructionStart;
        int mExpectedStart;
    };
    for (const TStartCase& c : {TStartCase{4000, 5, 3, 4003}, TStartCase{7900, 200, 150, 50}}) {
        TSimulatorRig rig;
        rig.mSettings.SetMaxRounds(1);
        rig.mSettings.SetMaxCycles(0);
        rig.mSettings.SetBattleType(sbt_multi);
        rig.mSimulator->SetFirstRoundPositions({c.mPosition});
        TSimulatorWarrior& warrior = rig.AddWarrior({}, c.mInstructionStart);
        warrior.SetSize(c.mSize);
        for (int i = 0; i < c.mSize; ++i)
            warrior.Instruction()[static_cast<std::size_t>(i)] = Data(i, 0);
        rig.Run();
        EXPECT_EQ(rig.mVisualizer.WarriorInstructionPointer(0), c.mExpectedStart);
        const int lastCell = (c.mPosition + c.mSize - 1) % 8000;
        EXPECT_EQ(rig.mSimulator->GetCoreInstruction(lastCell), Data(c.mSize - 1, 0));
        EXPECT_EQ(rig.mVisualizer.CellOperationType(lastCell), scv_cot_loaded);
    }
}

// In the first round warriors beyond the fixed positions are drawn clear of the
// fixed blocks and of each other: every start is at least a block from every other
// one around the core. A core of 800 holds four blocks of 100 at most.
TEST(FirstRoundPositionsTest, WarriorsDrawnAtRandomKeepClearOfTheFixedOnes) {
    constexpr int CoreSize = 800;
    constexpr int BlockSize = 100;
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        for (const int warriors : {3, 4}) {
            TSimulatorRig rig(CoreSize);
            rig.mSettings.SetMaxRounds(1);
            rig.mSettings.SetMaxCycles(0);
            rig.mSettings.SetBattleType(sbt_multi);
            rig.SizeVisualizer(warriors);
            const auto first = static_cast<std::int32_t>(seed * 37 % CoreSize);
            const auto second =
                static_cast<std::int32_t>((first + BlockSize + seed * 53 % 601) % CoreSize);
            rig.mSimulator->SetFirstRoundPositions({first, second});
            for (int i = 0; i < warriors; ++i)
                rig.AddWarrior({Dead});
            TProgramRandomGenerator::SetSeed(seed);
            rig.Run();
            ASSERT_TRUE(rig.mSimulator->RefusalReason().empty()) << rig.mSimulator->RefusalReason();

            std::vector<int> starts;
            for (int i = 0; i < warriors; ++i)
                starts.push_back(rig.mVisualizer.WarriorInstructionPointer(i));
            ASSERT_EQ(starts[0], first);
            ASSERT_EQ(starts[1], second);
            for (int i = 0; i < warriors; ++i) {
                ASSERT_GE(starts[static_cast<std::size_t>(i)], 0) << "warrior " << i << " placed";
                for (int j = 0; j < i; ++j) {
                    const int apart = (starts[static_cast<std::size_t>(i)] -
                                       starts[static_cast<std::size_t>(j)] + CoreSize) %
                                      CoreSize;
                    ASSERT_GE(std::min(apart, CoreSize - apart), BlockSize)
                        << "seed " << seed << ": warriors " << j << " and " << i;
                }
            }
        }
    }
}

TEST_F(BattleLoopsTest, NumbersOutsideTheCoreAreWrappedWhenLoaded) {
    Limit(1, 0, sbt_multi);
    Simulator().SetFirstRoundPositions({10});
    TSimulatorWarrior& warrior = mRig.AddWarrior({});
    warrior.SetSize(1);
    warrior.Instruction()[0].xSet(ic_dat, im_f, ia_direct, -1, ia_direct, 16001);
    mRig.Run();
    EXPECT_EQ(Simulator().GetCoreInstruction(10), Data(7999, 1));
}

struct TScoringCase {
    TSimulatorScoringType mType;
    int mWarriors;
    int mSurvivors;
    int mPointsPerSurvivor;
};

class ScoringTest : public testing::TestWithParam<TScoringCase> {};

TEST_P(ScoringTest, SurvivorsOfAMultiBattleRound) {
    const TScoringCase& c = GetParam();
    TSimulatorRig rig;
    rig.mSettings.SetMaxRounds(1);
    rig.mSettings.SetMaxCycles(5);
    rig.mSettings.SetBattleType(sbt_multi);
    rig.mSettings.SetScoringType(c.mType);
    rig.SizeVisualizer(c.mWarriors);
    for (int i = 0; i < c.mWarriors; ++i)
        rig.AddWarrior({i < c.mSurvivors ? Loop : Dead});
    rig.Run();
    for (int i = 0; i < c.mWarriors; ++i)
        EXPECT_EQ(rig.mSimulator->Battle().GetWarrior(i)->Score(),
                  i < c.mSurvivors ? c.mPointsPerSurvivor : 0)
            << "warrior " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Points, ScoringTest,
    testing::Values(TScoringCase{sst_survivors, 4, 1, 15}, TScoringCase{sst_survivors, 4, 2, 7},
                    TScoringCase{sst_survivors, 4, 3, 5}, TScoringCase{sst_survivors, 4, 4, 3},
                    TScoringCase{sst_wins_only, 3, 2, 0}, TScoringCase{sst_wins_only, 2, 1, 1},
                    TScoringCase{sst_wins_plus_ties, 3, 2, 1},
                    TScoringCase{sst_wins_plus_ties, 2, 1, 3},
                    TScoringCase{sst_wins_plus_ties, 2, 0, 0}, TScoringCase{sst_survivors, 2, 0, 0},
                    TScoringCase{sst_wins_only, 2, 0, 0}));

// Battles that would write outside the core, the warrior list or the visualizer
// are refused: the series ends at once, and the reason can be read.
struct TRefusalCase {
    const char* mName;
    std::function<void(TSimulatorRig&)> mSpoil;
    const char* mReasonPart;
};

class RefusalTest : public testing::TestWithParam<TRefusalCase> {};

TEST_P(RefusalTest, SeriesEndsAtOnceWithAReason) {
    TSimulatorRig rig;
    rig.mSettings.SetMaxRounds(1);
    rig.mSettings.SetMaxCycles(10);
    rig.mSettings.SetBattleType(sbt_multi);
    TSimulatorWarrior& first = rig.AddWarrior({Loop});
    rig.AddWarrior({Dead});
    GetParam().mSpoil(rig);
    rig.Run();
    EXPECT_NE(rig.mSimulator->RefusalReason().find(GetParam().mReasonPart), std::string::npos)
        << rig.mSimulator->RefusalReason();
    EXPECT_EQ(first.Score(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Unsafe, RefusalTest,
    testing::Values(TRefusalCase{"SettingsFailTheirCheck",
                                 [](TSimulatorRig& r) { r.mSettings.SetCoreSize(0); }, "settings"},
                    TRefusalCase{"NoVisualizer",
                                 [](TSimulatorRig& r) { r.mSimulator->SetCoreVisualizer(nullptr); },
                                 "No core visualizer"},
                    TRefusalCase{"VisualizerCoreTooSmall",
                                 [](TSimulatorRig& r) { r.mVisualizer.SetCoreSize(100); },
                                 "holds 100 cells"},
                    TRefusalCase{"VisualizerHasTooFewWarriors",
                                 [](TSimulatorRig& r) { r.mVisualizer.SetWarriorCount(1); },
                                 "room for 1"},
                    TRefusalCase{"MoreWarriorsThanTheCoreHolds",
                                 [](TSimulatorRig& r) {
                                     r.mSettings.SetMaxWarriorSize(2000); // 8000 div 3999 = 2
                                     r.SizeVisualizer(3);
                                     r.AddWarrior({Loop});
                                 },
                                 "does not fit"}),
    [](const auto& ParaInfo) { return ParaInfo.param.mName; });

TEST(RefusalRecoveryTest, ASoundSeriesAfterARefusalRunsAndClearsTheReason) {
    TSimulatorRig rig;
    rig.mSettings.SetMaxRounds(1);
    rig.mSettings.SetMaxCycles(10);
    TSimulatorWarrior& winner = rig.AddWarrior({Loop});
    rig.AddWarrior({Dead});
    rig.mSimulator->SetCoreVisualizer(nullptr);
    rig.Run();
    EXPECT_FALSE(rig.mSimulator->RefusalReason().empty());
    rig.mSimulator->SetCoreVisualizer(&rig.mVisualizer);
    rig.Run();
    EXPECT_TRUE(rig.mSimulator->RefusalReason().empty());
    EXPECT_EQ(winner.Score(), 3);
}

// The unthrottled cycle loop, the cycle-gated loop and the fully gated step must
// play the same battles. Every series starts from the same seed; the battle mixes
// a bomber, a splitting swarm and a scanner, so rounds end early and late.
struct TBattleOutcome {
    std::vector<std::int32_t> mScores;
    std::vector<std::uint16_t> mPSpaceZero;
    std::int64_t mRounds = 0;
    std::int64_t mCycles = 0;
    std::int64_t mInstructions = 0;
    std::vector<Tinstruction> mCore;
    std::vector<std::uint8_t> mOwners;
    std::vector<std::int32_t> mInstructionPointers;

    bool operator==(const TBattleOutcome&) const = default;
};

void PrintTo(const TBattleOutcome& ParaOutcome, std::ostream* ParaStream) {
    *ParaStream << ParaOutcome.mRounds << " rounds, " << ParaOutcome.mCycles << " cycles, "
                << ParaOutcome.mInstructions << " instructions, scores";
    for (const std::int32_t score : ParaOutcome.mScores)
        *ParaStream << ' ' << score;
}

TBattleOutcome PlayMixedSeries(const std::function<void(TSimulator&)>& ParaMeter) {
    TSimulatorRig rig;
    rig.mSettings.SetMaxRounds(6);
    rig.mSettings.SetMaxCycles(3000);
    rig.mSettings.SetMaxProcesses(64);
    rig.SizeVisualizer(3);
    // Dwarf: ADD #4, 3; MOV 2, @2; JMP -2; DAT #0, #0.
    rig.AddWarrior({Cell(ic_add, im_ab, ia_immediate, 4, ia_direct, 3),
                    Cell(ic_mov, im_i, ia_direct, 2, ia_b_indirect, 2),
                    Cell(ic_jmp, im_b, ia_direct, -2, ia_direct, 0), Data(0, 0)});
    // Swarm: SPL 0; MOV.I }1, >1 (a moving imp train); JMP -2.
    rig.AddWarrior({Cell(ic_spl, im_b, ia_direct, 0, ia_direct, 0),
                    Cell(ic_mov, im_i, ia_a_postincrement, 1, ia_b_postincrement, 1),
                    Cell(ic_jmp, im_b, ia_direct, -2, ia_direct, 0)});
    // Scanner: SNE.I 5, 9; ADD.F #7, -1; JMP -2 then bombs with MOV.I and DJN.
    rig.AddWarrior({Cell(ic_sne, im_i, ia_direct, 5, ia_direct, 9),
                    Cell(ic_add, im_f, ia_immediate, 7, ia_immediate, 7),
                    Cell(ic_djn, im_b, ia_direct, -2, ia_a_predecrement, 3),
                    Cell(ic_mov, im_i, ia_direct, 2, ia_b_predecrement, -3),
                    Cell(ic_jmn, im_f, ia_direct, -4, ia_direct, -4), Data(0, 0)});
    rig.mSettings.SetBattleType(sbt_duel);
    ParaMeter(*rig.mSimulator);
    TProgramRandomGenerator::SetSeed(20261216);
    rig.Run();

    TBattleOutcome outcome;
    TSimulator& simulator = *rig.mSimulator;
    for (std::int32_t i = 0; i < simulator.Battle().WarriorCount(); ++i) {
        const TSimulatorWarrior& warrior = *simulator.Battle().GetWarrior(i);
        outcome.mScores.push_back(warrior.Score());
        outcome.mPSpaceZero.push_back(warrior.PSpace()[0]);
    }
    const TSimulatorSeriesStatistics statistics = simulator.SeriesStatistics();
    outcome.mRounds = statistics.mRounds;
    outcome.mCycles = statistics.mCycles;
    outcome.mInstructions = statistics.mInstructions;
    for (std::int32_t cell = 0; cell < simulator.CoreSize(); ++cell) {
        outcome.mCore.push_back(simulator.GetCoreInstruction(cell));
        outcome.mOwners.push_back(rig.mVisualizer.CellWarriorIndex(cell));
    }
    for (std::int32_t i = 0; i < rig.mVisualizer.WarriorCount(); ++i)
        outcome.mInstructionPointers.push_back(rig.mVisualizer.WarriorInstructionPointer(i));
    return outcome;
}

TEST(MeteringTest, EveryLoopPlaysTheSameBattles) {
    const auto meter = [](TSpeedThrottle& (TSimulator::*ParaThrottle)()) {
        return [ParaThrottle](TSimulator& ParaSimulator) {
            MeterWithoutWaiting((ParaSimulator.*ParaThrottle)());
        };
    };

    const TBattleOutcome unmetered = PlayMixedSeries([](TSimulator&) {});
    ASSERT_GT(unmetered.mRounds, 0);
    EXPECT_EQ(PlayMixedSeries(meter(&TSimulator::CycleThrottle)), unmetered) << "cycles";
    EXPECT_EQ(PlayMixedSeries(meter(&TSimulator::WarriorThrottle)), unmetered) << "turns";
    EXPECT_EQ(PlayMixedSeries(meter(&TSimulator::ActionThrottle)), unmetered) << "actions";
}

// A simulator that reports nothing (no marks, no audio) plays the same battles in
// every loop: the same scores, figures and core. Only the marks differ.
TEST(MeteringTest, BattlesWithoutReportsAreTheSame) {
    const std::pair<const char*, TSpeedThrottle& (TSimulator::*)()> loops[] = {
        {"unmetered", nullptr},
        {"cycles", &TSimulator::CycleThrottle},
        {"turns", &TSimulator::WarriorThrottle},
        {"actions", &TSimulator::ActionThrottle}};
    TBattleOutcome reported = PlayMixedSeries([](TSimulator&) {});
    ASSERT_GT(reported.mInstructions, 0);
    reported.mOwners.clear();
    for (const auto& [name, throttle] : loops) {
        TBattleOutcome unreported = PlayMixedSeries([throttle](TSimulator& ParaSimulator) {
            ParaSimulator.SetReporting(false);
            if (throttle != nullptr)
                MeterWithoutWaiting((ParaSimulator.*throttle)());
        });
        unreported.mOwners.clear();
        EXPECT_EQ(unreported, reported) << name;
    }
}

// A reported battle gives each warrior an audio value for every cycle it may run; one
// that nobody hears gives none, so that its memory does not grow with the cycle limit.
TEST_F(BattleLoopsTest, OnlyAReportedBattleHoldsAnAudioSignal) {
    Limit(1, 5000);
    TSimulatorWarrior& first = mRig.AddWarrior({Loop});
    TSimulatorWarrior& second = mRig.AddWarrior({Loop});
    Simulator().SetReporting(false);
    mRig.Run();
    EXPECT_EQ(Simulator().SeriesStatistics().mCycles, 5000);
    EXPECT_EQ(first.AudioSignalSize(), 0);
    EXPECT_EQ(second.AudioSignalSize(), 0);
    Simulator().SetReporting(true);
    mRig.Run();
    EXPECT_EQ(first.AudioSignalSize(), 5000);
    EXPECT_EQ(second.AudioSignalSize(), 5000);
}

// The largest cycle limit costs a run without reports nothing: a round that ends at
// once holds no value for the cycles it might have run.
TEST_F(BattleLoopsTest, TheLargestCycleLimitAllocatesNothingWithoutReports) {
    Limit(1, std::numeric_limits<std::int32_t>::max());
    TSimulatorWarrior& survivor = mRig.AddWarrior({Loop});
    TSimulatorWarrior& loser = mRig.AddWarrior({Dead});
    Simulator().SetReporting(false);
    mRig.Run();
    EXPECT_EQ(Simulator().SeriesStatistics().mCycles, 1);
    EXPECT_EQ(survivor.Score(), 3);
    EXPECT_EQ(loser.Score(), 0);
    EXPECT_EQ(survivor.AudioSignalSize(), 0);
    EXPECT_EQ(loser.AudioSignalSize(), 0);
}

// The unmetered loop has a step for each pair of modes; the gated step evaluates
// each mode as it finds it. Every pair must come to the same core:
// the copying MOV.I and the reading ADD.F loop over cells their own operands move.
TEST(MeteringTest, EveryPairOfModesEvaluatesAlikeInEveryLoop) {
    const auto play = [](int ParaModeA, int ParaModeB, bool ParaMetered) {
        TSimulatorRig rig;
        rig.mSettings.SetMaxRounds(1);
        rig.mSettings.SetMaxCycles(40);
        rig.mSettings.SetBattleType(sbt_duel);
        const auto modeA = static_cast<TInstructionAddressing>(ParaModeA);
        const auto modeB = static_cast<TInstructionAddressing>(ParaModeB);
        rig.AddWarrior({Cell(ic_mov, im_i, modeA, 3, modeB, 4),
                        Cell(ic_add, im_f, modeA, 3, modeB, 2),
                        Cell(ic_jmp, im_b, ia_direct, -2, ia_direct, 0), Data(1, 2), Data(-2, 3),
                        Data(4, -1), Data(2, 2)});
        rig.AddWarrior({Loop});
        if (ParaMetered)
            MeterWithoutWaiting(rig.mSimulator->ActionThrottle());
        rig.mSimulator->SetFirstRoundPositions({0, 4000});
        rig.Run();
        std::vector<Tinstruction> core;
        for (std::int32_t cell = 0; cell < 64; ++cell)
            core.push_back(rig.mSimulator->GetCoreInstruction(cell));
        return core;
    };
    for (int modeA = 0; modeA < InstructionAddressingTotal; ++modeA)
        for (int modeB = 0; modeB < InstructionAddressingTotal; ++modeB)
            EXPECT_EQ(play(modeA, modeB, false), play(modeA, modeB, true))
                << "modes " << modeA << ' ' << modeB;
}

// Every loop gives an immediate B operand the executing cell as the A operand left
// it: SLT.A }0, #0 compares A-number 0 with the 1 its own A operand wrote, and so
// skips the DAT that would end the warrior.
TEST(MeteringTest, ImmediateBOperandSeesTheAOperandsIncrementInEveryLoop) {
    using TThrottleOf = TSpeedThrottle& (TSimulator::*)();
    const std::pair<const char*, TThrottleOf> loops[] = {{"unmetered", nullptr},
                                                         {"cycles", &TSimulator::CycleThrottle},
                                                         {"turns", &TSimulator::WarriorThrottle},
                                                         {"actions", &TSimulator::ActionThrottle}};
    for (const auto& [name, throttle] : loops) {
        TSimulatorRig rig;
        rig.mSettings.SetMaxRounds(1);
        rig.mSettings.SetMaxCycles(20);
        rig.mSettings.SetBattleType(sbt_duel);
        TSimulatorWarrior& comparer = rig.AddWarrior(
            {Cell(ic_slt, im_a, ia_a_postincrement, 0, ia_immediate, 0), Dead, Loop});
        TSimulatorWarrior& looper = rig.AddWarrior({Loop});
        if (throttle != nullptr)
            MeterWithoutWaiting((*rig.mSimulator.*throttle)());
        rig.Run();
        EXPECT_EQ(comparer.PSpace()[0], 2) << name << ": both survive";
        EXPECT_EQ(looper.PSpace()[0], 2) << name;
    }
}

} // namespace
