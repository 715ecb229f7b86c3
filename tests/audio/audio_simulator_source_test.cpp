#include "audio/unit_TAudioBufferFiller_version_001.h"
#include "audio/unit_TSimulatorAudioSource_version_001.h"

#include "tests/audio/audio_battle_rig.h"
#include "tests/audio/sound_figures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using audio_test::TAudioBattleRig;

// The battle as the sound sees it: its warriors, the cycles the worker has
// finished and their values, the rate of the cycle throttle and its pause.
TEST(AudioSimulatorSource, ShowsTheFinishedCyclesOfTheBattle) {
    TAudioBattleRig rig(0.0, true, 3000);
    ASSERT_TRUE(rig.StepCyclesThenHold(40, 25.0));
    TSimulator& simulator = *rig.mSimulator;
    TSimulatorAudioSource source(simulator);
    EXPECT_EQ(source.CyclesPerSecond(), 25.0);
    EXPECT_TRUE(source.Paused());

    source.Lock();
    const TAudioBattleView view = source.View();
    EXPECT_EQ(view.mWarriors, 2);
    EXPECT_EQ(view.mCyclesReady, 40);
    bool sounded = false;
    for (std::int32_t warrior = 0; warrior < 2; ++warrior) {
        for (std::int32_t cycle = 0; cycle < 40; ++cycle) {
            const double value = source.CycleValue(warrior, cycle);
            EXPECT_EQ(value,
                      simulator.Warrior(warrior)->AudioSignal()[static_cast<std::size_t>(cycle)]);
            sounded = sounded || value != 0.0;
        }
    }
    source.UnLock();
    EXPECT_TRUE(sounded);

    simulator.CycleThrottle().SetPaused(false);
    EXPECT_FALSE(source.Paused());
}

// The battle as the filler plays it: held after 40
// cycles (seen as not paused) sounds, and no cycle beyond the 40 is read.
class THeldBattle : public TSimulatorAudioSource {
public:
    using TSimulatorAudioSource::TSimulatorAudioSource;
    bool Paused() override { return false; }
    double CycleValue(std::int32_t ParaWarrior, std::int32_t ParaCycle) override {
        mHighestCycle = std::max(mHighestCycle, ParaCycle);
        return TSimulatorAudioSource::CycleValue(ParaWarrior, ParaCycle);
    }
    std::int32_t mHighestCycle = -1;
};

TEST(AudioSimulatorSource, TheFillerPlaysTheFinishedCycles) {
    TAudioBattleRig rig(0.0, true, 3000);
    ASSERT_TRUE(rig.StepCyclesThenHold(40, 1000.0));
    THeldBattle source(*rig.mSimulator);
    TAudioBufferFiller filler;
    std::vector<float> played;
    std::vector<float> buffer(256 * 2);
    for (int count = 0; count < 20; ++count) {
        filler.FillInterleaved(&source, buffer.data(), 256, 2);
        played.insert(played.end(), buffer.begin(), buffer.end());
    }
    EXPECT_GT(sound_figures::RmsDb(played, sound_figures::Whole(played)), -40.0);
    EXPECT_GE(source.mHighestCycle, 0);
    EXPECT_LT(source.mHighestCycle, 40);
}

// Stepping by hand makes the rate 0: silence, and the battle is left alone.
TEST(AudioSimulatorSource, ManualSteppingIsSilent) {
    TAudioBattleRig rig(0.0, true, 3000);
    ASSERT_TRUE(rig.StepCyclesThenHold(40, 0.0));
    rig.mSimulator->CycleThrottle().SetPaused(false);
    THeldBattle source(*rig.mSimulator);
    TAudioBufferFiller filler;
    std::vector<float> buffer(256 * 2, 1.0F);
    filler.FillInterleaved(&source, buffer.data(), 256, 2);
    EXPECT_EQ(buffer, std::vector<float>(256 * 2, 0.0F));
    EXPECT_EQ(source.mHighestCycle, -1);
}

} // namespace
