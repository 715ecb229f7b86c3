// The optimiser in-process: how it scores, how it plans its race, and that the race
// keeps the exhaustive search's winner, fights the battles --bench fights, and
// prints the same for any number of jobs.

#include "battle/battle_tournament.h"
#include "battle/optimizer_program.h"
#include "battle/optimizer_search.h"
#include "battle_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

namespace {

using namespace battle_test;
using testing::HasSubstr;

// Each scoring's points for a won and a tied round of two, as the simulator gives
// them: an imp always beats a lone DAT and always ties another imp.
TEST(DuelRoundPoints, AsTheSimulatorAwardsThem) {
    for (const TSimulatorScoringType scoring : {sst_wins_only, sst_wins_plus_ties, sst_survivors}) {
        TBattleSetup setup;
        setup.mSettings.SetMaxRounds(3);
        setup.mSettings.SetMaxCycles(100);
        setup.mSettings.SetScoringType(scoring);
        std::vector<TLoadedWarrior> roster(2);
        std::string error;
        ASSERT_TRUE(
            AssembleBattleWarrior("imp", ImpSource, setup.mAssemblerSettings, roster[0], error));
        ASSERT_TRUE(AssembleBattleWarrior("dat", LoneDatSource, setup.mAssemblerSettings, roster[1],
                                          error));
        TThreadBattleExecutor executor(1);
        std::vector<TPairBattleResult> results;
        ASSERT_TRUE(RunPairBattles(
            setup, roster, {{0, 1}, {0, 0}}, executor,
            [&](std::size_t, const TPairBattleResult& ParaResult) {
                results.push_back(ParaResult);
            },
            error));
        const TDuelRoundPoints points = DuelRoundPoints(scoring);
        EXPECT_EQ(results[0][0].mScore, 3 * points.mWin) << int{scoring};
        EXPECT_EQ(results[1][0].mScore, 3 * points.mTie) << int{scoring};
    }
}

// Rounds scored 300 (won), 100 (tied) and 0 (lost) with wins plus ties.
TEST(CandidateStanding, ScoreAndStandardErrorOverTheRounds) {
    const struct {
        TCandidateStanding mStanding;
        double mScore;
        double mStandardError;
    } cases[] = {
        // 300 100 0 0: mean 100, variance (200² + 0 + 100² + 100²) / 3 = 20000.
        {{4, 1, 1, 4}, 100.0, std::sqrt(20000.0 / 4)},
        // Every round won: no spread.
        {{30, 10, 0, 10}, 300.0, 0.0},
        // One round says nothing of the spread.
        {{3, 1, 0, 1}, 300.0, 0.0},
        {{0, 0, 0, 0}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.mStanding.Score(), c.mScore);
        EXPECT_NEAR(c.mStanding.StandardError({3, 1}), c.mStandardError, 1e-9);
    }
}

TEST(PlanRace, ShapesOfTheSearch) {
    const auto shape = [](const std::vector<TRaceStage>& ParaStages) {
        std::ostringstream text;
        for (const TRaceStage& stage : ParaStages)
            text << stage.mCandidates << '@' << stage.mRounds << ' ';
        return text.str();
    };
    // Few enough candidates for the budget (or for the top): all fight every round.
    EXPECT_EQ(shape(PlanRace(100, 200, 10, 100)), "100@200 ");
    EXPECT_EQ(shape(PlanRace(8, 200, 10, 2)), "8@200 ");
    // 40 candidates, 8 rounds, top 2, budget 10 (80 rounds an opponent): a final of 5
    // costs 40×1 + 20×1 + 10×2 + 5×4 = 100 rounds; one of 4, after a fourth halving,
    // 40×1 + 20×0 + 10×1 + 5×2 + 4×4 = 76.
    EXPECT_EQ(shape(PlanRace(40, 8, 2, 10)), "40@1 20@1 10@2 5@4 4@8 ");
    // A larger budget keeps more in the final, after fewer halvings.
    const std::vector<TRaceStage> stages = PlanRace(1000, 100, 10, 100);
    EXPECT_EQ(shape(stages), "1000@2 500@4 250@7 125@13 63@25 32@50 31@100 ");
}

class Optimizer : public TWarriorFolder {
protected:
    TBattleOptions mOptions;

    void SetUp() override {
        TWarriorFolder::SetUp();
        mOptions.mOptimize = BenchmarkWarrior("stone.red");
        mOptions.mWarriorFiles = {
            (fs::path(QUORVANE_SOURCE_DIR) / "warriors" / "benchmark").string()};
        mOptions.mRounds = 12;
        mOptions.mCycles = 4000;
        mOptions.mSeed = 7;
        mOptions.mScoring = sst_wins_plus_ties;
        mOptions.mJobs = 2;
    }

    static std::string BenchmarkWarrior(const char* ParaName) {
        return (fs::path(QUORVANE_SOURCE_DIR) / "warriors" / "benchmark" / ParaName).string();
    }

    int Run(std::string& ParaOut, std::string& ParaErr) const {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunOptimizeProgram(mOptions, out, err);
        ParaOut = out.str();
        ParaErr = err.str();
        return status;
    }

