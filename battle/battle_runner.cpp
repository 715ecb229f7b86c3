#include "battle/battle_runner.h"

#include "assembler/redcode_assembler.h"
#include "authoring/redcode_warrior_packing.h"
#include "core/unit_TByteStream_version_001.h"
#include "simulation/unit_TProgramRandomGenerator_version_001.h"
#include "simulation/unit_TRandomWarriorPositionGenerator_version_002.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <sstream>
#include <thread>

namespace {

// Far beyond any warrior source or binary file; a larger file is not read into memory.
constexpr std::uintmax_t MaxWarriorFileBytes = 16u * 1024u * 1024u;

std::int32_t ReduceModulo(std::int64_t ParaValue, std::int32_t ParaModulus) {
    std::int64_t remainder = ParaValue % ParaModulus;
    if (remainder < 0)
        remainder += ParaModulus;
    return static_cast<std::int32_t>(remainder);
}

void ApplyOptionalSetting(const std::optional<std::int32_t>& ParaValue,
                          void (TsimulatorSettings::*ParaSetter)(std::int32_t),
                          TsimulatorSettings& ParaSettings) {
    if (ParaValue)
        (ParaSettings.*ParaSetter)(*ParaValue);
}

bool ReadWholeFile(const std::string& ParaFile, std::vector<std::uint8_t>& ParaBytes,
                   std::string& ParaError) {
    std::ifstream file(ParaFile, std::ios::binary);
    if (!file) {
        ParaError = ParaFile + ": cannot open the file";
        return false;
    }
    ParaBytes.clear();
    char buffer[65536];
    while (file) {
        file.read(buffer, sizeof buffer);
        const auto count = static_cast<std::size_t>(file.gcount());
        if (ParaBytes.size() + count > MaxWarriorFileBytes) {
            ParaError = ParaFile + ": the file is too large to be a warrior";
            return false;
        }
        ParaBytes.insert(ParaBytes.end(), buffer, buffer + count);
    }
    if (file.bad()) {
        ParaError = ParaFile + ": cannot read the file";
        return false;
    }
    return true;
}

bool CodesInsideTables(const TRedcodeInstruction& ParaInstruction) {
    return ParaInstruction.mCode < InstructionCodeTotal &&
           ParaInstruction.mModifier < InstructionModifierTotal &&
           ParaInstruction.mAddressingModeA < InstructionAddressingTotal &&
           ParaInstruction.mAddressingModeB < InstructionAddressingTotal;
}

// The text lengths at the front of the file, which LoadFromStream would accept
// negative; a well-formed file has none.
bool TextLengthsNotNegative(const std::vector<std::uint8_t>& ParaBytes) {
    TMemoryStream stream(ParaBytes);
    for (int text = 0; text < 2; ++text) {
        std::int16_t length = 0;
        if (!ReadLittleEndian(stream, length) || length < 0)
            return false;
        stream.SetPosition(stream.Position() + static_cast<std::uint64_t>(length));
    }
    return true;
}

// A binary warrior shown in the listing form of an assembled one.
std::string ListBinaryWarrior(const TRedcodeWarrior& ParaWarrior) {
    TRedcodeAssembly assembly;
    assembly.mSuccess = true;
    assembly.mInstructions = ParaWarrior.Instructions();
    assembly.mStart = ParaWarrior.InstructionStart();
    assembly.mHeader.mName = ParaWarrior.Name();
    assembly.mHeader.mAuthor = ParaWarrior.Author();
    return WriteRedcodeListing(assembly);
}

bool AssembleWarrior(const std::string& ParaFile, const std::vector<std::uint8_t>& ParaBytes,
                     const TAssemblerSettings& ParaSettings, TLoadedWarrior& ParaWarrior,
                     std::string& ParaError) {
    const std::string source(ParaBytes.begin(), ParaBytes.end());
    const TRedcodeAssembly assembly = AssembleRedcode(source, ParaSettings);
    ParaWarrior.mMessages = assembly.mMessages;
    if (!assembly.mSuccess) {
        ParaError = ParaFile + ": the warrior does not assemble";
        return false;
    }
    FillRedcodeWarrior(assembly, ParaWarrior.mWarrior);
    ParaWarrior.mListing = WriteRedcodeListing(assembly);
    ParaWarrior.mPin = assembly.mPin;
    return true;
}

// The simulator wants a visualizer that holds the core and the warriors. Nothing is
// drawn, so it gets no picture, which would be half a megabyte to clear.
void ConfigureVisualizer(TSimulatorCoreVisualizer& ParaVisualizer,
                         const TsimulatorSettings& ParaSettings, std::int32_t ParaWarriorCount) {
    ParaVisualizer.SetCoreSize(ParaSettings.CoreSize());
    ParaVisualizer.SetWarriorCount(ParaWarriorCount);
    ParaVisualizer.Reset();
}

// Nothing meters a battle run from the command line: it runs as fast as it can.
void DisableThrottles(TSimulator& ParaSimulator) {
    for (TSpeedThrottle* throttle :
         {&ParaSimulator.ActionThrottle(), &ParaSimulator.WarriorThrottle(),
          &ParaSimulator.ProcessThrottle(), &ParaSimulator.CycleThrottle(),
          &ParaSimulator.RoundThrottle()})
        throttle->SetEnabled(false);
}

void FillRoster(TSimulator& ParaSimulator, const TsimulatorSettings& ParaSettings,
                const std::vector<TLoadedWarrior>& ParaWarriors) {
    TSimulatorBattle& battle = ParaSimulator.Battle();
    battle.Reset();
    for (const TLoadedWarrior& warrior : ParaWarriors) {
        TSimulatorWarrior& fighter = *battle.AddWarrior(ParaSettings);
        PackRedcodeWarrior(warrior.mWarrior, fighter, ParaSettings.CoreSize());
        fighter.SetPSpacePin(warrior.mPin);
    }
}

} // namespace

