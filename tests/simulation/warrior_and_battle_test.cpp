/*
 * Checks that a TSimulatorWarrior starts with empty arrays and no processes, resizes its arrays
 * without losing cells, and is alive exactly while its process queue holds a process. The Roster
 * fixture then checks TSimulatorBattle. The battle sizes new warriors from the settings and keeps
 * warriors removed by Reset in a pool. Later AddWarrior calls hand those back unchanged, in their
 * old order.
 */
#include "simulation/unit_TSimulatorWarrior_version_001.h"
#include "simulation/unit_TsimulatorBattle_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(SimulatorWarrior, StartsEmpty) {
    const TSimulatorWarrior warrior;
    EXPECT_EQ(warrior.Size(), 0);
    EXPECT_EQ(warrior.PSpaceSize(), 0);
    EXPECT_EQ(warrior.AudioSignalSize(), 0);
    EXPECT_EQ(warrior.ProcessQueue().MaxProcesses(), 0);
    EXPECT_EQ(warrior.Score(), 0);
    EXPECT_FALSE(warrior.IsAlive());
}

TEST(SimulatorWarrior, ResizingKeepsCellsAndZeroesNewOnes) {
    TSimulatorWarrior warrior;
    warrior.SetSize(2);
    warrior.Instruction()[0] = EmptyInstruction;
    warrior.Instruction()[1].xSet(ic_mov, im_i, ia_direct, 0, ia_direct, 1);
    const TinstructionArray before = warrior.Instruction();
    warrior.SetSize(2);
    EXPECT_EQ(warrior.Instruction(), before);
    // Growing from 2 to 4 keeps cells 0 and 1 and zero-fills cells 2 and 3; a negative size then
    // clamps to 0.
    warrior.SetSize(4);
    EXPECT_EQ(warrior.Instruction()[1], before[1]);
    EXPECT_EQ(warrior.Instruction()[3], (Tinstruction{0, 0, 0}));
    warrior.SetSize(-1);
    EXPECT_EQ(warrior.Size(), 0);

    warrior.SetPSpaceSize(3);
    warrior.PSpace()[2] = 42;
    warrior.SetAudioSignalSize(2);
    warrior.AudioSignal()[1] = 0.5;
    // Clearing zeroes the contents but keeps the sizes, 3 and 2.
    warrior.ClearPSpace();
    warrior.ClearAudioSignals();
    EXPECT_EQ(warrior.PSpace(), (TPSpaceArray{0, 0, 0}));
    EXPECT_EQ(warrior.AudioSignal(), (std::vector<double>{0.0, 0.0}));
}

TEST(SimulatorWarrior, AliveWhileItHasAProcess) {
    TSimulatorWarrior warrior;
    // Liveness follows what the queue holds, not its capacity: room for 2 processes alone is not
    // alive.
    warrior.ProcessQueue().SetMaxProcesses(2);
    EXPECT_FALSE(warrior.IsAlive());
    warrior.ProcessQueue().EnQueue(5);
    EXPECT_TRUE(warrior.IsAlive());
    warrior.ProcessQueue().Reset();
    EXPECT_FALSE(warrior.IsAlive());
}

class Roster : public ::testing::Test {
protected:
    // Adds ParaCount warriors and returns them in order.
    std::vector<TSimulatorWarrior*> Add(int ParaCount) {
        std::vector<TSimulatorWarrior*> added;
        for (int i = 0; i < ParaCount; ++i)
            added.push_back(mBattle.AddWarrior(mSettings));
        return added;
    }

    TsimulatorSettings mSettings;
    TSimulatorBattle mBattle;
};

TEST_F(Roster, NewWarriorsAreSizedFromTheSettings) {
    mSettings.SetMaxProcesses(64);
    mSettings.SetPSpaceSize(7);
    mSettings.SetMaxCycles(300);
    TSimulatorWarrior* warrior = mBattle.AddWarrior(mSettings);
    EXPECT_EQ(mBattle.WarriorCount(), 1);
    EXPECT_EQ(mBattle.GetWarrior(0), warrior);
    EXPECT_EQ(warrior->ProcessQueue().MaxProcesses(), 64);
    EXPECT_EQ(warrior->PSpaceSize(), 7);
    // The simulator gives it one when it reports a battle.
    EXPECT_EQ(warrior->AudioSignalSize(), 0);
}

