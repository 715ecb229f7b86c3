#include "halvetone/unit_random_warrior_position_generator.h"

#include "halvetone/unit_core_types.h"

void TrandomWarriorPositionGenerator::InitializePositions() {
    mChunks.clear();
    mChunks.reserve(kChunkCapacity);
    mChunks.push_back({0, kCoreSize});
}

std::uint32_t TrandomWarriorPositionGenerator::Random(std::uint32_t ParaRange) {
    mSeed = mSeed * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(mSeed) * ParaRange) >> 32);
}

int TrandomWarriorPositionGenerator::LargestChunkIndex() const {
    int largest = -1;
    for (std::size_t index = 0; index < mChunks.size(); ++index) {
        if (mChunks[index].mSize > 0 &&
            (largest < 0 ||
             mChunks[index].mSize > mChunks[static_cast<std::size_t>(largest)].mSize)) {
            largest = static_cast<int>(index);
        }
    }
    return largest;
}

bool TrandomWarriorPositionGenerator::RandomPosition(int& ParaPosition) {
    const int chosenIndex = LargestChunkIndex();
    if (chosenIndex < 0) {
        return false;
    }
    const TChunk chosen = mChunks[static_cast<std::size_t>(chosenIndex)];
    // Chunks are only ever kept with 100 cells or more, so the range is never negative.
    const auto offset =
        static_cast<std::int32_t>(Random(static_cast<std::uint32_t>(chosen.mSize - kSlotSize)));

    // What is left on either side of the slot stays free if another slot fits in it.
    if (offset >= kSlotSize) {
        mChunks.push_back({chosen.mPosition, offset});
    }
    const std::int32_t rightSize = chosen.mSize - (offset + kSlotSize);
    if (rightSize >= kSlotSize) {
        mChunks.push_back({chosen.mPosition + offset + kSlotSize, rightSize});
    }
    ParaPosition = chosen.mPosition + offset;
    mChunks.erase(mChunks.begin() + chosenIndex);
    return true;
}