void PrintAssemblerMessages(const TLoadedWarrior& ParaWarrior, std::ostream& ParaErr) {
    for (const TAssemblerMessage& message : ParaWarrior.mMessages) {
        ParaErr << ParaWarrior.mFile << ':';
        if (message.mLine > 0)
            ParaErr << message.mLine << ':';
        ParaErr << (message.mSeverity == ams_error ? " error: " : " warning: ") << message.mText
                << '\n';
    }
}

namespace {

std::string FormatSeconds(double ParaSeconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ParaSeconds);
    return text;
}

void FormatStatistics(const TBattleSeriesResult& ParaResult, std::ostream& ParaOut) {
    const TSimulatorSeriesStatistics& statistics = ParaResult.mStatistics;
    ParaOut << "Rounds: " << statistics.mRounds << '\n';
    ParaOut << "Cycles: " << statistics.mCycles << '\n';
    ParaOut << "Instructions: " << statistics.mInstructions << '\n';
    ParaOut << "Seconds: " << FormatSeconds(ParaResult.mSeconds) << '\n';
    const double perSecond =
        ParaResult.mSeconds > 0.0
            ? static_cast<double>(statistics.mInstructions) / ParaResult.mSeconds
            : 0.0;
    ParaOut << "Instructions per second: " << static_cast<std::int64_t>(perSecond) << '\n';
}

// Warrior indices in the order the lines are printed.
std::vector<std::size_t> OutputOrder(const TBattleOptions& ParaOptions,
                                     const TBattleSeriesResult& ParaResult) {
    std::vector<std::size_t> order(ParaResult.mWarriors.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (ParaOptions.mOrderByScore)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t ParaA, std::size_t ParaB) {
            return ParaResult.mWarriors[ParaA].mScore > ParaResult.mWarriors[ParaB].mScore;
        });
    return order;
}

bool LoadAllWarriors(const TBattleOptions& ParaOptions, const TAssemblerSettings& ParaSettings,
                     std::vector<TLoadedWarrior>& ParaWarriors, std::ostream& ParaErr) {
    bool allLoaded = true;
    for (const std::string& file : ParaOptions.mWarriorFiles) {
        TLoadedWarrior warrior;
        std::string error;
        const bool loaded = LoadBattleWarrior(file, ParaSettings, warrior, error);
        PrintAssemblerMessages(warrior, ParaErr);
        if (!loaded) {
            ParaErr << error << '\n';
            allLoaded = false;
        }
        ParaWarriors.push_back(std::move(warrior));
    }
    return allLoaded;
}

} // namespace

