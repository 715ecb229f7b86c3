/*
 * Keeps, for each peer, when it was last heard and how many works it holds. Each look reports the
 * first peer that holds works and has been silent past the limit. A look that comes long after the
 * one before moves every peer's last-heard time forward instead of reporting anyone.
 */
#include "battle/battle_peer_watch.h"

TPeerWatch::TPeerWatch(std::size_t ParaPeers, TClock::duration ParaLostAfter,
                       TClock::duration ParaPauseAfter, TClock::time_point ParaNow)
    : mPeers(ParaPeers, TPeer{ParaNow, 0}), mLostAfter(ParaLostAfter), mPauseAfter(ParaPauseAfter),
      mLastLook(ParaNow) {}

void TPeerWatch::Heard(std::size_t ParaPeer, TClock::time_point ParaNow) {
    mPeers[ParaPeer].mLastHeard = ParaNow;
}

void TPeerWatch::Holding(std::size_t ParaPeer, std::size_t ParaWorks, TClock::time_point ParaNow) {
    TPeer& peer = mPeers[ParaPeer];
    // Silence counts from the first work, so a peer that was idle a long time is not lost the
    // moment it gets works.
    if (peer.mWorks == 0 && ParaWorks > 0)
        peer.mLastHeard = ParaNow;
    peer.mWorks = ParaWorks;
}

std::optional<std::size_t> TPeerWatch::Lost(TClock::time_point ParaNow) {
    const TClock::duration gap = ParaNow - mLastLook;
    mLastLook = ParaNow;
    // Example: with a pause limit of 10 s and 60 s since the last look, every mLastHeard moves 60
    // s later and this look reports no one.
    if (gap > mPauseAfter) {
        for (TPeer& peer : mPeers)
            peer.mLastHeard += gap;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < mPeers.size(); ++i)
        if (mPeers[i].mWorks > 0 && ParaNow - mPeers[i].mLastHeard > mLostAfter)
            return i;
    return std::nullopt;
}
