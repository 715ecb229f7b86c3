// Battles of random warriors made of every kind of packed word, the illegal opcodes
// and modifiers included, in a small core where the two warriors run into each other:
// every loop plays them alike, and they end as recorded. The record is a fingerprint of
// how each battle ended (core, queues, P-space, scores, marks and audio values): a
// change to what any instruction does changes it.

#include "simulator_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace simulator_test;

namespace {

constexpr int CoreSize = 200;
constexpr int Battles = 150;

// A generator of our own, so that the warriors are the same with every library.
class TRandomCells {
public:
    std::uint32_t Next() {
        mState ^= mState << 13;
        mState ^= mState >> 7;
        mState ^= mState << 17;
        return static_cast<std::uint32_t>(mState >> 32);
    }

    // Mostly legal codes and small numbers, so that operands often land in the
    // warriors' own cells; now and then an illegal opcode or modifier, or any number.
    // Few DATs, so that processes live a while.
    Tinstruction Cell() {
        unsigned code = Next() % 20;
        if (code == ic_dat && Next() % 4 != 0)
            code = ic_spl;
        Tinstruction cell;
        cell.mCompressed = CompressInstruction(code, Next() % 29, Next() % 8, Next() % 8);
        cell.mValueA = Number();
        cell.mValueB = Number();
        return cell;
    }

    // A loop that keeps splitting off processes into random cells, which end in a jump
    // back to their start: the warrior lives until its loop is hit, and up to its limit
    // of processes run the random cells.
    std::vector<Tinstruction> Warrior() {
        using simulator_test::Cell;
        std::vector<Tinstruction> code = {
            Cell(ic_spl, im_b, ia_direct, 2, ia_direct, 0),
            Cell(ic_jmp, im_b, ia_direct, -1, ia_direct, 0, CoreSize)};
        const int cells = 1 + static_cast<int>(Next() % 13);
        for (int i = 0; i < cells; ++i)
            code.push_back(this->Cell());
        code.push_back(Cell(ic_jmp, im_b, ia_direct, -cells, ia_direct, 0, CoreSize));
        return code;
    }

private:
    std::uint16_t Number() {
        const std::uint32_t any = Next() % CoreSize;
        const std::uint32_t near = (Next() % 25 + CoreSize - 12) % CoreSize;
        return static_cast<std::uint16_t>(Next() % 4 == 0 ? any : near);
    }

    std::uint64_t mState = 0x9E3779B97F4A7C15ull;
};

enum TLoop { lp_unmetered, lp_unreported, lp_cycles_metered, lp_actions_metered };

struct TBattleEnd {
    std::vector<Tinstruction> mCore;
    std::vector<std::vector<std::uint16_t>> mQueues;
    std::vector<TPSpaceArray> mPSpaces;
    std::vector<std::int32_t> mScores;
    std::int64_t mCycles = 0;
    std::int64_t mInstructions = 0;
    // Left empty for a battle without reports.
    std::vector<int> mMarks;
    std::vector<double> mSamples;

    bool operator==(const TBattleEnd&) const = default;
};

void PrintTo(const TBattleEnd& ParaEnd, std::ostream* ParaStream) {
    *ParaStream << "a battle of " << ParaEnd.mCycles << " cycles and " << ParaEnd.mInstructions
                << " instructions, scores " << ParaEnd.mScores[0] << " and " << ParaEnd.mScores[1];
}

// One simulator per loop, reused from battle to battle.
class TLoopRig {
public:
    explicit TLoopRig(TLoop ParaLoop) : mRig(CoreSize), mLoop(ParaLoop) {
        mRig.mSettings.SetMaxWarriorSize(16);
        mRig.mSettings.SetMaxProcesses(32);
        mRig.mSettings.SetMaxCycles(300);
        mRig.mSettings.SetMaxRounds(1);
        mRig.mSettings.SetBattleType(sbt_duel);
        mRig.mSimulator->SetFirstRoundPositions({0, CoreSize / 2});
        if (ParaLoop == lp_unreported)
            mRig.mSimulator->SetReporting(false);
        if (ParaLoop == lp_cycles_metered)
            MeterWithoutWaiting(mRig.mSimulator->CycleThrottle());
        if (ParaLoop == lp_actions_metered)
            MeterWithoutWaiting(mRig.mSimulator->ActionThrottle());
    }

