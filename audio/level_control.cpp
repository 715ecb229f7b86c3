/*
 * Runs the slow automatic gain and the soft ceiling on one stereo frame per Process call, after
 * Reset has set the three smoothing rates for the sample rate.
 */
#include "audio/level_control.h"

#include <algorithm>
#include <cmath>

void TLevelControl::Reset(double ParaSampleRate) {
    // Each rate is a one-pole coefficient for a time constant in samples: at 44100 Hz
    // MeasureSeconds gives 17640 samples, so 1 - exp(-1/17640), about 0.0000567.
    mMeasure = 1.0 - std::exp(-1.0 / (MeasureSeconds * ParaSampleRate));
    mPresence = 1.0 - std::exp(-1.0 / (PresenceSeconds * ParaSampleRate));
    mGainRate = 1.0 - std::exp(-1.0 / (GainSeconds * ParaSampleRate));
    mPower = 0.0;
    mRecentPower = 0.0;
    mLogGain = 0.0;
    mGain = 1.0;
}

void TLevelControl::Process(double& ParaLeft, double& ParaRight) {
    const double power = 0.5 * (ParaLeft * ParaLeft + ParaRight * ParaRight);
    mPower += (power - mPower) * mMeasure;
    mRecentPower += (power - mRecentPower) * mPresence;
    // The gain moves only while the recent power is above the gate and at least a quarter of the
    // long measure; otherwise it holds.
    if (mRecentPower > GateLevel * GateLevel && mRecentPower > 0.25 * mPower) {
        const double wanted = std::clamp(TargetLevel / std::sqrt(mPower), MaxCut, MaxBoost);
        mLogGain += (std::log(wanted) - mLogGain) * mGainRate;
        mGain = std::exp(mLogGain);
    }
    ParaLeft = SoftCeiling(ParaLeft * mGain);
    ParaRight = SoftCeiling(ParaRight * mGain);
}

double TLevelControl::SoftCeiling(double ParaSample) {
    const double magnitude = std::fabs(ParaSample);
    if (magnitude <= Knee) {
        return ParaSample;
    }
    // tanh has slope 1 at 0: the bend starts without a kink.
    const double room = Ceiling - Knee;
    const double bent = Knee + room * std::tanh((magnitude - Knee) / room);
    return ParaSample < 0.0 ? -bent : bent;
}
