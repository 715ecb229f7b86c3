/*
 * Runs an --optimize search from parsed options. It checks the options, reads the warrior source
 * and loads the opponents. It then assembles one candidate per point of the grid of varied
 * constants, hands them all to TOptimizerSearch and prints its report. The facts from DescribeRun
 * and the setup's seed tie a results file to exactly this run, so --resume feeds recorded battles
 * back through SetRecord while mOnFought appends new ones. Failures before the search print one
 * line to ParaErr and return BattleExitRefused; a failed write during the search only changes the
 * exit status.
 */
#include "battle/optimizer_program.h"

#include "battle/battle_progress_line.h"
#include "battle/battle_setup.h"
#include "battle/battle_text.h"
#include "battle/optimizer_candidates.h"
#include "battle/optimizer_report.h"
#include "battle/optimizer_results_file.h"
#include "battle/optimizer_search.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// Refused candidates listed one by one; beyond these, only how many.
constexpr std::size_t RefusedShown = 20;

// Checks the options that need no file access before anything is read. Each --vary text is parsed
// into a TVaryRange in the order given, and ParaRanges keeps that order for the grid and the run
// description. A parse error has the "--vary " prefix and a closing full stop put around the
// parser's message.
bool CheckOptions(const TBattleOptions& ParaOptions, std::vector<TVaryRange>& ParaRanges,
                  std::string& ParaError) {
    if (ParaOptions.mJson && ParaOptions.mCsv) {
        ParaError = "Give at most one of --json and --csv.";
        return false;
    }
    if (ParaOptions.mVary.empty()) {
        ParaError = "--optimize needs at least one --vary NAME=FROM..TO[:STEP].";
        return false;
    }
    if (ParaOptions.mWarriorFiles.empty()) {
        ParaError = "--optimize needs the sets to fight: warrior files or folders of them.";
        return false;
    }
    if (ParaOptions.mTop < 1 || ParaOptions.mBudget < 1) {
        ParaError = "--top and --budget must be at least 1.";
        return false;
    }
    for (const std::string& text : ParaOptions.mVary) {
        TVaryRange range;
        if (!ParseVaryRange(text, range, ParaError)) {
            ParaError = "--vary " + ParaError + ".";
            return false;
        }
        ParaRanges.push_back(std::move(range));
    }
    return true;
}

// The warrior's source; refused when it cannot be read or is a binary warrior file.
bool ReadSource(const std::string& ParaFile, std::string& ParaSource, std::string& ParaError) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWarriorFile(ParaFile, bytes, ParaError))
        return false;
    TRedcodeWarrior binary;
    // The binary check runs only after the read has succeeded, so a read error is reported first.
    // Bytes that do not parse as a binary warrior are taken as source text, byte for byte.
    if (ReadBinaryWarrior(bytes, binary)) {
        ParaError = ParaFile + ": a binary warrior file has no constants to vary";
        return false;
    }
    ParaSource.assign(bytes.begin(), bytes.end());
    return true;
}

// What the run is, one fact a line, for its results file: everything that decides
// which battles it fights and how they end.
std::vector<std::string> DescribeRun(const TBattleOptions& ParaOptions,
                                     const TBattleSetup& ParaSetup, const std::string& ParaSource,
                                     const TCandidateGrid& ParaGrid,
                                     const std::vector<TLoadedWarrior>& ParaOpponents) {
    // Each fact becomes a "run " line of the results file, and Open compares these lines as an
    // ordered list. Changing the order or the wording of any fact makes earlier results files
    // count as another run.
    std::vector<std::string> facts;
    facts.push_back("warrior " + Fingerprint(ParaSource));
    for (const TVaryRange& range : ParaGrid.Ranges())
        facts.push_back("vary " + range.mName + '=' + std::to_string(range.mFrom) + ".." +
                        std::to_string(range.mTo) + ':' + std::to_string(range.mStep));
    // Each opponent is fingerprinted by its listing and pin together, index by index, with -1 when
    // there is no pin. Reordering the sets or changing a pin therefore changes the facts.
    for (std::size_t i = 0; i < ParaOpponents.size(); ++i)
        facts.push_back("opponent " + std::to_string(i) + ' ' +
                        Fingerprint(ParaOpponents[i].mListing + ' ' +
                                    std::to_string(ParaOpponents[i].mPin.value_or(-1))));
    const TsimulatorSettings& settings = ParaSetup.mSettings;
    std::ostringstream battle;
    // One line gathers every simulator setting listed here, together with --icws88 and the fixed
    // position. The scoring type is written as its integer value.
    battle << "settings core " << settings.CoreSize() << " cycles " << settings.MaxCycles()
           << " processes " << settings.MaxProcesses() << " length " << settings.MaxWarriorSize()
           << " distance " << settings.MinDistance() << " pspace " << settings.PSpaceSize()
           << " rounds " << settings.MaxRounds() << " scoring " << int{settings.ScoringType()}
           << " icws88 " << (ParaOptions.mIcws88 ? 1 : 0) << " fixed "
           << (ParaSetup.mFixedPosition ? std::to_string(*ParaSetup.mFixedPosition) : "none");
    facts.push_back(battle.str());
    facts.push_back("race budget " + std::to_string(ParaOptions.mBudget) + " top " +
                    std::to_string(ParaOptions.mTop));
    return facts;
}