bool BuildBattleSettings(const TBattleOptions& ParaOptions, std::int32_t ParaWarriorCount,
                         TsimulatorSettings& ParaSettings, std::string& ParaError) {
    // The core size first: it resets the P-space size, which may be given after it.
    ApplyOptionalSetting(ParaOptions.mCoreSize, &TsimulatorSettings::SetCoreSize, ParaSettings);
    ApplyOptionalSetting(ParaOptions.mPSpaceSize, &TsimulatorSettings::SetPSpaceSize, ParaSettings);
    ApplyOptionalSetting(ParaOptions.mMaxLength, &TsimulatorSettings::SetMaxWarriorSize,
                         ParaSettings);
    ApplyOptionalSetting(ParaOptions.mProcesses, &TsimulatorSettings::SetMaxProcesses,
                         ParaSettings);
    ApplyOptionalSetting(ParaOptions.mCycles, &TsimulatorSettings::SetMaxCycles, ParaSettings);
    ApplyOptionalSetting(ParaOptions.mRounds, &TsimulatorSettings::SetMaxRounds, ParaSettings);
    ApplyOptionalSetting(ParaOptions.mMinDistance, &TsimulatorSettings::SetMinDistance,
                         ParaSettings);
    ParaSettings.SetBattleType(ParaOptions.mDuel ? sbt_duel : sbt_multi);
    ParaSettings.SetScoringType(ParaOptions.mScoring);

    std::string faults;
    if (!ParaSettings.IsValid(&faults)) {
        ParaError = "The settings cannot run a battle:\n" + faults;
        return false;
    }
    if (ParaSettings.MinDistance() < 0) {
        ParaError = "The minimum distance cannot be negative.";
        return false;
    }
    if (ParaOptions.mDuel && ParaWarriorCount < 2) {
        ParaError = "A duel series needs at least two warriors.";
        return false;
    }
    if (!ParaOptions.mDuel && ParaWarriorCount > ParaSettings.MaxWarriorCount()) {
        ParaError = std::to_string(ParaWarriorCount) + " warriors do not fit one battle: at most " +
                    std::to_string(ParaSettings.MaxWarriorCount()) + " warriors of " +
                    std::to_string(ParaSettings.MaxWarriorSize()) + " cells fit a core of " +
                    std::to_string(ParaSettings.CoreSize()) + " cells.";
        return false;
    }
    return true;
}

TAssemblerSettings AssemblerSettingsFor(const TsimulatorSettings& ParaSettings,
                                        std::int32_t ParaWarriorCount) {
    TAssemblerSettings settings;
    settings.mCoreSize = ParaSettings.CoreSize();
    settings.mMaxProcesses = ParaSettings.MaxProcesses();
    settings.mMaxCycles = ParaSettings.MaxCycles();
    settings.mMaxLength = ParaSettings.MaxWarriorSize();
    settings.mMinDistance = ParaSettings.MinDistance();
    settings.mPSpaceSize = ParaSettings.PSpaceSize();
    settings.mRounds = ParaSettings.MaxRounds();
    settings.mWarriors = ParaWarriorCount;
    return settings;
}

bool ReadBinaryWarrior(const std::vector<std::uint8_t>& ParaBytes, TRedcodeWarrior& ParaWarrior) {
    if (!TextLengthsNotNegative(ParaBytes))
        return false;
    TMemoryStream stream(ParaBytes);
    TRedcodeWarrior warrior;
    if (!warrior.LoadFromStream(stream) || stream.Position() != stream.Size())
        return false;
    if (warrior.Size() > 0 &&
        (warrior.InstructionStart() < 0 || warrior.InstructionStart() >= warrior.Size()))
        return false;
    if (!std::all_of(warrior.Instructions().begin(), warrior.Instructions().end(),
                     CodesInsideTables))
        return false;
    ParaWarrior = std::move(warrior);
    return true;
}

bool LoadBattleWarrior(const std::string& ParaFile, const TAssemblerSettings& ParaSettings,
                       TLoadedWarrior& ParaWarrior, std::string& ParaError) {
    ParaWarrior.mFile = ParaFile;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(ParaFile, bytes, ParaError))
        return false;
    ParaWarrior.mBinary = ReadBinaryWarrior(bytes, ParaWarrior.mWarrior);
    if (ParaWarrior.mBinary)
        ParaWarrior.mListing = ListBinaryWarrior(ParaWarrior.mWarrior);
    else if (!AssembleWarrior(ParaFile, bytes, ParaSettings, ParaWarrior, ParaError))
        return false;
    if (ParaWarrior.mWarrior.Size() > ParaSettings.mMaxLength) {
        ParaError = ParaFile + ": the warrior has " + std::to_string(ParaWarrior.mWarrior.Size()) +
                    " instructions, more than the maximum length of " +
                    std::to_string(ParaSettings.mMaxLength);
        return false;
    }
    return true;
}

