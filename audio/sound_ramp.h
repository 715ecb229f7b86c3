#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

// Every start and end of sound (a start or stop, a pause or continue, audio
// switched on or off, a device restarted, a battle's end) fades over
// RampSeconds instead of switching: a switched signal jumps, and a jump is
// heard as a click. The fade follows half a cosine, which starts and ends
// without a kink, and turns round wherever it is when asked to.
class TSoundRamp {
public:
    static constexpr double RampSeconds = 0.03;

    void Reset(double ParaSampleRate) {
        mLength = std::max(1.0, std::round(RampSeconds * ParaSampleRate));
        mPosition = 0.0;
        mOn = false;
    }
    void SetOn(bool ParaOn) { mOn = ParaOn; }
    bool On() const { return mOn; }
    // Faded out and staying so.
    bool Silent() const { return !mOn && mPosition <= 0.0; }

    // The gain of the next sample, 0 to 1.
    double Next() {
        mPosition = mOn ? std::min(mLength, mPosition + 1.0) : std::max(0.0, mPosition - 1.0);
        return 0.5 - 0.5 * std::cos(std::numbers::pi * mPosition / mLength);
    }

private:
    double mLength = 1.0;
    double mPosition = 0.0;
    bool mOn = false;
};
