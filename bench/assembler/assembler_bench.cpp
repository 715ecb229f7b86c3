// How long assembling takes: a typical hill warrior (EQUs, a FOR block, labels,
// ORG), and the costliest sources the bounds allow (a FOR that runs into the line
// budget, and EQUs that run into the expansion budget).

#include "assembler/redcode_assembler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const TypicalWarrior = R"(;redcode-94nop
;name Bench Stone
;author Quorvane
;assert CORESIZE == 8000
step    equ 3044
gate    equ (start-5)
        org start
start   spl #0, <gate
loop    mov bomb, @ptr
        add #step, ptr
ptr     djn.f loop, <gate-step*2
bomb    dat >1, >1
i       for 40
decoy&i dat i*7, <(i*step)%CORESIZE
        rof
        jmp loop, }decoy05
        end start
)";

void BM_AssembleTypicalWarrior(benchmark::State& ParaState) {
    const TAssemblerSettings settings;
    for (auto _ : ParaState) {
        TRedcodeAssembly assembly = AssembleRedcode(TypicalWarrior, settings);
        benchmark::DoNotOptimize(assembly);
    }
}
BENCHMARK(BM_AssembleTypicalWarrior);

void BM_AssembleForThatHitsTheLineBudget(benchmark::State& ParaState) {
    const std::string source = "for 65536\nfor 65536\nx equ 1\nrof\nrof\ndat 0\n";
    const TAssemblerSettings settings;
    for (auto _ : ParaState) {
        TRedcodeAssembly assembly = AssembleRedcode(source, settings);
        benchmark::DoNotOptimize(assembly);
    }
}
BENCHMARK(BM_AssembleForThatHitsTheLineBudget)->Unit(benchmark::kMillisecond);

void BM_AssembleEquThatHitsTheExpansionBudget(benchmark::State& ParaState) {
    // "a" stands for 4^7 copies of "1" (about 32 KB of text), under the per-line
    // limit; 600 lines of it run into the budget for the whole source.
    std::string source;
    const char names[] = "abcdefgh";
    for (int i = 0; i < 7; ++i) {
        const std::string next(1, names[i + 1]);
        source +=
            std::string(1, names[i]) + " equ " + next + "+" + next + "+" + next + "+" + next + "\n";
    }
    source += "h equ 1\n";
    for (int i = 0; i < 600; ++i)
        source += "dat a\n";
    TAssemblerSettings settings;
    settings.mMaxLength = 1000;
    for (auto _ : ParaState) {
        TRedcodeAssembly assembly = AssembleRedcode(source, settings);
        benchmark::DoNotOptimize(assembly);
    }
}
BENCHMARK(BM_AssembleEquThatHitsTheExpansionBudget)->Unit(benchmark::kMillisecond);

} // namespace