bool CheckFixedPosition(const TsimulatorSettings& ParaSettings,
                        const std::vector<TLoadedWarrior>& ParaWarriors, std::int64_t ParaPosition,
                        std::string& ParaError) {
    const std::int32_t coreSize = ParaSettings.CoreSize();
    const std::int32_t position = ReduceModulo(ParaPosition, coreSize);
    // Neither warrior may reach into the other's cells, whichever of them a pair
    // puts first.
    std::int32_t longest = 0;
    for (const TLoadedWarrior& warrior : ParaWarriors)
        longest = std::max(longest, warrior.mWarrior.Size());
    const std::int32_t distance = std::min(position, coreSize - position);
    const std::int32_t required = std::max(ParaSettings.MinDistance(), longest);
    if (distance < required) {
        ParaError = "-F " + std::to_string(ParaPosition) + " puts the second warrior " +
                    std::to_string(distance) + " cells from the first; the minimum distance is " +
                    std::to_string(required) + ".";
        return false;
    }
    return true;
}

namespace {

// A share of a series for one simulator: some warriors of the roster, in battle
// order, and the planned starts of the rounds they fight.
struct TBattleShare {
    std::vector<std::size_t> mWarriors;
    std::vector<std::vector<std::int32_t>> mRounds;
};

// What one share came to.
struct TShareResult {
    std::vector<TBattleWarriorResult> mWarriors; // in the share's order
    TSimulatorSeriesStatistics mStatistics;
    bool mPSpaceRead = false;
    std::string mError;
};

// Every round's starts of one battle of ParaWarriorCount, drawn as one simulator
// draws them.
std::vector<std::vector<std::int32_t>>
DrawBattleRounds(const TsimulatorSettings& ParaSettings, std::int32_t ParaWarriorCount,
                 const std::vector<std::int32_t>& ParaFixed) {
    TRandomWarriorPositionGenerator generator;
    generator.SetCoreSize(ParaSettings.CoreSize());
    generator.SetMaxWarriorSize(ParaSettings.MaxWarriorSize());
    std::vector<std::vector<std::int32_t>> rounds(
        static_cast<std::size_t>(std::max(ParaSettings.MaxRounds(), 0)));
    static const std::vector<std::int32_t> noneFixed;
    for (std::size_t round = 0; round < rounds.size(); ++round)
        generator.PlaceRound(ParaWarriorCount, round == 0 ? ParaFixed : noneFixed, rounds[round]);
    return rounds;
}

// The battles of the series in the order one simulator fights them, each with its
// rounds' starts.
std::vector<TBattleShare> PlanBattles(const TsimulatorSettings& ParaSettings,
                                      std::size_t ParaWarriorCount,
                                      const std::vector<std::int32_t>& ParaFixed) {
    std::vector<TBattleShare> battles;
    if (ParaSettings.BattleType() == sbt_duel) {
        for (std::size_t first = 0; first < ParaWarriorCount; ++first)
            for (std::size_t second = first + 1; second < ParaWarriorCount; ++second)
                battles.push_back({{first, second}, DrawBattleRounds(ParaSettings, 2, ParaFixed)});
    } else {
        TBattleShare battle;
        for (std::size_t i = 0; i < ParaWarriorCount; ++i)
            battle.mWarriors.push_back(i);
        battle.mRounds =
            DrawBattleRounds(ParaSettings, static_cast<std::int32_t>(ParaWarriorCount), ParaFixed);
        battles.push_back(std::move(battle));
    }
    return battles;
}

// One battle's rounds cut into at most ParaParts consecutive stretches.
std::vector<TBattleShare> SplitRounds(const TBattleShare& ParaBattle, std::size_t ParaParts) {
    std::vector<TBattleShare> shares;
    const std::size_t rounds = ParaBattle.mRounds.size();
    const std::size_t parts = std::max<std::size_t>(1, std::min(ParaParts, rounds));
    std::size_t begin = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t end = rounds * (part + 1) / parts;
        shares.push_back({ParaBattle.mWarriors,
                          {ParaBattle.mRounds.begin() + static_cast<std::ptrdiff_t>(begin),
                           ParaBattle.mRounds.begin() + static_cast<std::ptrdiff_t>(end)}});
        begin = end;
    }
    return shares;
}

