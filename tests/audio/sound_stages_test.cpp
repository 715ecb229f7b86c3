// The small stages of the sound chain after the voices: stereo placement, DC
// blocker, level control and the ramp.
#include "audio/dc_blocker.h"
#include "audio/level_control.h"
#include "audio/sound_ramp.h"
#include "audio/stereo_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double SampleRate = 44100.0;

TEST(StereoPlacement, SpreadsTheWarriorsOverTheWidth) {
    struct TCase {
        std::size_t mCount;
        double mWidth;
        std::vector<double> mPositions;
    };
    const TCase cases[] = {{1, 1.0, {0.0}},
                           {2, 1.0, {-1.0, 1.0}},
                           {2, 0.5, {-0.5, 0.5}},
                           {2, 0.0, {0.0, 0.0}},
                           {4, 1.0, {-1.0, -1.0 / 3.0, 1.0 / 3.0, 1.0}},
                           {3, 2.0, {-1.0, 0.0, 1.0}},  // held to full width
                           {3, -1.0, {0.0, 0.0, 0.0}}}; // held to mono
    for (const TCase& placement : cases) {
        for (std::size_t slot = 0; slot < placement.mCount; ++slot) {
            EXPECT_NEAR(TStereoPlacement::Position(slot, placement.mCount, placement.mWidth),
                        placement.mPositions[slot], 1e-12)
                << slot << " of " << placement.mCount << " at width " << placement.mWidth;
        }
    }
}