std::string ProgressText(const TOptimizerProgress& ParaProgress, const TOptimizerSearch& ParaSearch,
                         const TCandidateGrid& ParaGrid, const TProgressLine& ParaLine) {
    // mStage counts from zero, so the first stage is shown as "Stage 1/N".
    std::string text = "Stage " + std::to_string(ParaProgress.mStage + 1) + '/' +
                       std::to_string(ParaProgress.mStages) + ", candidates " +
                       std::to_string(ParaProgress.mCandidatesDone) + '/' +
                       std::to_string(ParaProgress.mStageCandidates);
    // mBest indexes both the candidate list and the standings, so those two must stay in the same
    // order.
    if (ParaProgress.mBest) {
        const std::size_t best = *ParaProgress.mBest;
        text += ", best " + ParaGrid.Describe(ParaSearch.Candidates().mCandidates[best].mValues) +
                " (" + FormatNumber(ParaSearch.Standings()[best].Score(), 2) + ")";
    }
    // Battles taken from a results file cost nothing: the time left is estimated
    // from those fought in this run.
    const double fought = ParaProgress.mRoundsDone - ParaProgress.mRoundsRecalled;
    // For example, with 1000 rounds planned, 400 recalled and 600 done, Timing is given 200 fought
    // of 600 to fight in this run.
    return text + ", " +
           ParaLine.Timing(fought, ParaProgress.mRoundsPlanned - ParaProgress.mRoundsRecalled);
}

} // namespace

int RunOptimizeProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                       std::ostream& ParaErr) {
    // The executor is owned here and lives until the whole search and its report are done.
    const std::unique_ptr<TBattleExecutor> executor = MakeBattleExecutor(BattleJobs(ParaOptions));
    return RunOptimizeProgram(ParaOptions, *executor, ParaOut, ParaErr);
}