// A job's simulator, kept from one share to the next: a new one per share cost
// more than many a short share (its core, its warriors' signals, its thread).
class TShareSimulator {
public:
    explicit TShareSimulator(const TsimulatorSettings& ParaSettings)
        : mSettings(ParaSettings), mSimulator(mSettings) {
        mSettings.SetBattleType(sbt_multi);
        mSimulator.SetCoreVisualizer(&mVisualizer);
        // Nobody watches or listens: only the results count.
        mSimulator.SetReporting(false);
        DisableThrottles(mSimulator);
    }

    // Runs a multi battle of the share's warriors for its rounds, each round placed
    // as planned.
    TShareResult Run(const std::vector<TLoadedWarrior>& ParaWarriors, const TBattleShare& ParaShare,
                     const std::atomic<bool>* ParaCancel) {
        mSettings.SetMaxRounds(static_cast<std::int32_t>(ParaShare.mRounds.size()));
        std::vector<TLoadedWarrior> fighters;
        for (const std::size_t index : ParaShare.mWarriors)
            fighters.push_back(ParaWarriors[index]);
        ConfigureVisualizer(mVisualizer, mSettings, static_cast<std::int32_t>(fighters.size()));
        FillRoster(mSimulator, mSettings, fighters);
        mSimulator.SetRoundPositions(ParaShare.mRounds);
        mSimulator.Start();
        WaitUnlessCancelled(ParaCancel);
        return Result();
    }

private:
    void WaitUnlessCancelled(const std::atomic<bool>* ParaCancel) {
        if (ParaCancel == nullptr) {
            mSimulator.WaitForDone();
            return;
        }
        // Looks at the cancel flag a few times a second, so that a long battle
        // ends soon after it is set.
        constexpr std::int32_t cancelPollMilliseconds = 50;
        while (!mSimulator.WaitForDone(cancelPollMilliseconds)) {
            if (ParaCancel->load()) {
                mSimulator.Stop();
                mSimulator.WaitForDone();
                return;
            }
        }
    }

    TShareResult Result() {
        TShareResult result;
        result.mError = mSimulator.RefusalReason();
        result.mStatistics = mSimulator.SeriesStatistics();
        result.mPSpaceRead = mSimulator.PSpaceWasRead();
        const TSimulatorBattle& battle = mSimulator.Battle();
        for (std::int32_t i = 0; i < battle.WarriorCount(); ++i) {
            const TSimulatorWarrior& fought = *battle.GetWarrior(i);
            result.mWarriors.push_back({{}, {}, fought.Score(), fought.Wins(), fought.Ties()});
        }
        return result;
    }

    TsimulatorSettings mSettings;
    TSimulatorCoreVisualizer mVisualizer;
    TSimulator mSimulator; // after the settings and the visualizer it uses
};

// Runs every share, at most ParaJobs at once; the results in the shares' order.
// ParaProgress, when set, hears of every share that ends.
std::vector<TShareResult> RunShares(const TsimulatorSettings& ParaSettings,
                                    const std::vector<TLoadedWarrior>& ParaWarriors,
                                    const std::vector<TBattleShare>& ParaShares,
                                    std::int32_t ParaJobs, const TBattleProgress& ParaProgress = {},
                                    const std::atomic<bool>* ParaCancel = nullptr) {
    std::vector<TShareResult> results(ParaShares.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    const auto work = [&] {
        std::optional<TShareSimulator> simulator;
        for (std::size_t share = next++; share < ParaShares.size(); share = next++) {
            if (ParaCancel != nullptr && ParaCancel->load())
                return;
            if (!simulator)
                simulator.emplace(ParaSettings);
            results[share] = simulator->Run(ParaWarriors, ParaShares[share], ParaCancel);
            const std::size_t done = ++finished;
            if (ParaProgress)
                ParaProgress(done);
        }
    };
    const std::size_t helpers =
        std::min(ParaShares.size(), static_cast<std::size_t>(std::max(ParaJobs, 1))) - 1;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return results;
}

// The shares of the series: whole battles when there are several (a duel series),
// or the rounds of its one battle cut into stretches that the jobs take in turn.
// Rounds differ widely in length (a tie runs every cycle, a quick kill a few
// hundred), so one stretch per job left a job idle while another finished a run of
// ties; several small stretches per job keep every job busy to the end.
std::vector<TBattleShare> ShareOut(std::vector<TBattleShare> ParaBattles, std::int32_t ParaJobs) {
    if (ParaBattles.size() != 1 || ParaJobs <= 1)
        return ParaBattles;
    constexpr std::size_t stretchesPerJob = 8;
    return SplitRounds(ParaBattles.front(), static_cast<std::size_t>(ParaJobs) * stretchesPerJob);
}

} // namespace

