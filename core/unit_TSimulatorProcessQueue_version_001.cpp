#include "core/unit_TSimulatorProcessQueue_version_001.h"

#include <algorithm>

void TSimulatorProcessQueue::SetMaxProcesses(std::int32_t ParaValue) {
    const std::int32_t capacity = std::max<std::int32_t>(ParaValue, 0);
    if (mProcesses > 0) {
        // Lay the held entries out from index 0, oldest first, so that the ring's
        // order survives the new length.
        const std::int32_t kept = std::min(mProcesses, capacity);
        std::vector<std::int16_t> entries(static_cast<std::size_t>(capacity), 0);
        for (std::int32_t i = 0; i < kept; ++i)
            entries[static_cast<std::size_t>(i)] =
                mQueue[static_cast<std::size_t>((mHead + i) % mMaxProcesses)];
        mQueue.swap(entries);
        mHead = 0;
        mProcesses = kept;
        mTail = capacity == 0 || kept == capacity ? 0 : kept;
    } else {
        mQueue.resize(static_cast<std::size_t>(capacity), 0);
        if (mHead >= capacity) {
            mHead = 0;
            mTail = 0;
        }
    }
    mMaxProcesses = capacity;
}

void TSimulatorProcessQueue::Reset() {
    std::fill(mQueue.begin(), mQueue.end(), std::int16_t{0});
    mHead = 0;
    mTail = 0;
    mProcesses = 0;
}
