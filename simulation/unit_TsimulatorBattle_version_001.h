#pragma once

// The battle roster: the warriors the next battle uses. It owns every warrior it has
// created and keeps them after a Reset for reuse, so refilling it for the next battle
// allocates nothing once it has grown to the size needed.
//
// Slots 0..WarriorCount-1 are the roster; later slots hold warriors kept for reuse.
// No lock of its own: it is changed only while the simulator's worker is idle between
// battle series.

#include "simulation/unit_TSimulatorWarrior_version_001.h"

#include <cstdint>
#include <memory>
#include <vector>

class TsimulatorSettings;

class TSimulatorBattle {
public:
    TSimulatorBattle() = default;
    TSimulatorBattle(const TSimulatorBattle&) = delete;
    TSimulatorBattle& operator=(const TSimulatorBattle&) = delete;
    ~TSimulatorBattle() = default;

    std::int32_t WarriorCount() const { return mWarriorCount; }

    // The warrior in roster slot ParaIndex; nullptr outside 0..WarriorCount-1.
    TSimulatorWarrior* GetWarrior(std::int32_t ParaIndex) const;
    // Puts ParaWarrior into roster slot ParaIndex and hands the one it replaces back to
    // the caller. Outside 0..WarriorCount-1, or with a null warrior, nothing changes
    // and ParaWarrior comes back.
    std::unique_ptr<TSimulatorWarrior> SetWarrior(std::int32_t ParaIndex,
                                                  std::unique_ptr<TSimulatorWarrior> ParaWarrior);

    // Empties the roster; the warriors stay in the pool unchanged, for reuse.
    void Reset();

    // Appends a warrior and returns it: the next kept warrior as it stands (no size is
    // refreshed, nothing cleared but its PIN), or a new one sized from ParaSettings
    // (process-queue capacity MaxProcesses, P-space PSpaceSize) and without an audio
    // signal, which the simulator sizes for a battle it reports.
    TSimulatorWarrior* AddWarrior(const TsimulatorSettings& ParaSettings);

    // Removes and frees the warrior at ParaIndex, moving later ones down one slot, and
    // frees the kept warriors beyond the roster. Outside 0..WarriorCount-1 nothing
    // happens.
    void DeleteWarrior(std::int32_t ParaIndex);

    // Clears the scores of the roster's warriors.
    void ClearScores();

    // Slots in the pool, the roster's and the kept ones.
    std::int32_t PoolSize() const { return static_cast<std::int32_t>(mWarrior.size()); }

private:
    bool InRoster(std::int32_t ParaIndex) const {
        return ParaIndex >= 0 && ParaIndex < mWarriorCount;
    }

    std::vector<std::unique_ptr<TSimulatorWarrior>> mWarrior;
    std::int32_t mWarriorCount = 0;
};