std::int32_t BattleJobs(const TBattleOptions& ParaOptions) {
    if (ParaOptions.mJobs)
        return std::max(*ParaOptions.mJobs, 1);
    return static_cast<std::int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
}

bool RunBattleSeries(TsimulatorSettings& ParaSettings,
                     const std::vector<TLoadedWarrior>& ParaWarriors,
                     std::optional<std::int64_t> ParaFixedPosition, TBattleSeriesResult& ParaResult,
                     std::string& ParaError, std::int32_t ParaJobs) {
    std::vector<std::int32_t> fixed;
    if (ParaFixedPosition)
        fixed = {0, ReduceModulo(*ParaFixedPosition, ParaSettings.CoreSize())};
    const std::vector<TBattleShare> battles = PlanBattles(ParaSettings, ParaWarriors.size(), fixed);

    const auto started = std::chrono::steady_clock::now();
    const std::vector<TBattleShare> shares = ShareOut(battles, ParaJobs);
    std::vector<TShareResult> results = RunShares(ParaSettings, ParaWarriors, shares, ParaJobs);
    const bool roundsApart = shares.size() > battles.size();
    if (roundsApart &&
        std::any_of(results.begin(), results.end(),
                    [](const TShareResult& ParaShare) { return ParaShare.mPSpaceRead; }))
        results = RunShares(ParaSettings, ParaWarriors, battles, 1);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started;

    ParaResult = {};
    ParaResult.mSeconds = taken.count();
    for (const TLoadedWarrior& loaded : ParaWarriors)
        ParaResult.mWarriors.push_back({loaded.mWarrior.Name(), loaded.mWarrior.Author(), 0, 0, 0});
    const std::vector<TBattleShare>& run = results.size() == shares.size() ? shares : battles;
    for (std::size_t share = 0; share < results.size(); ++share) {
        const TShareResult& result = results[share];
        if (!result.mError.empty()) {
            ParaError = result.mError;
            return false;
        }
        ParaResult.mStatistics.mRounds += result.mStatistics.mRounds;
        ParaResult.mStatistics.mCycles += result.mStatistics.mCycles;
        ParaResult.mStatistics.mInstructions += result.mStatistics.mInstructions;
        for (std::size_t k = 0; k < result.mWarriors.size(); ++k) {
            TBattleWarriorResult& total = ParaResult.mWarriors[run[share].mWarriors[k]];
            total.mScore += result.mWarriors[k].mScore;
            total.mWins += result.mWarriors[k].mWins;
            total.mTies += result.mWarriors[k].mTies;
        }
    }
    return true;
}

