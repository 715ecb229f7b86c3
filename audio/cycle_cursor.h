#pragma once

#include "audio/audio_cycle_source.h"

#include <cstdint>

// Which cycle of the battle each sample presents. The worker finishes cycles
// at the metered rate, but never exactly on time; reading a cycle the moment
// it is finished makes every late cycle a gap. So the cursor stays a margin
// behind the worker: one cycle (a cycle's values are complete only at its
// end) plus MarginSeconds of slack for lateness and for the buffer being
// filled while the worker waits for the lock. Should the worker still be
// late, the cursor holds the cycle it presents (the voices keep sounding) and
// goes on once the next one is there; the slack it lost is kept from then on.
// Fallen far behind (the worker runs faster than the rate it is metered at,
// or a device started late), it skips ahead to the margin.
class TCycleCursor {
public:
    static constexpr double MarginSeconds = 0.04;
    // Lagging more than the margin plus this, the cursor skips ahead.
    static constexpr double CatchUpSeconds = 0.25;
    // Held at the worker's edge this long, the cursor counts as dry.
    static constexpr double DrySeconds = 0.5;

    // The margin in cycles at ParaCyclesPerSecond.
    static double MarginCycles(double ParaCyclesPerSecond) {
        return 1.0 + MarginSeconds * ParaCyclesPerSecond;
    }

    // Forgets the battle: the next view starts afresh, as after a start.
    void Reset();

    // Once per block of samples, with the battle as it stands and the rate
    // the cursor moves at.
    void BeginBlock(const TAudioBattleView& ParaView, double ParaCyclesPerSecond,
                    double ParaSampleRate);

    // Moves one sample on. True when the sample presents a cycle other than
    // the sample before (ParaCycle tells which); false while it presents the
    // same one, or none yet.
    bool NextSample(std::int32_t& ParaCycle);

    // A cycle has been presented since the battle appeared, and the cursor
    // has not been held at the edge for DrySeconds since.
    bool Sounding() const { return mEverPresented && mHeldSamples < mDrySamples; }
    // Where the cursor stands, in cycles of the round (for tests).
    double Position() const { return mPosition; }

private:
    bool mRoundKnown = false;
    std::uint64_t mRound = 0;
    bool mStarted = false;       // presenting cycles of this round
    bool mEverPresented = false; // since the battle appeared
    std::int32_t mPresented = -1;
    double mPosition = 0.0;
    double mStep = 0.0;
    double mMargin = 1.0;
    double mWaitSamples = 0.0; // slack to wait before the round's first cycle
    double mWaited = 0.0;
    double mHeldSamples = 0.0;
    double mDrySamples = 0.0;
    std::int32_t mReady = 0;
    std::int32_t mWarriors = 0;
};
