#pragma once

// The parameters of a battle: core and P-space size, limits on warrior size, warrior
// count, processes, cycles and rounds, and how battles are formed and scored. One
// object is owned by the main window; the simulator and the roster read it by
// reference. It saves and loads itself as a fixed 35-byte record.
//
// The setters and the stream take any value, as the record and its callers expect;
// IsValid tells whether the values are safe to run a battle with, and the simulator
// refuses to start one with settings that fail it.

#include "core/unit_TredcodeInstructionSet_version_001.h"

#include <cstdint>
#include <memory>
#include <string>

class TByteStream;

enum TSimulatorBattleType : std::uint8_t {
    sbt_duel = 0,  // every pair of warriors fights its own battle
    sbt_multi = 1, // all warriors fight one battle
};

enum TSimulatorScoringType : std::uint8_t {
    sst_wins_only = 0,
    sst_wins_plus_ties = 1,
    sst_survivors = 2,
};

class TsimulatorSettings {
public:
    // Largest core whose numbers, 0..CoreSize-1, fit a cell's unsigned 16-bit fields.
    static constexpr std::int32_t MaximumCoreSize = 65535;
    // Length of the stream record in bytes.
    static constexpr std::size_t StreamSize = 35;

    // The standard settings: core 8000, P-space 500, warriors of at most 100 cells
    // (so 40 of them), 8000 processes, 80000 cycles, 100 rounds, duels scored with
    // wins plus ties, and the '88 instruction set.
    TsimulatorSettings();
    TsimulatorSettings(const TsimulatorSettings& ParaOther);
    TsimulatorSettings& operator=(const TsimulatorSettings& ParaOther);
    virtual ~TsimulatorSettings();

    bool PSpaceEnabled() const { return mPSpaceEnabled; }
    void SetPSpaceEnabled(bool ParaValue) { mPSpaceEnabled = ParaValue; }

    std::int32_t CoreSize() const { return mCoreSize; }
    // Also sets PSpaceSize to ParaValue div 16 and recomputes MaxWarriorCount, so a
    // different P-space size is to be set after the core size.
    void SetCoreSize(std::int32_t ParaValue);

    std::int32_t PSpaceSize() const { return mPSpaceSize; }
    void SetPSpaceSize(std::int32_t ParaValue) { mPSpaceSize = ParaValue; }

    std::int32_t MaxWarriorSize() const { return mMaxWarriorSize; }
    // Also recomputes MaxWarriorCount.
    void SetMaxWarriorSize(std::int32_t ParaValue);

    // CoreSize div (2 * MaxWarriorSize - 1), kept as it was while MaxWarriorSize is 0
    // or less; a loaded record's value stands until CoreSize or MaxWarriorSize is set.
    std::int32_t MaxWarriorCount() const { return mMaxWarriorCount; }

    std::int32_t MaxProcesses() const { return mMaxProcesses; }
    void SetMaxProcesses(std::int32_t ParaValue) { mMaxProcesses = ParaValue; }

    std::int32_t MaxCycles() const { return mMaxCycles; }
    void SetMaxCycles(std::int32_t ParaValue) { mMaxCycles = ParaValue; }

    std::int32_t MaxRounds() const { return mMaxRounds; }
    void SetMaxRounds(std::int32_t ParaValue) { mMaxRounds = ParaValue; }

    // Carried and streamed only: placement keeps warriors MaxWarriorSize apart.
    std::int32_t MinDistance() const { return mMinDistance; }
    void SetMinDistance(std::int32_t ParaValue) { mMinDistance = ParaValue; }

    TSimulatorBattleType BattleType() const { return mBattleType; }
    void SetBattleType(TSimulatorBattleType ParaValue) { mBattleType = ParaValue; }

    TSimulatorScoringType ScoringType() const { return mScoringType; }
    void SetScoringType(TSimulatorScoringType ParaValue) { mScoringType = ParaValue; }

    TredcodeInstructionSet& InstructionSet() { return *mInstructionSet; }
    const TredcodeInstructionSet& InstructionSet() const { return *mInstructionSet; }
    // Replaces the owned instruction set; a null pointer is ignored.
    void SetInstructionSet(std::unique_ptr<TredcodeInstructionSet> ParaValue);

    // The 35-byte record, little-endian, fields in this order: PSpaceEnabled (1),
    // CoreSize, PSpaceSize, MaxWarriorSize, MaxWarriorCount, MaxProcesses, MaxCycles,
    // MaxRounds, MinDistance (4 each), BattleType (1), ScoringType (1). The instruction
    // set is not part of it. Both stop at the first short field and return false;
    // Load takes every value as it stands (no setter runs, nothing is range-checked)
    // and a short field keeps its old value.
    virtual bool SaveToStream(TByteStream& ParaStream) const;
    virtual bool LoadFromStream(TByteStream& ParaStream);

    // Whether a battle can run with these values: CoreSize 1..65535, PSpaceSize at
    // least 1, MaxWarriorSize at least 1 and small enough that at least one warrior
    // (two for duels) fits, MaxWarriorCount at least 1 (2 for duels), MaxProcesses at
    // least 1, MaxCycles and MaxRounds not negative, battle and scoring types known.
    // When not, ParaMessage (if given) receives every fault found, one per line.
    bool IsValid(std::string* ParaMessage = nullptr) const;

    // The warrior count that CoreSize and MaxWarriorSize allow: CoreSize div
    // (2 * MaxWarriorSize - 1); 0 when MaxWarriorSize is 0 or less. Placement uses the
    // same formula for its capacity.
    static std::int32_t WarriorCapacity(std::int32_t ParaCoreSize, std::int32_t ParaMaxWarriorSize);

private:
    void RecomputeMaxWarriorCount();

    bool mPSpaceEnabled = true;
    std::int32_t mCoreSize = 8000;
    std::int32_t mPSpaceSize = 500;
    std::int32_t mMaxWarriorSize = 100;
    std::int32_t mMaxWarriorCount = 0;
    std::int32_t mMaxProcesses = 8000;
    std::int32_t mMaxCycles = 80000;
    std::int32_t mMaxRounds = 100;
    std::int32_t mMinDistance = 100;
    TSimulatorBattleType mBattleType = sbt_duel;
    TSimulatorScoringType mScoringType = sst_wins_plus_ties;
    std::unique_ptr<TredcodeInstructionSet> mInstructionSet;
};
