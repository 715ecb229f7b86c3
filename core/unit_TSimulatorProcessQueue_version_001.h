#pragma once

// A warrior's process queue: the first-in first-out list of core addresses at which
// its processes execute next. A fixed-capacity ring buffer; an addition to a full
// queue is dropped without notice, which is how a warrior's process limit works.
//
// The queue has no lock. Only the simulator thread changes it, under the simulator
// lock; other threads read Processes and Head under the same lock. The executor and
// the round loop may work on the public fields directly, keeping the invariants:
//   0 <= mProcesses <= mMaxProcesses == mQueue.size()
//   mHead, mTail in 0..mMaxProcesses-1 (both 0 while the capacity is 0)
//   mTail == (mHead + mProcesses) mod mMaxProcesses

#include <cstdint>
#include <vector>

class TSimulatorProcessQueue {
public:
    std::vector<std::int16_t> mQueue; // the ring buffer; its length is the capacity
    std::int32_t mHead = 0;           // index of the oldest entry (next to leave)
    std::int32_t mTail = 0;           // index at which the next entry is stored
    std::int32_t mProcesses = 0;      // number of entries held
    std::int32_t mMaxProcesses = 0;   // capacity

    // Empty, with capacity 0: nothing can be added until SetMaxProcesses.
    TSimulatorProcessQueue() = default;

    std::int32_t Processes() const { return mProcesses; }
    std::int32_t MaxProcesses() const { return mMaxProcesses; }

    // Sets the capacity. On an empty queue new entries are 0 and old ones keep their
    // values; entries held at the time are kept in order (the newest ones dropped if
    // they no longer fit), so a resize never breaks the ring. Negative counts as 0.
    void SetMaxProcesses(std::int32_t ParaValue);

    // Appends ParaAddress; does nothing when the queue is full.
    void EnQueue(std::int16_t ParaAddress) {
        if (mProcesses + 1 > mMaxProcesses)
            return;
        mQueue[static_cast<std::size_t>(mTail)] = ParaAddress;
        mTail = NextIndex(mTail);
        ++mProcesses;
    }

    // Takes the oldest address into ParaAddress; false, ParaAddress unchanged, when empty.
    bool DeQueue(std::int16_t& ParaAddress) {
        if (mProcesses <= 0)
            return false;
        ParaAddress = mQueue[static_cast<std::size_t>(mHead)];
        mHead = NextIndex(mHead);
        --mProcesses;
        return true;
    }

    // The address that leaves next, without removing it; -1 when the queue is empty.
    // The simulator shows it as the warrior's instruction pointer.
    std::int16_t GetHead() const {
        return mProcesses <= 0 ? std::int16_t{-1} : mQueue[static_cast<std::size_t>(mHead)];
    }
    std::int16_t Head() const { return GetHead(); }

    // Empties the queue and zeroes the whole buffer; the capacity stays.
    void Reset();

    // The ring index after ParaIndex (0..capacity-1).
    std::int32_t NextIndex(std::int32_t ParaIndex) const {
        const std::int32_t next = ParaIndex + 1;
        return next == mMaxProcesses ? 0 : next;
    }
};
