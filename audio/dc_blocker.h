#pragma once

#include <cmath>
#include <numbers>

// A first-order high-pass that takes out any constant offset (and whatever
// lies far below hearing) while leaving the audible band alone: an offset
// only costs headroom and clicks whenever the sound starts or stops.
class TDcBlocker {
public:
    static constexpr double CornerHz = 20.0;

    void Reset(double ParaSampleRate) {
        mPole = std::exp(-2.0 * std::numbers::pi * CornerHz / ParaSampleRate);
        mInput = 0.0;
        mOutput = 0.0;
    }

    double Process(double ParaSample) {
        mOutput = ParaSample - mInput + mPole * mOutput;
        mInput = ParaSample;
        return mOutput;
    }

private:
    double mPole = 0.0;
    double mInput = 0.0;
    double mOutput = 0.0;
};
