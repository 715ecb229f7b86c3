#include "battle/battle_placement.h"

#include "simulation/unit_TRandomWarriorPositionGenerator_version_002.h"

namespace {

// SplitMix64's output function: a bijection of 64-bit words whose outputs for
// neighbouring inputs look unrelated.
std::uint64_t Mix(std::uint64_t ParaValue) {
    ParaValue += 0x9E3779B97F4A7C15u;
    ParaValue = (ParaValue ^ (ParaValue >> 30)) * 0xBF58476D1CE4E5B9u;
    ParaValue = (ParaValue ^ (ParaValue >> 27)) * 0x94D049BB133111EBu;
    return ParaValue ^ (ParaValue >> 31);
}

} // namespace

// The placement generator with its draws taken from one round's own sequence
// (SplitMix64 from a state made of seed, stream and round) instead of the
// program-wide generator.
class TBattlePlacer::TStreamGenerator : public TRandomWarriorPositionGenerator {
public:
    void Restart(std::uint64_t ParaSeed, std::uint64_t ParaStream, std::int64_t ParaRound) {
        mState = Mix(Mix(Mix(ParaSeed) ^ ParaStream) ^ static_cast<std::uint64_t>(ParaRound));
    }

protected:
    // Uniform in 0..CoreSize-1 without modulo bias: the lowest 2^64 mod CoreSize
    // values are drawn again.
    std::int32_t DrawPosition() override {
        const auto bound = static_cast<std::uint64_t>(CoreSize());
        const std::uint64_t threshold = (0 - bound) % bound;
        std::uint64_t value = Next();
        while (value < threshold)
            value = Next();
        return static_cast<std::int32_t>(value % bound);
    }

private:
    // SplitMix64: the outputs of a counter that steps by the golden ratio.
    std::uint64_t Next() {
        const std::uint64_t value = Mix(mState);
        mState += 0x9E3779B97F4A7C15u;
        return value;
    }

    std::uint64_t mState = 0;
};

TBattlePlacer::TBattlePlacer(std::int32_t ParaCoreSize, std::int32_t ParaMaxWarriorSize)
    : mGenerator(std::make_unique<TStreamGenerator>()) {
    mGenerator->SetCoreSize(ParaCoreSize);
    mGenerator->SetMaxWarriorSize(ParaMaxWarriorSize);
}

TBattlePlacer::~TBattlePlacer() = default;

std::vector<std::int32_t>
TBattlePlacer::PlaceRound(std::uint64_t ParaSeed, std::uint64_t ParaStream, std::int64_t ParaRound,
                          std::int32_t ParaWarriorCount,
                          const std::vector<std::int32_t>& ParaFirstRoundStarts) {
    static const std::vector<std::int32_t> noneFixed;
    std::vector<std::int32_t> starts;
    mGenerator->Restart(ParaSeed, ParaStream, ParaRound);
    mGenerator->PlaceRound(ParaWarriorCount, ParaRound == 0 ? ParaFirstRoundStarts : noneFixed,
                           starts);
    return starts;
}
