// Loads arbitrary bytes as a warrior file, the way quorvane-battle and the windows load
// one (a binary warrior file as it stands, anything else assembled as Redcode), and
// when it loads, fights two rounds of it against an imp on the simulator. The settings
// are small (core 800, 2000 cycles) so that each input runs in milliseconds.
//
// Besides crashes, hangs and unbounded memory it checks what each step promises: a
// refused file comes with a reason, a loaded warrior fits the settings and holds only
// codes the executor knows, and a fought series reports exactly two rounds, won by
// either warrior, tied (both warriors agreeing) or lost by both, scored accordingly.

#include "battle/battle_executor.h"
#include "battle/battle_loading.h"
#include "battle/battle_options.h"
#include "battle/battle_runner.h"
#include "battle/battle_setup.h"
#include "core/unit_Tinstruction_version_001.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Rounds = 2;
constexpr std::int32_t CoreSize = 800;
constexpr std::int32_t Cycles = 2000;

void Require(bool ParaCondition) {
    if (!ParaCondition)
        std::abort();
}

// The battle every input fights: the small settings of an 800-cell core, with a
// fixed seed so that a finding replays the same placements.
const TBattleSetup& Setup() {
    static const TBattleSetup setup = [] {
        TBattleOptions options;
        options.mRounds = Rounds;
        options.mCoreSize = CoreSize;
        options.mCycles = Cycles;
        options.mProcesses = 800;
        options.mMaxLength = 20;
        options.mMinDistance = 20;
        options.mSeed = 1;
        options.mScoring = sst_survivors; // the points the series is checked against
        TBattleSetup prepared;
        std::string error;
        Require(PrepareBattleSetup(options, 2, prepared, error));
        return prepared;
    }();
    return setup;
}

const TLoadedWarrior& Imp() {
    static const TLoadedWarrior imp = [] {
        TLoadedWarrior assembled;
        std::string error;
        Require(AssembleBattleWarrior("imp.red", ";name Imp\nMOV.I 0, 1\n",
                                      Setup().mAssemblerSettings, assembled, error));
        return assembled;
    }();
    return imp;
}

// The input as a file the loader opens by name, kept in memory: a file on disk
// would cost a write per input and leave a trail behind a crash.
std::string InputFile(const std::uint8_t* ParaData, std::size_t ParaSize) {
    static const int descriptor = memfd_create("warrior", 0);
    Require(descriptor >= 0);
    Require(ftruncate(descriptor, 0) == 0);
    std::size_t written = 0;
    while (written < ParaSize) {
        const ssize_t count =
            pwrite(descriptor, ParaData + written, ParaSize - written, static_cast<off_t>(written));
        Require(count > 0);
        written += static_cast<std::size_t>(count);
    }
    return "/proc/self/fd/" + std::to_string(descriptor);
}

void RequireFits(const TRedcodeWarrior& ParaWarrior) {
    Require(ParaWarrior.Size() >= 0 && ParaWarrior.Size() <= Setup().mSettings.MaxWarriorSize());
    Require(ParaWarrior.Instructions().size() == static_cast<std::size_t>(ParaWarrior.Size()));
    if (ParaWarrior.Size() > 0) {
        Require(ParaWarrior.InstructionStart() >= 0 &&
                ParaWarrior.InstructionStart() < ParaWarrior.Size());
    }
    for (const TRedcodeInstruction& instruction : ParaWarrior.Instructions()) {
        Require(instruction.mCode < InstructionCodeTotal);
        Require(instruction.mModifier < InstructionModifierTotal);
        Require(instruction.mAddressingModeA < InstructionAddressingTotal);
        Require(instruction.mAddressingModeB < InstructionAddressingTotal);
    }
}

void RequireTwoRoundsAccounted(const TBattleSeriesResult& ParaResult) {
    Require(ParaResult.mWarriors.size() == 2);
    Require(ParaResult.mStatistics.mRounds == Rounds);
    Require(ParaResult.mStatistics.mCycles >= 0 &&
            ParaResult.mStatistics.mCycles <= std::int64_t{Rounds} * Cycles);
    const TBattleWarriorResult& loaded = ParaResult.mWarriors[0];
    const TBattleWarriorResult& imp = ParaResult.mWarriors[1];
    Require(loaded.mWins >= 0 && imp.mWins >= 0 && loaded.mTies >= 0);
    Require(loaded.mTies == imp.mTies);
    // Both warriors may die in the same cycle: that round is neither won nor tied.
    Require(loaded.mWins + imp.mWins + loaded.mTies <= Rounds);
    // Survivors' scoring of two warriors: a win is worth 3 points, a tie 1 each.
    for (const TBattleWarriorResult* warrior : {&loaded, &imp})
        Require(warrior->mScore == 3 * warrior->mWins + warrior->mTies);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* ParaData, std::size_t ParaSize) {
    const std::string file = InputFile(ParaData, ParaSize);
    TLoadedWarrior loaded;
    std::string error;
    if (!LoadBattleWarrior(file, Setup().mAssemblerSettings, loaded, error)) {
        Require(!error.empty());
        return 0;
    }
    RequireFits(loaded.mWarrior);

    static TThreadBattleExecutor executor(1);
    const std::vector<TLoadedWarrior> warriors = {loaded, Imp()};
    TBattleSeriesResult result;
    Require(RunBattleSeries(Setup(), warriors, executor, result, error));
    RequireTwoRoundsAccounted(result);
    return 0;
}
