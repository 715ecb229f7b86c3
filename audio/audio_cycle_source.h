#pragma once

#include <cstdint>

// What the sound sees of a battle at one moment, read under the battle's lock.
struct TAudioBattleView {
    // The working warriors, 0 while no battle runs.
    std::int32_t mWarriors = 0;
    // Cycles of the round under way whose values are complete: cycles
    // 0..mCyclesReady-1 may be read, the one in progress may not.
    std::int32_t mCyclesReady = 0;
    // Differs between two rounds (and two battles), so that the sound knows
    // when cycle 0 starts again.
    std::uint64_t mRound = 0;
};

// What the sound needs of a running battle: the rate its cycles are metered
// at, whether it is held, its lock, and the warriors' per-cycle values. The
// simulator provides all of it (TSimulatorAudioSource); the offline renderer
// and the tests provide their own.
class TAudioCycleSource {
public:
    virtual ~TAudioCycleSource() = default;

    // Read before the lock, under their own locks only.
    // Cycles per second the battle is metered at; 0 or less while cycles are
    // stepped by hand.
    virtual double CyclesPerSecond() = 0;
    // True while the battle is paused or holds at a breakpoint.
    virtual bool Paused() = 0;

    // The battle's lock, held while the values of a buffer are read.
    virtual void Lock() = 0;
    virtual void UnLock() = 0;

    // Under the lock.
    virtual TAudioBattleView View() = 0;
    // The value warrior ParaWarrior (0..mWarriors-1) left for cycle ParaCycle
    // (0..mCyclesReady-1) of the round under way, -1 to 1; 0.0 when it
    // executed nothing that sounds (or nothing at all).
    virtual double CycleValue(std::int32_t ParaWarrior, std::int32_t ParaCycle) = 0;
};
