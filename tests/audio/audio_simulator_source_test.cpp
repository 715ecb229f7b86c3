#include "audio/unit_TAudioBufferFiller_version_001.h"
#include "audio/unit_TSimulatorAudioSource_version_001.h"

#include "tests/audio/audio_battle_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using audio_test::TAudioBattleRig;

constexpr std::size_t BufferFrames = 256;
constexpr std::size_t Buffers = 24;
constexpr std::size_t Channels = 2;

// Two rigs hold the same battle after the same number of cycles: one is read
// sample by sample with GetAudioSample, the other through the buffer filler
// at the same rate. The filler must hand on exactly those samples, scaled and
// clipped, and leave the cursor where the direct reads left it.
class AudioSimulatorSource : public testing::TestWithParam<double> {};

TEST_P(AudioSimulatorSource, FillerPlaysWhatGetAudioSampleReturns) {
    const double cyclesPerSecond = GetParam();
    TAudioBattleRig direct(0.0, true, 3000);
    TAudioBattleRig filled(0.0, true, 3000);
    ASSERT_TRUE(direct.StepCyclesThenHold(40, cyclesPerSecond));
    ASSERT_TRUE(filled.StepCyclesThenHold(40, cyclesPerSecond));

    const double samplesPerCycle = 44100.0 / cyclesPerSecond;
    std::vector<double> expected;
    direct.mSimulator->Lock();
    for (std::size_t index = 0; index < BufferFrames * Buffers; ++index) {
        expected.push_back(DigitalClip(direct.mSimulator->GetAudioSample(samplesPerCycle) * 0.5));
    }
    direct.mSimulator->UnLock();

    TSimulatorAudioSource source(*filled.mSimulator);
    TAudioBufferFiller filler;
    filler.SetVolume(0.5);
    std::vector<double> played;
    std::vector<double> buffer(BufferFrames * Channels);
    for (std::size_t count = 0; count < Buffers; ++count) {
        filler.FillInterleaved(&source, buffer.data(), BufferFrames, Channels);
        played.insert(played.end(), buffer.begin(), buffer.end());
    }

    bool sounded = false;
    for (std::size_t index = 0; index < expected.size(); ++index) {
        ASSERT_EQ(played[index * Channels], expected[index]) << index;
        ASSERT_EQ(played[index * Channels + 1], expected[index]) << index;
        sounded = sounded || expected[index] != 0.0;
    }
    EXPECT_TRUE(sounded);
    EXPECT_EQ(filled.mSimulator->AudioCycle(), direct.mSimulator->AudioCycle());
    EXPECT_GT(filled.mSimulator->AudioCycle(), 0.0);
}

// 25 cycles per second hold each cycle for 1764 samples; 88200 mix two
// cycles into every sample.
INSTANTIATE_TEST_SUITE_P(Rates, AudioSimulatorSource, testing::Values(25.0, 1000.0, 88200.0));

TEST(AudioSimulatorSourceStepping, ManualSteppingIsSilentAndLeavesTheCursor) {
    TAudioBattleRig rig(0.0, true, 3000);
    ASSERT_TRUE(rig.StepCyclesThenHold(40, 0.0));
    TSimulatorAudioSource source(*rig.mSimulator);
    TAudioBufferFiller filler;
    std::vector<float> buffer(BufferFrames * Channels, 1.0F);
    filler.FillInterleaved(&source, buffer.data(), BufferFrames, Channels);
    EXPECT_EQ(buffer, std::vector<float>(BufferFrames * Channels, 0.0F));
    EXPECT_EQ(rig.mSimulator->AudioCycle(), 0.0);
}

} // namespace
