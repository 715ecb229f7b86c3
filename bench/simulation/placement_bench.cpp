// Warrior placement at the start of a round: Initialize, then one draw per warrior.

#include "simulation/unit_TProgramRandomGenerator_version_001.h"
#include "simulation/unit_TRandomWarriorPositionGenerator_version_002.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A full round's placement with the standard core: 8000 cells, blocks of 100, and
// the given number of warriors (40 is the most that always fits).
void BM_Placement_Round(benchmark::State& ParaState) {
    TProgramRandomGenerator::SetSeed(2024);
    TRandomWarriorPositionGenerator generator;
    const auto warriors = static_cast<std::int32_t>(ParaState.range(0));
    std::int32_t position = 0;
    for (auto _ : ParaState) {
        generator.Initialize();
        for (std::int32_t i = 0; i < warriors; ++i)
            generator.RandomWarriorPosition(position);
        benchmark::DoNotOptimize(position);
    }
    ParaState.SetItemsProcessed(ParaState.iterations() * warriors);
}
BENCHMARK(BM_Placement_Round)->Arg(2)->Arg(10)->Arg(40);

// The random source alone.
void BM_Placement_Draw(benchmark::State& ParaState) {
    TProgramRandomGenerator::SetSeed(2024);
    for (auto _ : ParaState)
        benchmark::DoNotOptimize(TProgramRandomGenerator::Below(8000));
}
BENCHMARK(BM_Placement_Draw);

} // namespace