TEST_F(Roster, ResetKeepsWarriorsForReuseUnchanged) {
    const std::vector<TSimulatorWarrior*> first = Add(5);
    first[0]->SetScore(9);
    first[0]->SetAudioSignalSize(50);
    // Reset empties the roster but keeps all 5 warriors in the pool.
    mBattle.Reset();
    EXPECT_EQ(mBattle.WarriorCount(), 0);
    EXPECT_EQ(mBattle.PoolSize(), 5);

    mSettings.SetMaxProcesses(3);
    mSettings.SetMaxCycles(10);
    // The three reused warriors are the first three, in order. They keep everything they had:
    // score 9, signal size 50 and the 8000 processes from the settings of the first add, not the 3
    // set now.
    const std::vector<TSimulatorWarrior*> second = Add(3);
    EXPECT_EQ(mBattle.WarriorCount(), 3);
    EXPECT_EQ(second, (std::vector<TSimulatorWarrior*>{first[0], first[1], first[2]}));
    EXPECT_EQ(second[0]->Score(), 9);
    EXPECT_EQ(second[0]->ProcessQueue().MaxProcesses(), 8000);
    EXPECT_EQ(second[0]->AudioSignalSize(), 50);
    EXPECT_EQ(mBattle.PoolSize(), 5);
    // Kept warriors are not part of the roster.
    EXPECT_EQ(mBattle.GetWarrior(3), nullptr);

    mBattle.ClearScores();
    EXPECT_EQ(second[0]->Score(), 0);
}

TEST_F(Roster, DeleteMovesLaterWarriorsDownAndFreesKeptOnes) {
    const std::vector<TSimulatorWarrior*> added = Add(4);
    mBattle.Reset();
    Add(3);
    // Indexes -1 and 3 lie outside a roster of 3, so both deletes do nothing.
    mBattle.DeleteWarrior(-1);
    mBattle.DeleteWarrior(3);
    EXPECT_EQ(mBattle.WarriorCount(), 3);
    EXPECT_EQ(mBattle.PoolSize(), 4);

    // Deleting index 0 shifts the rest down and frees both the deleted warrior and the fourth,
    // kept one, so the pool falls from 4 (3 listed, 1 kept) to 2.
    mBattle.DeleteWarrior(0);
    EXPECT_EQ(mBattle.WarriorCount(), 2);
    EXPECT_EQ(mBattle.GetWarrior(0), added[1]);
    EXPECT_EQ(mBattle.GetWarrior(1), added[2]);
    EXPECT_EQ(mBattle.PoolSize(), 2);
    // The next warrior is a new one.
    mSettings.SetMaxProcesses(5);
    EXPECT_EQ(mBattle.AddWarrior(mSettings)->ProcessQueue().MaxProcesses(), 5);
}

TEST_F(Roster, SetWarriorHandsTheReplacedOneBack) {
    TSimulatorWarrior* original = Add(1)[0];
    auto replacement = std::make_unique<TSimulatorWarrior>();
    TSimulatorWarrior* replacementAddress = replacement.get();
    std::unique_ptr<TSimulatorWarrior> returned = mBattle.SetWarrior(0, std::move(replacement));
    EXPECT_EQ(returned.get(), original);
    EXPECT_EQ(mBattle.GetWarrior(0), replacementAddress);

    // Outside the roster nothing changes and the warrior comes back.
    returned = mBattle.SetWarrior(1, std::move(returned));
    EXPECT_EQ(returned.get(), original);
    // A null replacement is refused: null comes back and slot 0 keeps the replacement.
    EXPECT_EQ(mBattle.SetWarrior(0, nullptr), nullptr);
    EXPECT_EQ(mBattle.GetWarrior(0), replacementAddress);
}

} // namespace
