/*
 * Holds the battle parameters and keeps the derived ones in step: setting the core size also sets
 * the P-space size and the warrior count, and setting the warrior size sets the count. Copies are
 * deep, each with its own instruction set. The settings travel as a fixed little-endian record,
 * and IsValid gathers every fault it finds into one message instead of stopping at the first.
 */
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include "core/unit_TByteStream_version_001.h"

#include <utility>

TsimulatorSettings::TsimulatorSettings()
    : mInstructionSet(std::make_unique<TredcodeInstructionSet>()) {
    mInstructionSet->SetInstructionSetType(rist_standard_88);
    // mMaxWarriorCount starts at 0 and is derived here: 8000 div (2 * 100 - 1) = 8000 div 199 =
    // 40.
    RecomputeMaxWarriorCount();
}

TsimulatorSettings::TsimulatorSettings(const TsimulatorSettings& ParaOther)
    : mPSpaceEnabled(ParaOther.mPSpaceEnabled), mCoreSize(ParaOther.mCoreSize),
      mPSpaceSize(ParaOther.mPSpaceSize), mMaxWarriorSize(ParaOther.mMaxWarriorSize),
      mMaxWarriorCount(ParaOther.mMaxWarriorCount), mMaxProcesses(ParaOther.mMaxProcesses),
      mMaxCycles(ParaOther.mMaxCycles), mMaxRounds(ParaOther.mMaxRounds),
      mMinDistance(ParaOther.mMinDistance), mBattleType(ParaOther.mBattleType),
      mScoringType(ParaOther.mScoringType),
      mInstructionSet(std::make_unique<TredcodeInstructionSet>(*ParaOther.mInstructionSet)) {}

TsimulatorSettings& TsimulatorSettings::operator=(const TsimulatorSettings& ParaOther) {
    if (this != &ParaOther) {
        // The copy is built before anything changes, so a failed allocation leaves this object as
        // it was; the old instruction set is freed when the copy goes out of scope.
        TsimulatorSettings copy(ParaOther);
        std::swap(mPSpaceEnabled, copy.mPSpaceEnabled);
        std::swap(mCoreSize, copy.mCoreSize);
        std::swap(mPSpaceSize, copy.mPSpaceSize);
        std::swap(mMaxWarriorSize, copy.mMaxWarriorSize);
        std::swap(mMaxWarriorCount, copy.mMaxWarriorCount);
        std::swap(mMaxProcesses, copy.mMaxProcesses);
        std::swap(mMaxCycles, copy.mMaxCycles);
        std::swap(mMaxRounds, copy.mMaxRounds);
        std::swap(mMinDistance, copy.mMinDistance);
        std::swap(mBattleType, copy.mBattleType);
        std::swap(mScoringType, copy.mScoringType);
        std::swap(mInstructionSet, copy.mInstructionSet);
    }
    return *this;
}

TsimulatorSettings::~TsimulatorSettings() = default;

void TsimulatorSettings::SetCoreSize(std::int32_t ParaValue) {
    mCoreSize = ParaValue;
    // Integer division: a core of 8000 gives 500, but a core below 16 gives 0, which IsValid
    // rejects.
    mPSpaceSize = ParaValue / 16;
    RecomputeMaxWarriorCount();
}

void TsimulatorSettings::SetMaxWarriorSize(std::int32_t ParaValue) {
    mMaxWarriorSize = ParaValue;
    RecomputeMaxWarriorCount();
}

void TsimulatorSettings::SetInstructionSet(std::unique_ptr<TredcodeInstructionSet> ParaValue) {
    if (ParaValue)
        mInstructionSet = std::move(ParaValue);
}

std::int32_t TsimulatorSettings::WarriorCapacity(std::int32_t ParaCoreSize,
                                                 std::int32_t ParaMaxWarriorSize) {
    if (ParaMaxWarriorSize <= 0)
        return 0;
    // In 64 bits: twice a large warrior size does not fit 32.
    const std::int64_t block = 2 * static_cast<std::int64_t>(ParaMaxWarriorSize) - 1;
    // The divisor is at least 1, so the quotient is no larger in magnitude than the core size and
    // fits 32 bits.
    return static_cast<std::int32_t>(ParaCoreSize / block);
}

void TsimulatorSettings::RecomputeMaxWarriorCount() {
    if (mMaxWarriorSize > 0)
        mMaxWarriorCount = WarriorCapacity(mCoreSize, mMaxWarriorSize);
}

