#pragma once

// Keeps every battle near one loudness, and nothing near full scale.
//
// A slow automatic gain: the mean power of both channels, measured over about
// MeasureSeconds, is brought towards TargetLevel by a gain that moves with a
// time constant of GainSeconds, within MaxCut and MaxBoost, so that the
// level follows the battle without pumping with every note. While the sound
// of the last few milliseconds is below GateLevel, or far below the measure
// (a pause, a rest, the end: the measure is still falling), the gain holds,
// lest silence be amplified into a burst when the sound returns. After the gain a soft ceiling
// bends anything above Knee smoothly towards Ceiling, which it never reaches: nothing clips, and no
// sample reaches full scale. Both channels get the same gain, so the stereo picture stays as
// placed.
class TLevelControl {
public:
    static constexpr double TargetLevel = 0.1; // RMS per channel, -20 dBFS
    static constexpr double MeasureSeconds = 0.4;
    static constexpr double PresenceSeconds = 0.02;
    static constexpr double GainSeconds = 1.0;
    static constexpr double MaxBoost = 4.0; // +12 dB
    static constexpr double MaxCut = 0.25;  // -12 dB
    static constexpr double GateLevel = 0.003;
    static constexpr double Knee = 0.5;
    static constexpr double Ceiling = 0.9;

    void Reset(double ParaSampleRate);
    void Process(double& ParaLeft, double& ParaRight);
    double Gain() const { return mGain; }

    // The soft ceiling alone: unchanged up to Knee, then bending towards Ceiling.
    static double SoftCeiling(double ParaSample);

private:
    double mMeasure = 0.0;
    double mPresence = 0.0;
    double mGainRate = 0.0;
    double mPower = 0.0;
    double mRecentPower = 0.0;
    double mLogGain = 0.0;
    double mGain = 1.0;
};
