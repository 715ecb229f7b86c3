#pragma once

// A warrior's process queue: the first-in first-out list of core addresses at which
// its processes execute next. A fixed-capacity ring buffer; an addition to a full
// queue is dropped without notice, which is how a warrior's process limit works. The
// ring's length is the capacity rounded up to a power of two, so that an index wraps
// with a mask: the executor takes one address and queues one or two every step.
//
// The queue has no lock. Only the simulator thread changes it, under the simulator
// lock; other threads read Processes and GetHead under the same lock. Its invariants:
//   0 <= mProcesses <= mMaxProcesses <= mQueue.size()
//   mQueue.size() is mMaxProcesses rounded up to a power of two (0 for capacity 0)
//   mIndexMask == mQueue.size() - 1 (0 for capacity 0)
//   mHead, mTail in 0..mIndexMask
//   mTail == (mHead + mProcesses) & mIndexMask

#include <cstdint>
#include <vector>

class TSimulatorProcessQueue {
public:
    std::vector<std::uint16_t> mQueue; // the ring buffer
    std::int32_t mHead = 0;            // index of the oldest entry (next to leave)
    std::int32_t mTail = 0;            // index at which the next entry is stored
    std::int32_t mProcesses = 0;       // number of entries held
    std::int32_t mMaxProcesses = 0;    // capacity
    std::int32_t mIndexMask = 0;       // the ring's length less one

    // Empty, with capacity 0: nothing can be added until SetMaxProcesses.
    TSimulatorProcessQueue() = default;

    std::int32_t Processes() const { return mProcesses; }
    std::int32_t MaxProcesses() const { return mMaxProcesses; }

    // Sets the capacity. On an empty queue new entries are 0 and old ones keep their
    // values; entries held at the time are kept in order (the newest ones dropped if
    // they no longer fit), so a resize never breaks the ring. Negative counts as 0.
    void SetMaxProcesses(std::int32_t ParaValue);

    // Appends ParaAddress; does nothing when the queue is full.
    void EnQueue(std::uint16_t ParaAddress) {
        if (mProcesses >= mMaxProcesses)
            return;
        mQueue[static_cast<std::size_t>(mTail)] = ParaAddress;
        mTail = NextIndex(mTail);
        ++mProcesses;
    }

    // A step's use of the queue. The step takes the oldest address; the process stays
    // counted, under way, until the step says what becomes of it: it goes on at one
    // address (the place it held is free for it, so there is always room), or it ends.
    // Between the take and that, mTail == (mHead + mProcesses - 1) & mIndexMask.
    bool TakeForStep(std::uint16_t& ParaAddress) {
        if (mProcesses <= 0)
            return false;
        ParaAddress = mQueue[static_cast<std::size_t>(mHead)];
        mHead = NextIndex(mHead);
        return true;
    }
    void GoOnAt(std::uint16_t ParaAddress) {
        mQueue[static_cast<std::size_t>(mTail)] = ParaAddress;
        mTail = NextIndex(mTail);
    }
    void EndTaken() { --mProcesses; }

    // Takes the oldest address into ParaAddress; false, ParaAddress unchanged, when empty.
    bool DeQueue(std::uint16_t& ParaAddress) {
        if (!TakeForStep(ParaAddress))
            return false;
        EndTaken();
        return true;
    }

    // The address that leaves next, without removing it; -1 when the queue is empty.
    // The simulator shows it as the warrior's instruction pointer.
    std::int32_t GetHead() const {
        return mProcesses <= 0 ? -1 : std::int32_t{mQueue[static_cast<std::size_t>(mHead)]};
    }

    // Empties the queue and zeroes the whole buffer; the capacity stays.
    void Reset();

    // The ring index after ParaIndex.
    std::int32_t NextIndex(std::int32_t ParaIndex) const { return (ParaIndex + 1) & mIndexMask; }
};
