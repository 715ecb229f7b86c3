// How long assembling takes: a typical hill warrior (EQUs, a FOR block, labels,
// ORG), every published warrior of the shared corpus under its hill's settings, and
// the costliest sources the bounds allow (a FOR that runs into the line budget, and
// EQUs that run into the expansion budget).

#include "assembler/redcode_assembler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

struct TCorpusWarrior {
    std::string mSource;
    TAssemblerSettings mSettings;
};

std::string ReadBytes(const fs::path& ParaPath) {
    std::ifstream file(ParaPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The hill's settings from the first line of its HILL.expected:
// "# settings: coresize 8000 processes 8000 cycles 80000 maxlength 100 mindistance 100".
TAssemblerSettings HillSettings(const fs::path& ParaExpected) {
    std::string first_line;
    std::ifstream file(ParaExpected);
    std::getline(file, first_line);
    TAssemblerSettings settings;
    const std::map<std::string, int*> fields = {{"coresize", &settings.mCoreSize},
                                                {"processes", &settings.mMaxProcesses},
                                                {"cycles", &settings.mMaxCycles},
                                                {"maxlength", &settings.mMaxLength},
                                                {"mindistance", &settings.mMinDistance}};
    std::istringstream words(first_line.substr(first_line.find(':') + 1));
    for (std::string key; words >> key;) {
        int value = 0;
        words >> value;
        if (auto field = fields.find(key); field != fields.end())
            *field->second = value;
    }
    return settings;
}

// Every warrior of every hill in the shared corpus, read once, in a fixed order.
std::vector<TCorpusWarrior> ReadCorpus() {
    std::vector<TCorpusWarrior> corpus;
    const fs::path folder = fs::path(QUORVANE_SHARED_DIR) / "redcode";
    for (const char* hill : {"94nop", "88", "tiny", "nano"}) {
        const fs::path expected = folder / (std::string(hill) + ".expected");
        if (!fs::exists(expected))
            continue;
        const TAssemblerSettings settings = HillSettings(expected);
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder / hill))
            if (entry.path().extension() == ".red")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            corpus.push_back({ReadBytes(file), settings});
    }
    return corpus;
}

// A fixed number of iterations, so that two builds timed as whole processes do the
// same work.
void BM_AssembleThePublishedCorpus(benchmark::State& ParaState) {
    const std::vector<TCorpusWarrior> corpus = ReadCorpus();
    if (corpus.empty()) {
        ParaState.SkipWithError("no corpus in QUORVANE_SHARED_DIR/redcode");
        return;
    }
    std::size_t instructions = 0;
    for (auto _ : ParaState) {
        for (const TCorpusWarrior& warrior : corpus) {
            TRedcodeAssembly assembly = AssembleRedcode(warrior.mSource, warrior.mSettings);
            instructions += assembly.mInstructions.size();
            benchmark::DoNotOptimize(assembly);
        }
    }
    ParaState.counters["warriors"] = static_cast<double>(corpus.size());
    ParaState.counters["instructions"] =
        benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AssembleThePublishedCorpus)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_AssembleForThatHitsTheLineBudget(benchmark::State& ParaState) {
    const std::string source = "for 65536\nfor 65536\nx equ 1\nrof\nrof\ndat 0\n";
    const TAssemblerSettings settings;
    for (auto _ : ParaState) {
        TRedcodeAssembly assembly = AssembleRedcode(source, settings);
        benchmark::DoNotOptimize(assembly);
    }
}
BENCHMARK(BM_AssembleForThatHitsTheLineBudget)->Unit(benchmark::kMillisecond);

// Empty blocks inside one another: every repetition counts against the line
// budget, so this ends early with an error instead of running 2^32 empty passes.
void BM_AssembleEmptyForBlocksInsideOneAnother(benchmark::State& ParaState) {
    const std::string source = ";redcode\n;assert 1\ni FOR 65536\nj FOR 65536\nROF\nROF\n"
                               "k FOR 65536\nROF\nDAT 0\n";
    const TAssemblerSettings settings;
    for (auto _ : ParaState) {
        TRedcodeAssembly assembly = AssembleRedcode(source, settings);
        benchmark::DoNotOptimize(assembly);
    }
}
BENCHMARK(BM_AssembleEmptyForBlocksInsideOneAnother)->Unit(benchmark::kMillisecond);

void BM_AssembleEquThatHitsTheExpansionBudget(benchmark::State& ParaState) {
    // "a" stands for 4^7 copies of "1" joined by '+' (32767 tokens), under the
    // per-line limit; 600 lines of it run into the budget for the whole source.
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
