// The watch over the other processes of an MPI run: silence while holding works is
// a loss, silence without works or the watcher's own pause is not.

#include "battle/battle_peer_watch.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using TClock = TPeerWatch::TClock;

TEST(PeerWatch, SilenceWhileHoldingWorksIsALoss) {
    const TClock::time_point start{};
    TPeerWatch watch(3, 60s, 5s, start);
    watch.Holding(1, 4, start);
    watch.Holding(2, 4, start);
    // Looked at every second; peer 2 answers every 10 s, peer 1 never.
    for (int second = 1; second <= 60; ++second) {
        const TClock::time_point now = start + std::chrono::seconds(second);
        if (second % 10 == 0)
            watch.Heard(2, now);
        EXPECT_EQ(watch.Lost(now), std::nullopt) << second;
    }
    EXPECT_EQ(watch.Lost(start + 61s), 1u);
}

TEST(PeerWatch, NoWorksNoLoss) {
    const TClock::time_point start{};
    TPeerWatch watch(2, 60s, 5s, start);
    // Peer 1 held works, gave them all back and then said nothing for long.
    watch.Holding(1, 2, start);
    watch.Holding(1, 0, start + 1s);
    for (int second = 2; second <= 200; ++second)
        EXPECT_EQ(watch.Lost(start + std::chrono::seconds(second)), std::nullopt);
    // Its silence counts from its next works, not from its last word.
    watch.Holding(1, 1, start + 200s);
    EXPECT_EQ(watch.Lost(start + 201s), std::nullopt);
}

TEST(PeerWatch, TheWatchersOwnPauseIsNoSilence) {
    const TClock::time_point start{};
    TPeerWatch watch(2, 60s, 5s, start);
    watch.Holding(1, 1, start);
    EXPECT_EQ(watch.Lost(start + 50s), std::nullopt) << "a pause of 50 s";
    EXPECT_EQ(watch.Lost(start + 51s), std::nullopt);
    EXPECT_EQ(watch.Lost(start + 100s), std::nullopt) << "another pause";
    for (int second = 101; second <= 159; ++second)
        EXPECT_EQ(watch.Lost(start + std::chrono::seconds(second)), std::nullopt) << second;
    EXPECT_EQ(watch.Lost(start + 160s), 1u) << "silent for 61 s while the watcher looked";
}

} // namespace
