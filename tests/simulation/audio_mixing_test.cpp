/*
 * Tests how TSimulator::MixAudioSample turns the warriors' per-cycle audio values into one output
 * sample and moves a fractional cycle cursor. The fixture gives two warriors 20 cycles of known
 * values. The tests check averaging within one cycle, weighting across cycles, silence once the
 * cursor reaches the worker's cycle, a call with no warriors, and rates that are not positive.
 */
#include "simulation/unit_Tsimulator_version_001.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Two warriors with known per-cycle audio values: A's value for cycle c is
// c / 100, B's is -c / 1000, except cycle 5 (0.4 and -0.2).
class AudioMixingTest : public testing::Test {
protected:
    AudioMixingTest() {
        // Both signals hold 20 values, so cycles 0 to 19 can be read.
        for (auto* warrior : {&mA, &mB}) {
            warrior->SetAudioSignalSize(20);
            mWarriors.push_back(warrior);
        }
        for (int c = 0; c < 20; ++c) {
            mA.AudioSignal()[static_cast<std::size_t>(c)] = c / 100.0;
            mB.AudioSignal()[static_cast<std::size_t>(c)] = -c / 1000.0;
        }
        // Cycle 5 breaks the ramp so that reading it is easy to tell apart from reading a
        // neighbouring cycle.
        mA.AudioSignal()[5] = 0.4;
        mB.AudioSignal()[5] = -0.2;
    }

    double A(int ParaCycle) { return mA.AudioSignal()[static_cast<std::size_t>(ParaCycle)]; }
    double B(int ParaCycle) { return mB.AudioSignal()[static_cast<std::size_t>(ParaCycle)]; }

    TSimulatorWarrior mA;
    TSimulatorWarrior mB;
    TsimulatorWarriorArray mWarriors;
};

TEST_F(AudioMixingTest, SeveralSamplesPerCycleAverageTheCycleUnderTheCursor) {
    // At four samples per cycle, cursor 5.25 lies in cycle 5: (0.4 + -0.2) / 2 = 0.1, and the
    // cursor moves a quarter cycle to 5.5.
    double cursor = 5.25;
    EXPECT_DOUBLE_EQ(TSimulator::MixAudioSample(mWarriors, 2, 9, cursor, 4.0), 0.1);
    EXPECT_DOUBLE_EQ(cursor, 5.5);
}

TEST_F(AudioMixingTest, LessThanOneSamplePerCycleWeighsEarlierCyclesLess) {
    double cursor = 0.0;
    const double expected = ((A(0) + B(0)) / 2 + A(2) + B(2)) / 2;
    EXPECT_DOUBLE_EQ(TSimulator::MixAudioSample(mWarriors, 2, 10, cursor, 0.5), expected);
    EXPECT_DOUBLE_EQ(cursor, 4.0);
}

TEST_F(AudioMixingTest, CursorThatCaughtUpWithTheWorkerIsSilentAndStays) {
    double cursor = 0.0;
    // A cursor equal to the worker's cycle has no finished cycle to read, so the result is 0 and
    // the cursor stays put.
    EXPECT_EQ(TSimulator::MixAudioSample(mWarriors, 2, 0, cursor, 4.0), 0.0);
    EXPECT_EQ(cursor, 0.0);
    cursor = 9.0;
    EXPECT_EQ(TSimulator::MixAudioSample(mWarriors, 2, 9, cursor, 1.0), 0.0);
    EXPECT_EQ(cursor, 9.0);
}

TEST_F(AudioMixingTest, WithoutWarriorsTheCursorStillMoves) {
    double cursor = 1.0;
    EXPECT_EQ(TSimulator::MixAudioSample(mWarriors, 0, 9, cursor, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(cursor, 1.5);
}

TEST_F(AudioMixingTest, SamplesPerCycleThatIsNotAPositiveNumberIsSilentAndLeavesTheCursor) {
    // Zero, negative, NaN and infinite rates all count as not a positive number.
    for (double samplesPerCycle : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()}) {
        double cursor = 2.0;
        EXPECT_EQ(TSimulator::MixAudioSample(mWarriors, 2, 9, cursor, samplesPerCycle), 0.0)
            << samplesPerCycle;
        EXPECT_EQ(cursor, 2.0) << samplesPerCycle;
    }
}

} // namespace
