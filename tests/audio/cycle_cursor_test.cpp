#include "audio/cycle_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr double SampleRate = 44100.0;
constexpr std::size_t BlockFrames = 256;

// A worker that finishes cycle k at (k + 1) / rate seconds plus its
// lateness, each cycle only after the one before.
struct TWorker {
    double mCyclesPerSecond = 25.0;
    std::function<double(std::int32_t)> mLateness = [](std::int32_t) { return 0.0; };
    std::int32_t mRoundLength = 1 << 30; // cycles before the next round begins

    std::int32_t ReadyAt(double ParaSeconds) const {
        std::int32_t ready = 0;
        while ((ready + 1) / mCyclesPerSecond + mLateness(ready) <= ParaSeconds) {
            ++ready;
        }
        return ready;
    }
};

// What each sample presents (-1 before the first cycle), with the ready count
// the cursor saw for that sample's block.
struct TRun {
    std::vector<std::int32_t> mCycle;
    std::vector<std::int32_t> mReady;
    std::vector<bool> mSounding;
};

TRun RunCursor(const TWorker& ParaWorker, double ParaSeconds) {
    TCycleCursor cursor;
    TRun run;
    std::int32_t presented = -1;
    const auto samples = static_cast<std::size_t>(ParaSeconds * SampleRate);
    for (std::size_t block = 0; block * BlockFrames < samples; ++block) {
        const double now = static_cast<double>(block * BlockFrames) / SampleRate;
        TAudioBattleView view;
        view.mWarriors = 2;
        view.mCyclesReady = ParaWorker.ReadyAt(now);
        cursor.BeginBlock(view, ParaWorker.mCyclesPerSecond, SampleRate);
        for (std::size_t frame = 0; frame < BlockFrames; ++frame) {
            std::int32_t cycle = 0;
            if (cursor.NextSample(cycle)) {
                presented = cycle;
            }
            run.mCycle.push_back(presented);
            run.mReady.push_back(view.mCyclesReady);
            run.mSounding.push_back(cursor.Sounding());
        }
    }
    return run;
}

// Runs of the same cycle: (cycle, samples).
std::vector<std::pair<std::int32_t, std::size_t>> Runs(const TRun& ParaRun) {
    std::vector<std::pair<std::int32_t, std::size_t>> runs;
    for (const std::int32_t cycle : ParaRun.mCycle) {
        if (cycle < 0) {
            continue;
        }
        if (runs.empty() || runs.back().first != cycle) {
            runs.emplace_back(cycle, 0);
        }
        ++runs.back().second;
    }
    return runs;
}

// Only finished cycles are presented, one after the other, none left out;
// with ParaMaySkip, cycles may be skipped forwards (after a long wait the
// cursor catches up with the worker).
void ExpectOnlyFinishedCyclesInOrder(const TRun& ParaRun, bool ParaMaySkip = false) {
    std::int32_t previous = -1;
    for (std::size_t sample = 0; sample < ParaRun.mCycle.size(); ++sample) {
        const std::int32_t cycle = ParaRun.mCycle[sample];
        ASSERT_LT(cycle, ParaRun.mReady[sample]) << "sample " << sample;
        ASSERT_TRUE(cycle == previous || cycle == previous + 1 || (ParaMaySkip && cycle > previous))
            << "sample " << sample;
        previous = cycle;
    }
}

class CycleCursorOnTime : public testing::TestWithParam<double> {};