bool RunPairBattles(const TsimulatorSettings& ParaSettings,
                    const std::vector<TLoadedWarrior>& ParaWarriors,
                    const std::vector<TBattlePairing>& ParaPairings,
                    std::optional<std::int64_t> ParaFixedPosition, std::int32_t ParaJobs,
                    std::vector<TPairBattleResult>& ParaResults, std::string& ParaError,
                    const TBattleProgress& ParaProgress, const std::atomic<bool>* ParaCancel) {
    const auto cancelled = [ParaCancel] { return ParaCancel != nullptr && ParaCancel->load(); };
    std::vector<std::int32_t> fixed;
    if (ParaFixedPosition)
        fixed = {0, ReduceModulo(*ParaFixedPosition, ParaSettings.CoreSize())};
    // Placements are drawn here, in the pairings' order, before the battles that use
    // them run: that keeps the results apart from the number of jobs. They are drawn
    // a stretch of battles at a time, since a whole hill's would not fit in memory.
    const std::size_t stretch = static_cast<std::size_t>(std::max(ParaJobs, 1)) * 32;
    ParaResults.clear();
    for (std::size_t begin = 0; begin < ParaPairings.size(); begin += stretch) {
        const std::size_t end = std::min(ParaPairings.size(), begin + stretch);
        std::vector<TBattleShare> battles;
        for (std::size_t i = begin; i < end; ++i)
            battles.push_back({{ParaPairings[i].mFirst, ParaPairings[i].mSecond},
                               DrawBattleRounds(ParaSettings, 2, fixed)});
        TBattleProgress progress;
        if (ParaProgress)
            progress = [&ParaProgress, begin](std::size_t ParaDone) {
                ParaProgress(begin + ParaDone);
            };
        const std::vector<TShareResult> results =
            RunShares(ParaSettings, ParaWarriors, battles, ParaJobs, progress, ParaCancel);
        if (cancelled()) {
            ParaResults.clear();
            ParaError = "Cancelled.";
            return false;
        }
        for (const TShareResult& result : results) {
            if (!result.mError.empty()) {
                ParaError = result.mError;
                return false;
            }
            ParaResults.push_back({result.mWarriors[0], result.mWarriors[1]});
        }
    }
    return true;
}

std::string FormatBattleResults(const TBattleOptions& ParaOptions,
                                const TBattleSeriesResult& ParaResult) {
    std::ostringstream out;
    for (const std::size_t index : OutputOrder(ParaOptions, ParaResult)) {
        const TBattleWarriorResult& warrior = ParaResult.mWarriors[index];
        if (ParaOptions.mHillOutput)
            out << warrior.mWins << ' ' << warrior.mTies << '\n';
        else
            out << warrior.mName << " by " << warrior.mAuthor << " scores " << warrior.mScore
                << '\n';
    }
    if (!ParaOptions.mHillOutput && ParaResult.mWarriors.size() == 2) {
        const TBattleWarriorResult& first = ParaResult.mWarriors[0];
        const TBattleWarriorResult& second = ParaResult.mWarriors[1];
        // In a battle of two every tie is a tie of both.
        out << "Results: " << first.mWins << ' ' << second.mWins << ' ' << first.mTies << '\n';
    }
    if (ParaOptions.mStatistics)
        FormatStatistics(ParaResult, out);
    return out.str();
}

int RunBattleProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                     std::ostream& ParaErr) {
    const auto warriorCount = static_cast<std::int32_t>(ParaOptions.mWarriorFiles.size());
    TsimulatorSettings settings;
    std::string error;
    if (!BuildBattleSettings(ParaOptions, warriorCount, settings, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    TAssemblerSettings assemblerSettings = AssemblerSettingsFor(settings, warriorCount);
    assemblerSettings.mIcws88 = ParaOptions.mIcws88;
    if (const auto fault = CheckAssemblerSettings(assemblerSettings)) {
        ParaErr << "The settings cannot assemble a warrior: " << *fault << '\n';
        return BattleExitRefused;
    }
    std::vector<TLoadedWarrior> warriors;
    if (!LoadAllWarriors(ParaOptions, assemblerSettings, warriors, ParaErr)) {
        ParaErr << "No battle is run.\n";
        return BattleExitRefused;
    }
    if (ParaOptions.mFixedPosition &&
        !CheckFixedPosition(settings, warriors, *ParaOptions.mFixedPosition, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    if (!ParaOptions.mBrief)
        for (const TLoadedWarrior& warrior : warriors)
            ParaOut << warrior.mListing << '\n';

    // The generator drives every random placement; a seed (or the fixed position,
    // as the shared command line does) makes the series repeatable.
    if (ParaOptions.mSeed)
        TProgramRandomGenerator::SetSeed(*ParaOptions.mSeed);
    else if (ParaOptions.mFixedPosition)
        TProgramRandomGenerator::SetSeed(static_cast<std::uint64_t>(
            ReduceModulo(*ParaOptions.mFixedPosition, settings.CoreSize())));

    TBattleSeriesResult result;
    if (!RunBattleSeries(settings, warriors, ParaOptions.mFixedPosition, result, error,
                         BattleJobs(ParaOptions))) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    ParaOut << FormatBattleResults(ParaOptions, result);
    return BattleExitSuccess;
}