bool TsimulatorSettings::SaveToStream(TByteStream& ParaStream) const {
    // The && chain stops at the first failed write; the field order must match LoadFromStream
    // exactly.
    return WriteLittleEndian<std::uint8_t>(ParaStream, mPSpaceEnabled ? 1 : 0) &&
           WriteLittleEndian(ParaStream, mCoreSize) && WriteLittleEndian(ParaStream, mPSpaceSize) &&
           WriteLittleEndian(ParaStream, mMaxWarriorSize) &&
           WriteLittleEndian(ParaStream, mMaxWarriorCount) &&
           WriteLittleEndian(ParaStream, mMaxProcesses) &&
           WriteLittleEndian(ParaStream, mMaxCycles) && WriteLittleEndian(ParaStream, mMaxRounds) &&
           WriteLittleEndian(ParaStream, mMinDistance) &&
           WriteLittleEndian<std::uint8_t>(ParaStream, mBattleType) &&
           WriteLittleEndian<std::uint8_t>(ParaStream, mScoringType);
}

bool TsimulatorSettings::LoadFromStream(TByteStream& ParaStream) {
    std::uint8_t pSpaceEnabled = 0;
    if (!ReadLittleEndian(ParaStream, pSpaceEnabled))
        return false;
    // Any nonzero byte reads as true.
    mPSpaceEnabled = pSpaceEnabled != 0;
    // Fields are read straight into the members, so when a later field is short, the earlier ones
    // already hold the loaded values.
    if (!(ReadLittleEndian(ParaStream, mCoreSize) && ReadLittleEndian(ParaStream, mPSpaceSize) &&
          ReadLittleEndian(ParaStream, mMaxWarriorSize) &&
          ReadLittleEndian(ParaStream, mMaxWarriorCount) &&
          ReadLittleEndian(ParaStream, mMaxProcesses) && ReadLittleEndian(ParaStream, mMaxCycles) &&
          ReadLittleEndian(ParaStream, mMaxRounds) && ReadLittleEndian(ParaStream, mMinDistance)))
        return false;
    std::uint8_t battleType = 0;
    if (!ReadLittleEndian(ParaStream, battleType))
        return false;
    // Any byte is accepted here; IsValid reports values outside the enum.
    mBattleType = static_cast<TSimulatorBattleType>(battleType);
    std::uint8_t scoringType = 0;
    if (!ReadLittleEndian(ParaStream, scoringType))
        return false;
    mScoringType = static_cast<TSimulatorScoringType>(scoringType);
    return true;
}

bool TsimulatorSettings::IsValid(std::string* ParaMessage) const {
    std::string faults;
    auto fault = [&faults](const std::string& ParaText) {
        // Joins faults with newlines, none before the first.
        if (!faults.empty())
            faults += '\n';
        faults += ParaText;
    };

    const bool duel = mBattleType == sbt_duel;
    const std::int32_t leastWarriors = duel ? 2 : 1;
    if (mCoreSize < 1 || mCoreSize > MaximumCoreSize)
        fault("CoreSize " + std::to_string(mCoreSize) + " is outside 1.." +
              std::to_string(MaximumCoreSize) + ".");
    if (mPSpaceSize < 1)
        fault("PSpaceSize " + std::to_string(mPSpaceSize) + " is below 1.");
    if (mMaxWarriorSize < 1)
        fault("MaxWarriorSize " + std::to_string(mMaxWarriorSize) + " is below 1.");
    else if (WarriorCapacity(mCoreSize, mMaxWarriorSize) < leastWarriors)
        fault("MaxWarriorSize " + std::to_string(mMaxWarriorSize) + " leaves room for fewer than " +
              std::to_string(leastWarriors) + (duel ? " warriors" : " warrior") + " in a core of " +
              std::to_string(mCoreSize) + " cells.");
    // Checked on its own, since a loaded record's count need not match WarriorCapacity.
    if (mMaxWarriorCount < leastWarriors)
        fault("MaxWarriorCount " + std::to_string(mMaxWarriorCount) + " is below " +
              std::to_string(leastWarriors) + (duel ? " (duels need two warriors)." : "."));
    if (mMaxProcesses < 1)
        fault("MaxProcesses " + std::to_string(mMaxProcesses) + " is below 1.");
    if (mMaxCycles < 0)
        fault("MaxCycles " + std::to_string(mMaxCycles) + " is negative.");
    if (mMaxRounds < 0)
        fault("MaxRounds " + std::to_string(mMaxRounds) + " is negative.");
    if (mBattleType != sbt_duel && mBattleType != sbt_multi)
        fault("BattleType " + std::to_string(static_cast<int>(mBattleType)) + " is unknown.");
    if (mScoringType != sst_wins_only && mScoringType != sst_wins_plus_ties &&
        mScoringType != sst_survivors)
        fault("ScoringType " + std::to_string(static_cast<int>(mScoringType)) + " is unknown.");

    // Written even when there are no faults, which leaves the caller's string empty.
    if (ParaMessage != nullptr)
        *ParaMessage = faults;
    return faults.empty();
}