// A worker on time: each cycle sounds for its share of a second, the first
// one a margin after it was finished, and the cursor never waits.
TEST_P(CycleCursorOnTime, PresentsEveryCycleForItsTimeAMarginBehind) {
    TWorker worker;
    worker.mCyclesPerSecond = GetParam();
    const TRun run = RunCursor(worker, 2.0 + 3.0 / worker.mCyclesPerSecond);
    ExpectOnlyFinishedCyclesInOrder(run);

    const double samplesPerCycle = SampleRate / worker.mCyclesPerSecond;
    const auto runs = Runs(run);
    ASSERT_GE(runs.size(), 3U);
    for (std::size_t index = 1; index + 1 < runs.size(); ++index) {
        EXPECT_NEAR(static_cast<double>(runs[index].second), samplesPerCycle, 1.0)
            << "cycle " << runs[index].first;
    }
    std::size_t firstSound = 0;
    while (run.mCycle[firstSound] < 0) {
        ++firstSound;
    }
    const double expected = (1.0 / worker.mCyclesPerSecond + TCycleCursor::MarginSeconds);
    EXPECT_NEAR(static_cast<double>(firstSound) / SampleRate, expected,
                static_cast<double>(BlockFrames) / SampleRate);
    for (std::size_t sample = firstSound; sample < run.mSounding.size(); ++sample) {
        ASSERT_TRUE(run.mSounding[sample]) << sample;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, CycleCursorOnTime, testing::Values(1.0, 25.0, 1000.0));

struct TLateCase {
    const char* mName;
    double mCyclesPerSecond;
    double mLateness; // of cycle 20
    bool mFallsDry;
};

class CycleCursorLate : public testing::TestWithParam<TLateCase> {};

// Cycles late by less than the margin change nothing; a cycle later than
// that is waited for, holding the one before (the voices keep sounding),
// and only a wait of DrySeconds counts as the sound running dry (after which
// the cursor catches up with the worker).
TEST_P(CycleCursorLate, HoldsTheCycleBeforeUntilTheLateOneArrives) {
    const TLateCase& late = GetParam();
    TWorker worker;
    worker.mCyclesPerSecond = late.mCyclesPerSecond;
    worker.mLateness = [&late](std::int32_t ParaCycle) {
        return ParaCycle == 20 ? late.mLateness
                               : 0.03 * ((ParaCycle * 7919) % 100) / 100.0; // under the margin
    };
    const TRun run = RunCursor(worker, 20.0 / late.mCyclesPerSecond + late.mLateness + 1.0);
    // After a wait longer than the slack to catch up, the cursor skips ahead.
    const bool skips = late.mLateness - TCycleCursor::MarginSeconds > TCycleCursor::CatchUpSeconds;
    ExpectOnlyFinishedCyclesInOrder(run, skips);

    const auto runs = Runs(run);
    const double samplesPerCycle = SampleRate / late.mCyclesPerSecond;
    const double extra = std::max(0.0, late.mLateness - TCycleCursor::MarginSeconds) * SampleRate;
    for (const auto& [cycle, samples] : runs) {
        if (cycle == 19 && !skips) {
            EXPECT_NEAR(static_cast<double>(samples), samplesPerCycle + extra,
                        static_cast<double>(BlockFrames) + 0.03 * SampleRate);
        }
    }
    bool fellDry = false;
    bool soundedAgain = false;
    bool started = false;
    for (std::size_t sample = 0; sample < run.mCycle.size(); ++sample) {
        started = started || run.mSounding[sample];
        fellDry = fellDry || (started && !run.mSounding[sample]);
        soundedAgain = fellDry && run.mSounding[sample];
    }
    EXPECT_EQ(fellDry, late.mFallsDry);
    EXPECT_TRUE(run.mSounding.back());
    if (late.mFallsDry) {
        EXPECT_TRUE(soundedAgain);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CycleCursorLate,
                         testing::Values(TLateCase{"WithinTheMarginAt25", 25.0, 0.035, false},
                                         TLateCase{"WaitedForAt25", 25.0, 0.2, false},
                                         TLateCase{"WaitedForAt1000", 1000.0, 0.2, false},
                                         TLateCase{"WaitedForLongAt25", 25.0, 0.45, false},
                                         TLateCase{"DryAt25", 25.0, 0.8, true},
                                         TLateCase{"DryAt1000", 1000.0, 0.8, true}),
                         [](const testing::TestParamInfo<TLateCase>& ParaInfo) {
                             return std::string(ParaInfo.param.mName);
                         });

TAudioBattleView View(std::int32_t ParaWarriors, std::int32_t ParaReady,
                      std::uint64_t ParaRound = 1) {
    TAudioBattleView view;
    view.mWarriors = ParaWarriors;
    view.mCyclesReady = ParaReady;
    view.mRound = ParaRound;
    return view;
}

// Advances ParaSamples samples and returns the last cycle presented.
std::int32_t Advance(TCycleCursor& ParaCursor, std::size_t ParaSamples) {
    std::int32_t last = -1;
    for (std::size_t sample = 0; sample < ParaSamples; ++sample) {
        std::int32_t cycle = 0;
        if (ParaCursor.NextSample(cycle)) {
            last = cycle;
        }
    }
    return last;
}

// The slack before a round's first cycle, and a block more.
constexpr std::size_t StartSamples =
    static_cast<std::size_t>(TCycleCursor::MarginSeconds * SampleRate) + BlockFrames;

TEST(CycleCursor, FarBehindTheWorkerItSkipsAheadToTheMargin) {
    TCycleCursor cursor;
    cursor.BeginBlock(View(2, 3), 25.0, SampleRate);
    ASSERT_GE(Advance(cursor, StartSamples), 0);
    const double before = cursor.Position();
    // The worker has run on by 1000 cycles (it runs faster than it is metered).
    cursor.BeginBlock(View(2, 1003), 25.0, SampleRate);
    EXPECT_DOUBLE_EQ(cursor.Position(), 1003 - TCycleCursor::MarginCycles(25.0));
    EXPECT_GT(cursor.Position(), before);
    EXPECT_EQ(Advance(cursor, 1), 1001);
}

TEST(CycleCursor, ANewRoundStartsAgainAtItsFirstCycle) {
    TCycleCursor cursor;
    cursor.BeginBlock(View(2, 50, 1), 25.0, SampleRate);
    ASSERT_GT(Advance(cursor, StartSamples), 0);
    // Round 2 has just begun: nothing of it is finished.
    cursor.BeginBlock(View(2, 0, 2), 25.0, SampleRate);
    EXPECT_EQ(Advance(cursor, StartSamples), -1);
    EXPECT_TRUE(cursor.Sounding()) << "a short wait between rounds is no silence";
    cursor.BeginBlock(View(2, 1, 2), 25.0, SampleRate);
    EXPECT_EQ(Advance(cursor, StartSamples), 0);
}

// No battle, or cycles stepped by hand: nothing is presented.
TEST(CycleCursor, PresentsNothingWithoutABattleOrARate) {
    struct TCase {
        const char* mWhat;
        std::int32_t mWarriors;
        double mCyclesPerSecond;
    };
    for (const TCase& quiet : {TCase{"no battle", 0, 25.0}, TCase{"stepping", 2, 0.0},
                               TCase{"negative rate", 2, -3.0}}) {
        TCycleCursor cursor;
        cursor.BeginBlock(View(quiet.mWarriors, 100), quiet.mCyclesPerSecond, SampleRate);
        EXPECT_EQ(Advance(cursor, 10 * StartSamples), -1) << quiet.mWhat;
        EXPECT_FALSE(cursor.Sounding()) << quiet.mWhat;
    }
}

// The end of a battle forgets it: the next one is new even if it looks the same.
TEST(CycleCursor, ABattleAfterNoneIsNew) {
    TCycleCursor cursor;
    cursor.BeginBlock(View(2, 40, 7), 25.0, SampleRate);
    ASSERT_GT(Advance(cursor, StartSamples), 0);
    cursor.BeginBlock(View(0, 0, 7), 25.0, SampleRate);
    EXPECT_FALSE(cursor.Sounding());
    cursor.BeginBlock(View(2, 1, 7), 25.0, SampleRate);
    EXPECT_EQ(Advance(cursor, StartSamples), 0);
}

} // namespace
