#pragma once

// Which of the other processes of a run has gone silent while it held works. A
// process that dies is normally reported by the MPI launcher, which then ends the
// run; one whose node hangs, or a launcher that waits, would leave the run waiting
// for ever. A process that holds works says it is alive every few seconds, so a long
// silence means it is lost.
//
// The watcher's own pauses do not count: when the watcher itself was stopped (the
// whole job suspended, the machine asleep), everyone was silent, and the clocks start
// again from its return.

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

class TPeerWatch {
public:
    using TClock = std::chrono::steady_clock;

    // ParaPeers peers, lost after ParaLostAfter of silence while holding works; a gap
    // of more than ParaPauseAfter between two looks is a pause of the watcher's own.
    TPeerWatch(std::size_t ParaPeers, TClock::duration ParaLostAfter,
               TClock::duration ParaPauseAfter, TClock::time_point ParaNow);

    // A message came from ParaPeer.
    void Heard(std::size_t ParaPeer, TClock::time_point ParaNow);
    // ParaPeer now holds ParaWorks works; its silence counts from when it got its
    // first one.
    void Holding(std::size_t ParaPeer, std::size_t ParaWorks, TClock::time_point ParaNow);

    // A peer that has held works in silence for longer than the limit, if any.
    std::optional<std::size_t> Lost(TClock::time_point ParaNow);

    TClock::duration LostAfter() const { return mLostAfter; }

private:
    struct TPeer {
        TClock::time_point mLastHeard;
        std::size_t mWorks = 0;
    };

    std::vector<TPeer> mPeers;
    TClock::duration mLostAfter;
    TClock::duration mPauseAfter;
    TClock::time_point mLastLook;
};
