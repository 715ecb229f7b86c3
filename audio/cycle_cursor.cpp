#include "audio/cycle_cursor.h"

#include <algorithm>
#include <cmath>

void TCycleCursor::Reset() {
    *this = TCycleCursor();
}

void TCycleCursor::BeginBlock(const TAudioBattleView& ParaView, double ParaCyclesPerSecond,
                              double ParaSampleRate) {
    mWarriors = ParaView.mWarriors;
    mReady = ParaView.mCyclesReady;
    mStep = ParaCyclesPerSecond > 0.0 && ParaSampleRate > 0.0 ? ParaCyclesPerSecond / ParaSampleRate
                                                              : 0.0;
    mMargin = MarginCycles(std::max(0.0, ParaCyclesPerSecond));
    mWaitSamples = MarginSeconds * ParaSampleRate;
    mDrySamples = DrySeconds * ParaSampleRate;
    if (mWarriors <= 0) {
        // No battle: whatever comes next is a new one.
        mRoundKnown = false;
        mStarted = false;
        mEverPresented = false;
        mPresented = -1;
        return;
    }
    if (!mRoundKnown || ParaView.mRound != mRound) {
        mRoundKnown = true;
        mRound = ParaView.mRound;
        mStarted = false;
        mPresented = -1;
        mPosition = 0.0;
        mWaited = 0.0;
    }
    if (mStarted && mReady - mPosition > mMargin + CatchUpSeconds * ParaCyclesPerSecond) {
        mPosition = mReady - mMargin;
    }
}

bool TCycleCursor::NextSample(std::int32_t& ParaCycle) {
    if (mWarriors <= 0 || mStep <= 0.0) {
        return false;
    }
    if (!mStarted) {
        // The round's first cycle is played once the slack has passed since
        // it was finished, so that it gets the same margin as the ones after.
        // Waiting here between two rounds counts as being held.
        mHeldSamples += 1.0;
        if (mReady < 1) {
            return false;
        }
        mWaited += 1.0;
        if (mWaited < mWaitSamples) {
            return false;
        }
        mStarted = true;
        mPosition = std::max(0.0, mReady - mMargin);
    } else if (mPosition + mStep < mReady) {
        mPosition += mStep;
        mHeldSamples = 0.0;
    } else {
        mHeldSamples += 1.0;
    }
    const auto cycle = static_cast<std::int32_t>(std::floor(mPosition));
    if (cycle == mPresented) {
        return false;
    }
    mPresented = cycle;
    mEverPresented = true;
    mHeldSamples = 0.0;
    ParaCycle = cycle;
    return true;
}