int RunOptimizeProgram(const TBattleOptions& ParaOptions, TBattleExecutor& ParaExecutor,
                       std::ostream& ParaOut, std::ostream& ParaErr) {
    const std::string file = ParaOptions.mOptimize.value_or("");
    std::vector<TVaryRange> ranges;
    std::string error;
    // refuse prints the message with a line break and yields BattleExitRefused, so each early
    // return writes one line of error text.
    const auto refuse = [&ParaErr](const std::string& ParaText) {
        ParaErr << ParaText << '\n';
        return BattleExitRefused;
    };
    if (!CheckOptions(ParaOptions, ranges, error))
        return refuse(error);
    // Every battle is a duel of the candidate and one opponent.
    TBattleOptions duelOptions = ParaOptions;
    // The copy differs from the options only in the duel flag. The 2 passed to PrepareBattleSetup
    // is the number of warriors in each battle.
    duelOptions.mDuel = true;
    TBattleSetup setup;
    if (!PrepareBattleSetup(duelOptions, 2, setup, error))
        return refuse(error);
    if (setup.mSettings.MaxRounds() < 1)
        return refuse("--optimize needs at least one round.");
    std::string source;
    if (!ReadSource(file, source, error))
        return refuse(error);
    // A message from CheckVariedConstants stops the run before any opponent is loaded.
    if (const auto fault = CheckVariedConstants(source, ranges))
        return refuse(file + ": " + *fault + "; no battle is run.");

    // Only an empty result stops the run. ParaErr is handed to both calls for their own messages.
    std::vector<TLoadedWarrior> opponents = LoadWarriorSet(
        ExpandWarriorSet(ParaOptions.mWarriorFiles, ParaErr), setup.mAssemblerSettings, ParaErr);
    if (opponents.empty())
        return refuse("The sets hold no warrior that loads; no battle is run.");
    const TCandidateGrid grid(ranges);
    const std::optional<std::uint64_t> count = grid.Count();
    // An empty count is refused in the same way as one above MaxCandidates, before any candidate
    // is assembled.
    if (!count || *count > MaxCandidates)
        return refuse("The ranges make more than " + std::to_string(MaxCandidates) +
                      " candidates; narrow them or take a larger STEP.");
    TCandidateSet candidates = AssembleCandidates(file, source, grid, setup.mAssemblerSettings);
    // The opponents are copied into fighters because they are moved into the search below. The
    // first-round start check sees every warrior: the opponents first, then the candidates'
    // warriors.
    std::vector<TLoadedWarrior> fighters = opponents;
    fighters.insert(fighters.end(), candidates.mWarriors.begin(), candidates.mWarriors.end());
    if (!CheckFirstRoundStarts(setup, fighters, error))
        return refuse(error);
    // The description and both sizes are taken here, before opponents and candidates are moved
    // into the search and left in a moved-from state.
    const std::vector<std::string> run = DescribeRun(ParaOptions, setup, source, grid, opponents);
    const std::size_t accepted = candidates.mAccepted.size();
    const std::size_t opponentCount = opponents.size();

    TOptimizerSearch search(
        setup, std::move(opponents), std::move(candidates),
        PlanRace(accepted, setup.mSettings.MaxRounds(), ParaOptions.mTop, ParaOptions.mBudget));
    // The report holds references to search and grid, so it may only be formatted while both are
    // alive. The false is mInterrupted, which is set on a copy once the run ends.
    const TOptimizerReport report{search, grid, DuelRoundPoints(setup.mSettings.ScoringType()),
                                  static_cast<std::size_t>(ParaOptions.mTop), false};
    // Refusals are listed before the accepted check, so that when no candidate assembles the user
    // still sees why each one was refused.
    ParaErr << FormatRefusedCandidates(report, file, RefusedShown);
    if (accepted == 0)
        return refuse("No candidate assembles; no battle is run.");

    TOptimizerResultsFile results;
    if (ParaOptions.mResumeFile) {
        TOptimizerRecord record;
        // Open may replace setup.mSeed with the seed stored in the file. It also fills record with
        // the battles already fought, which the search is then given.
        if (!results.Open(*ParaOptions.mResumeFile, run, *count, opponentCount, ParaOptions.mSeed,
                          setup.mSeed, record, error))
            return refuse(error);
        search.SetRecord(std::move(record));
        // Called for each battle the search fights. Only the first write failure is kept in error,
        // with errno read just after the failed write. The callback does not stop the search.
        search.mOnFought = [&](const TOptimizerWorkKey& ParaKey,
                               const TOptimizerWorkResult& ParaResult) {
            if (!results.Append(ParaKey, ParaResult) && error.empty())
                error = results.File() + ": cannot write the results: " + std::strerror(errno);
        };
    }
    TProgressLine progress(ParaErr);
    if (ParaOptions.mProgress)
        search.mOnProgress = [&](const TOptimizerProgress& ParaProgress) {
            progress.Draw(ProgressText(ParaProgress, search, grid, progress));
        };
    std::string failure;
    const bool finished = search.Run(ParaExecutor, ParaOptions.mInterrupt, failure);
    // Finish is called before the write error or refusal below reach ParaErr.
    if (ParaOptions.mProgress)
        progress.Finish();
    if (!error.empty())
        ParaErr << error << '\n';
    // A search that stopped with a failure message is refused without a report. One that stopped
    // without a message was interrupted, and its best so far is still printed.
    if (!finished && !failure.empty())
        return refuse(failure);

    // mInterrupted is set on a copy because report is const.
    TOptimizerReport shown = report;
    shown.mInterrupted = !finished;
    if (ParaOptions.mJson)
        ParaOut << FormatOptimizerJson(shown);
    else if (ParaOptions.mCsv)
        ParaOut << FormatOptimizerCsv(shown);
    else
        ParaOut << FormatOptimizerText(shown);
    // Results the file did not take are lost to the next --resume: no success.
    if (finished)
        return error.empty() ? BattleExitSuccess : BattleExitOutputLost;
    // An interrupted run returns BattleExitInterrupted even when a write also failed. The resume
    // hint is given only when a results file was named.
    ParaErr << "Interrupted";
    if (ParaOptions.mResumeFile)
        ParaErr << "; --resume " << *ParaOptions.mResumeFile << " goes on from here";
    ParaErr << ".\n";
    return BattleExitInterrupted;
}