// Equal power: a voice is as loud wherever it stands; at the far left the
// right side is silent.
TEST(StereoPlacement, KeepsThePowerWhereverAVoiceStands) {
    for (double position = -1.0; position <= 1.0; position += 0.125) {
        const TStereoGains gains = TStereoPlacement::Gains(position);
        EXPECT_NEAR(gains.mLeft * gains.mLeft + gains.mRight * gains.mRight, 1.0, 1e-12)
            << position;
        EXPECT_GE(gains.mLeft, 0.0);
        EXPECT_GE(gains.mRight, 0.0);
    }
    EXPECT_NEAR(TStereoPlacement::Gains(-1.0).mRight, 0.0, 1e-12);
    EXPECT_NEAR(TStereoPlacement::Gains(1.0).mLeft, 0.0, 1e-12);
    EXPECT_NEAR(TStereoPlacement::Gains(0.0).mLeft, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(TStereoPlacement::Gains(0.0).mRight, std::sqrt(0.5), 1e-12);
}

double Sine(double ParaHz, std::size_t ParaSample) {
    return std::sin(2.0 * std::numbers::pi * ParaHz * static_cast<double>(ParaSample) / SampleRate);
}

// The offset goes; what is heard stays.
TEST(DcBlocker, TakesOutTheOffsetAndLeavesTheTones) {
    TDcBlocker blocker;
    blocker.Reset(SampleRate);
    double tail = 0.0;
    for (std::size_t sample = 0; sample < static_cast<std::size_t>(SampleRate); ++sample) {
        const double output = blocker.Process(-0.78);
        if (sample >= static_cast<std::size_t>(SampleRate / 2)) {
            tail = std::max(tail, std::fabs(output));
        }
    }
    EXPECT_LT(tail, 1e-3);

    for (const double hz : {50.0, 440.0, 5000.0}) {
        blocker.Reset(SampleRate);
        double peak = 0.0;
        for (std::size_t sample = 0; sample < static_cast<std::size_t>(SampleRate); ++sample) {
            const double output = blocker.Process(0.5 + 0.5 * Sine(hz, sample));
            if (sample >= static_cast<std::size_t>(SampleRate / 2)) {
                peak = std::max(peak, std::fabs(output));
            }
        }
        EXPECT_NEAR(peak, 0.5, 0.5 * (hz < 100.0 ? 0.1 : 0.01)) << hz << " Hz";
    }
}

// Runs a 440 Hz tone of ParaAmplitude through ParaLevel for ParaSeconds; the
// RMS of the last second.
double LevelledRms(TLevelControl& ParaLevel, double ParaAmplitude, double ParaSeconds,
                   double* ParaPeak = nullptr) {
    double sum = 0.0;
    std::size_t counted = 0;
    const auto samples = static_cast<std::size_t>(ParaSeconds * SampleRate);
    for (std::size_t sample = 0; sample < samples; ++sample) {
        double left = ParaAmplitude * Sine(440.0, sample);
        double right = left;
        ParaLevel.Process(left, right);
        if (ParaPeak != nullptr) {
            *ParaPeak = std::max(*ParaPeak, std::fabs(left));
        }
        if (sample + static_cast<std::size_t>(SampleRate) >= samples) {
            sum += left * left;
            ++counted;
        }
    }
    return std::sqrt(sum / static_cast<double>(counted));
}

// Quiet and loud battles end near the target, within the gain's range.
TEST(LevelControl, BringsTheLevelTowardsTheTargetWithinItsRange) {
    struct TCase {
        double mAmplitude; // of the tone in
        double mExpectedRms;
    };
    const double target = TLevelControl::TargetLevel;
    const double sineRms = std::sqrt(0.5);
    const TCase cases[] = {{target / sineRms, target},
                           {0.5 * target / sineRms, target},
                           {3.0 * target / sineRms, target},
                           // 20 dB too quiet: raised by the most there is.
                           {0.1 * target / sineRms, 0.1 * target * TLevelControl::MaxBoost}};
    for (const TCase& level : cases) {
        TLevelControl control;
        control.Reset(SampleRate);
        EXPECT_NEAR(LevelledRms(control, level.mAmplitude, 8.0), level.mExpectedRms,
                    0.05 * level.mExpectedRms)
            << level.mAmplitude;
    }
}

// Nothing reaches the ceiling, however loud, and silence does not raise the
// gain (lest the sound come back as a burst).
TEST(LevelControl, NeverReachesTheCeilingAndHoldsItsGainInSilence) {
    TLevelControl control;
    control.Reset(SampleRate);
    double peak = 0.0;
    LevelledRms(control, 20.0, 0.5, &peak);
    EXPECT_LE(peak, TLevelControl::Ceiling);
    EXPECT_GT(peak, TLevelControl::Knee);

    control.Reset(SampleRate);
    LevelledRms(control, 0.3, 3.0);
    const double gain = control.Gain();
    LevelledRms(control, 0.0, 3.0);
    EXPECT_NEAR(std::log10(control.Gain() / gain) * 20.0, 0.0, 0.1) << "dB";
}

TEST(LevelControl, TheSoftCeilingBendsWithoutAKink) {
    EXPECT_DOUBLE_EQ(TLevelControl::SoftCeiling(0.3), 0.3);
    EXPECT_DOUBLE_EQ(TLevelControl::SoftCeiling(-TLevelControl::Knee), -TLevelControl::Knee);
    double previous = 0.0;
    for (double input = 0.0; input < 5.0; input += 0.001) {
        const double output = TLevelControl::SoftCeiling(input);
        EXPECT_GE(output, previous);
        EXPECT_LE(output - previous, 0.001 + 1e-12) << input; // slope at most 1
        EXPECT_LE(output, TLevelControl::Ceiling);
        EXPECT_DOUBLE_EQ(TLevelControl::SoftCeiling(-input), -output);
        previous = output;
    }
}

// Opening and closing take RampSeconds in small steps; turned round halfway,
// the ramp goes back from where it is.
TEST(SoundRamp, FadesInAndOutWithoutAJump) {
    TSoundRamp ramp;
    ramp.Reset(SampleRate);
    EXPECT_TRUE(ramp.Silent());
    const auto length = static_cast<std::size_t>(std::round(TSoundRamp::RampSeconds * SampleRate));
    const double largestStep = std::numbers::pi / (2.0 * static_cast<double>(length)) + 1e-12;
    ramp.SetOn(true);
    double previous = 0.0;
    for (std::size_t sample = 1; sample <= length; ++sample) {
        const double gain = ramp.Next();
        EXPECT_LE(std::fabs(gain - previous), largestStep);
        EXPECT_EQ(gain == 1.0, sample == length) << sample;
        previous = gain;
        if (sample == length / 2) {
            ramp.SetOn(false);
            break;
        }
    }
    EXPECT_FALSE(ramp.Silent());
    while (!ramp.Silent()) {
        const double gain = ramp.Next();
        EXPECT_LE(std::fabs(gain - previous), largestStep);
        previous = gain;
    }
    EXPECT_EQ(previous, 0.0);
}

} // namespace