    std::string RunOk() const {
        std::string out;
        std::string err;
        EXPECT_EQ(Run(out, err), BattleExitSuccess) << err;
        return out;
    }
};

// The first line of the ranking, "1. step=...: score ...".
std::string Winner(const std::string& ParaText) {
    const std::size_t at = ParaText.find("\n1. ");
    return at == std::string::npos ? ""
                                   : ParaText.substr(at + 1, ParaText.find('\n', at + 1) - at - 1);
}

// Forty steps of the stone against the shipped benchmark: raced on a budget of six
// full runs, the winner and its figures are the exhaustive search's, since every
// candidate meets each opponent at the same places.
TEST_F(Optimizer, RaceKeepsTheExhaustiveWinner) {
    mOptions.mVary = {"step=4..160:4"};
    mOptions.mTop = 3;
    mOptions.mBudget = 1000;
    const std::string exhaustive = RunOk();
    mOptions.mBudget = 6;
    const std::string raced = RunOk();
    EXPECT_THAT(raced, HasSubstr("raced in"));
    EXPECT_NE(Winner(exhaustive), "");
    EXPECT_EQ(Winner(raced), Winner(exhaustive)) << exhaustive << raced;
}

TEST_F(Optimizer, SameOutputForOneAndThreeJobs) {
    mOptions.mVary = {"step=4..80:4"};
    mOptions.mBudget = 5;
    for (const bool json : {false, true}) {
        mOptions.mJson = json;
        mOptions.mJobs = 1;
        const std::string one = RunOk();
        mOptions.mJobs = 3;
        EXPECT_EQ(RunOk(), one) << "json " << json;
    }
}

// A candidate's score is what --bench gives the source with that value, with the
// same seed and settings.
TEST_F(Optimizer, ScoreIsTheBenchmarkScore) {
    mOptions.mVary = {"step=36..40:4"};
    const std::string optimized = RunOk();
    const std::smatch found = [&] {
        std::smatch match;
        std::regex_search(optimized, match, std::regex("step=(\\d+): score ([0-9.]+)"));
        return match;
    }();
    ASSERT_EQ(found.size(), 3u) << optimized;
    std::string source = program_run::ReadWholeFile(*mOptions.mOptimize);
    source.replace(source.find("3364"), 4, found[1].str());
    TBattleOptions bench = mOptions;
    bench.mOptimize.reset();
    bench.mBench = true;
    bench.mWarriorFiles.push_back(Write("candidate.red", source));
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunTournamentProgram(bench, out, err), BattleExitSuccess) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("Average score: " + found[2].str() + "\n"));
}

// Candidates that do not assemble or break an ;assert are reported and not fought;
// names the source lacks, and ranges that are not ranges, refuse the run.
TEST_F(Optimizer, RefusedCandidatesAndRefusedNames) {
    // A FOR count of 0 leaves no instruction; 3 breaks the ;assert on line 2.
    const std::string looper = Write("looper.red", ";redcode\n;assert n != 3\n"
                                                   "n equ 2\n"
                                                   "    for n\n"
                                                   "    jmp 0\n"
                                                   "    rof\n");
    mOptions.mOptimize = looper;
    mOptions.mVary = {"n=0..4"};
    mOptions.mJson = true;
    std::string out;
    std::string err;
    ASSERT_EQ(Run(out, err), BattleExitSuccess) << err;
    EXPECT_THAT(err, HasSubstr(looper + " [n=0]: refused: "));
    EXPECT_THAT(err, HasSubstr(looper + " [n=3]:2: refused: "));
    EXPECT_THAT(out, HasSubstr("\"refused\": [\n    {\"values\": {\"n\": 0}"));
    EXPECT_THAT(out, HasSubstr("{\"values\": {\"n\": 3}, \"line\": 2"));
    EXPECT_THAT(out, HasSubstr("\"stages\": [{\"candidates\": 3, "));

    const struct {
        std::vector<std::string> mVary;
        const char* mMessage;
    } refusals[] = {
        {{"gap=1..3"}, "no EQU defines 'gap'; no battle is run."},
        {{"n=1..3", "n=2..4"}, "'n' is varied twice"},
        {{"n=3..1"}, "FROM must not be above TO"},
        {{"n=1..3:0"}, "STEP must be at least 1"},
        {{"n=1-3"}, "is not NAME=FROM..TO[:STEP]"},
        {{}, "needs at least one --vary"},
    };
    mOptions.mJson = false;
    for (const auto& c : refusals) {
        mOptions.mVary = c.mVary;
        EXPECT_EQ(Run(out, err), BattleExitRefused) << c.mMessage;
        EXPECT_THAT(err, HasSubstr(c.mMessage));
        EXPECT_EQ(out, "");
    }
    mOptions.mVary = {"gap=1..3"};
    Run(out, err);
    EXPECT_THAT(err, HasSubstr(looper + ": no EQU defines 'gap'"));
}

// The reader dies unless P-space says it lost the round before; rounds fought apart
// in the race's stages would not see that, so its battles are fought again whole:
// the finalists' figures are the exhaustive search's.
TEST_F(Optimizer, PSpaceReadersAreFoughtWhole) {
    mOptions.mOptimize = Write("reader.red", std::string(PSpaceReaderSource) + "pad equ 1\n");
    mOptions.mWarriorFiles = {Write("imp.red", ImpSource)};
    mOptions.mVary = {"pad=1..8"};
    mOptions.mRounds = 6;
    mOptions.mCycles = 200;
    mOptions.mTop = 2;
    mOptions.mBudget = 1000;
    const std::string exhaustive = RunOk();
    mOptions.mBudget = 2;
    const std::string raced = RunOk();
    EXPECT_THAT(raced, HasSubstr("raced in"));
    const auto ranking = [](const std::string& ParaText) {
        return ParaText.substr(ParaText.find('\n') + 1);
    };
    // Each reader loses and ties in turn. Stages of 2, 3 and 6 rounds: rounds 3..5
    // fought apart would begin with a loss where the whole battle ties.
    EXPECT_THAT(exhaustive, HasSubstr("pad=1: score 50.00 (standard error 22.36), wins 0, "
                                      "losses 3, ties 3 in 6 rounds\n"));
    EXPECT_EQ(ranking(raced), ranking(exhaustive));
}

} // namespace
