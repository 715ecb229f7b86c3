/*
 * Resizes and clears the ring buffer while keeping the header's invariants among mHead, mTail,
 * mProcesses and mIndexMask.
 */
#include "core/unit_TSimulatorProcessQueue_version_001.h"

#include <algorithm>
#include <bit>

void TSimulatorProcessQueue::SetMaxProcesses(std::int32_t ParaValue) {
    // Example: capacity 5 gives length 8 and mask 7, and capacity 0 gives an empty buffer with
    // mask 0.
    const std::int32_t capacity = std::max<std::int32_t>(ParaValue, 0);
    const std::size_t length =
        capacity == 0 ? 0 : std::bit_ceil(static_cast<std::size_t>(capacity));
    const auto mask = static_cast<std::int32_t>(length == 0 ? 0 : length - 1);
    if (mProcesses > 0) {
        // Lay the held entries out from index 0, oldest first, so that the ring's
        // order survives the new length.
        const std::int32_t kept = std::min(mProcesses, capacity);
        std::vector<std::uint16_t> entries(length, 0);
        // mIndexMask still holds the old mask here. That is why it is replaced only at the very
        // end.
        for (std::int32_t i = 0; i < kept; ++i)
            entries[static_cast<std::size_t>(i)] =
                mQueue[static_cast<std::size_t>((mHead + i) & mIndexMask)];
        mQueue.swap(entries);
        mHead = 0;
        mProcesses = kept;
        // A queue filled to a length that is a power of two wraps its tail to 0: capacity 8 with 8
        // kept gives mTail 0.
        mTail = kept & mask;
    } else {
        mQueue.resize(length, 0);
        // An empty queue keeps its head and tail unless they fall outside the new ring. Setting
        // both to 0 keeps mTail == mHead.
        if (mHead > mask) {
            mHead = 0;
            mTail = 0;
        }
    }
    mMaxProcesses = capacity;
    mIndexMask = mask;
}

void TSimulatorProcessQueue::Reset() {
    std::fill(mQueue.begin(), mQueue.end(), std::uint16_t{0});
    mHead = 0;
    mTail = 0;
    mProcesses = 0;
}
