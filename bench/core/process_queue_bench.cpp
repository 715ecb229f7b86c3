// Process-queue throughput: the executor takes one address and queues one or two for
// every instruction, so these operations sit in its innermost loop.

#include "core/unit_TSimulatorProcessQueue_version_001.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// One process stepping forward: take one, queue one (a steady queue of N processes).
void BM_ProcessQueue_DeQueueEnQueue(benchmark::State& ParaState) {
    TSimulatorProcessQueue queue;
    queue.SetMaxProcesses(8000);
    const auto processes = static_cast<std::int32_t>(ParaState.range(0));
    for (std::int32_t i = 0; i < processes; ++i)
        queue.EnQueue(static_cast<std::uint16_t>(i));
    std::uint16_t address = 0;
    for (auto _ : ParaState) {
        queue.DeQueue(address);
        queue.EnQueue(static_cast<std::uint16_t>(address + 1 < 8000 ? address + 1 : 0));
        benchmark::DoNotOptimize(address);
    }
    ParaState.SetItemsProcessed(2 * ParaState.iterations());
}
BENCHMARK(BM_ProcessQueue_DeQueueEnQueue)->Arg(1)->Arg(64)->Arg(7999);

// A split at a full queue: the second addition is dropped.
void BM_ProcessQueue_SplitWhenFull(benchmark::State& ParaState) {
    TSimulatorProcessQueue queue;
    queue.SetMaxProcesses(8000);
    for (std::int32_t i = 0; i < 8000; ++i)
        queue.EnQueue(static_cast<std::uint16_t>(i));
    std::uint16_t address = 0;
    for (auto _ : ParaState) {
        queue.DeQueue(address);
        queue.EnQueue(address);
        queue.EnQueue(address); // dropped: the queue is full again
        benchmark::DoNotOptimize(address);
    }
    ParaState.SetItemsProcessed(3 * ParaState.iterations());
}
BENCHMARK(BM_ProcessQueue_SplitWhenFull);

// Emptying before every round.
void BM_ProcessQueue_Reset(benchmark::State& ParaState) {
    TSimulatorProcessQueue queue;
    queue.SetMaxProcesses(8000);
    for (auto _ : ParaState) {
        queue.EnQueue(1);
        queue.Reset();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProcessQueue_Reset);

} // namespace