    TBattleEnd Play(const std::vector<Tinstruction>& ParaFirst,
                    const std::vector<Tinstruction>& ParaSecond) {
        mRig.mSimulator->Battle().Reset();
        for (const std::vector<Tinstruction>* code : {&ParaFirst, &ParaSecond}) {
            TSimulatorWarrior& warrior = mRig.AddWarrior({});
            warrior.Instruction() = *code;
        }
        mRig.Run();

        TBattleEnd end;
        const TSimulator& simulator = *mRig.mSimulator;
        const bool reported = mLoop != lp_unreported;
        end.mCycles = simulator.SeriesStatistics().mCycles;
        end.mInstructions = simulator.SeriesStatistics().mInstructions;
        for (std::int32_t cell = 0; cell < CoreSize; ++cell) {
            end.mCore.push_back(simulator.GetCoreInstruction(cell));
            if (reported)
                end.mMarks.push_back(mRig.mVisualizer.CellWarriorIndex(cell) * 8 +
                                     mRig.mVisualizer.CellOperationType(cell));
        }
        for (std::int32_t i = 0; i < 2; ++i) {
            const TSimulatorWarrior& warrior = *mRig.mSimulator->Battle().GetWarrior(i);
            TSimulatorProcessQueue queue = warrior.ProcessQueue();
            std::vector<std::uint16_t>& addresses = end.mQueues.emplace_back();
            std::uint16_t address = 0;
            while (queue.DeQueue(address))
                addresses.push_back(address);
            end.mPSpaces.push_back(warrior.PSpace());
            end.mScores.push_back(warrior.Score());
            if (reported)
                end.mSamples.insert(end.mSamples.end(), warrior.AudioSignal().begin(),
                                    warrior.AudioSignal().begin() + end.mCycles);
        }
        return end;
    }

private:
    TSimulatorRig mRig;
    TLoop mLoop;
};

// FNV-1a over every figure of a battle's end.
class TFingerprint {
public:
    void Add(std::uint64_t ParaValue) {
        for (int byte = 0; byte < 8; ++byte) {
            mHash ^= (ParaValue >> (8 * byte)) & 0xFFu;
            mHash *= 0x100000001B3ull;
        }
    }
    void Add(const TBattleEnd& ParaEnd) {
        for (const Tinstruction& cell : ParaEnd.mCore)
            Add(static_cast<std::uint64_t>(static_cast<std::uint16_t>(cell.mValueA)) |
                static_cast<std::uint64_t>(static_cast<std::uint16_t>(cell.mValueB)) << 16 |
                static_cast<std::uint64_t>(cell.mCompressed) << 32);
        for (const std::vector<std::uint16_t>& queue : ParaEnd.mQueues) {
            Add(queue.size());
            for (const std::uint16_t address : queue)
                Add(static_cast<std::uint64_t>(address));
        }
        for (const TPSpaceArray& pspace : ParaEnd.mPSpaces)
            for (const std::uint16_t value : pspace)
                Add(static_cast<std::uint64_t>(value));
        for (const std::int32_t score : ParaEnd.mScores)
            Add(static_cast<std::uint64_t>(score));
        Add(static_cast<std::uint64_t>(ParaEnd.mCycles));
        Add(static_cast<std::uint64_t>(ParaEnd.mInstructions));
        for (const int mark : ParaEnd.mMarks)
            Add(static_cast<std::uint64_t>(mark));
        for (const double sample : ParaEnd.mSamples)
            Add(std::bit_cast<std::uint64_t>(sample));
    }
    std::uint64_t Value() const { return mHash; }

private:
    std::uint64_t mHash = 0xCBF29CE484222325ull;
};

TEST(RandomBattlesTest, EveryLoopPlaysThemAlikeAndTheyEndAsRecorded) {
    TLoopRig unmeteredRig(lp_unmetered);
    TLoopRig unreportedRig(lp_unreported);
    TLoopRig cyclesRig(lp_cycles_metered);
    TLoopRig actionsRig(lp_actions_metered);
    TRandomCells random;
    TFingerprint fingerprint;
    std::int64_t instructions = 0;
    for (int battle = 0; battle < Battles; ++battle) {
        const std::vector<Tinstruction> first = random.Warrior();
        const std::vector<Tinstruction> second = random.Warrior();
        const TBattleEnd unmetered = unmeteredRig.Play(first, second);
        fingerprint.Add(unmetered);
        instructions += unmetered.mInstructions;
        EXPECT_EQ(cyclesRig.Play(first, second), unmetered) << "battle " << battle;
        EXPECT_EQ(actionsRig.Play(first, second), unmetered) << "battle " << battle;
        TBattleEnd unreported = unreportedRig.Play(first, second);
        unreported.mMarks = unmetered.mMarks;
        unreported.mSamples = unmetered.mSamples;
        EXPECT_EQ(unreported, unmetered) << "battle " << battle << " without reports";
    }
    // The battles must be long enough to mean something.
    EXPECT_GT(instructions, 50000);
    EXPECT_EQ(fingerprint.Value(), 0x3f411909601eb696u) << std::hex << fingerprint.Value();
}

} // namespace
