#pragma once

// Placement of warriors in free 100-cell slots of the core. The random source is a
// fixed 32-bit linear congruential generator that starts from seed 0 and is never
// reseeded, so every run of Halvetone places its warriors at the same addresses.

#include <cstdint>
#include <vector>

class TrandomWarriorPositionGenerator {
public:
    static constexpr int kSlotSize = 100;
    static constexpr int kChunkCapacity = 5;

    // The free space becomes the single chunk (0, 8000). The random sequence goes on.
    void InitializePositions();
    // The first cell of a free slot, taken out of the free space; false when no
    // chunk is left.
    bool RandomPosition(int& ParaPosition);

    // A draw in 0..ParaRange-1 (0 for a range of 0); advances the seed every time.
    std::uint32_t Random(std::uint32_t ParaRange);

private:
    struct TChunk {
        std::int32_t mPosition = 0;
        std::int32_t mSize = 0;
    };

    int LargestChunkIndex() const;

    std::vector<TChunk> mChunks;
    std::uint32_t mSeed = 0;
};
