/*
 * Runs the --optima command: it checks the core size, the output format and an optional step
 * range, has ScoreSteps score each step, and writes the scores as ranked text, JSON or CSV. The
 * three scorings live in one table of member pointers, so the text report ranks by each in a
 * single loop. JSON and CSV list every step unranked, in the order ScoreSteps returned them.
 */
#include "battle/optima_program.h"

#include "battle/battle_setup.h"
#include "battle/optimizer_candidates.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <sstream>

namespace {

// Best shown per scoring.
constexpr std::size_t OptimaBest = 20;

// A scoring holds its heading, the member of TStepScores it ranks by, and whether larger numbers
// rank first.
struct TScoring {
    const char* mTitle;
    std::int64_t TStepScores::*mScore;
    bool mHigherIsBetter;
};

const TScoring Scorings[] = {
    {"Closest previous hit (higher is better)", &TStepScores::mClosestHit, true},
    {"Distance from the midpoint (lower is better)", &TStepScores::mMidpoint, false},
    {"Bomb-free space (lower is better)", &TStepScores::mBombFree, false},
};

} // namespace

std::string FormatOptimaText(std::int32_t ParaCoreSize, const std::vector<TStepScores>& ParaScores,
                             std::size_t ParaBest) {
    std::ostringstream out;
    // The range comes from the first and last entries as given, and an empty score list prints
    // "Steps 0..0".
    out << "Steps " << (ParaScores.empty() ? 0 : ParaScores.front().mStep) << ".."
        << (ParaScores.empty() ? 0 : ParaScores.back().mStep) << " in a core of " << ParaCoreSize
        << " cells.\n";
    for (const TScoring& scoring : Scorings) {
        // Indices are sorted instead of the scores, so each scoring ranks the same vector without
        // copying it.
        std::vector<std::size_t> order(ParaScores.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Equal scores keep the smaller step first.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t ParaA, std::size_t ParaB) {
            const std::int64_t a = ParaScores[ParaA].*scoring.mScore;
            const std::int64_t b = ParaScores[ParaB].*scoring.mScore;
            return scoring.mHigherIsBetter ? a > b : a < b;
        });
        out << '\n' << scoring.mTitle << ":\n";
        for (std::size_t i = 0; i < order.size() && i < ParaBest; ++i) {
            const TStepScores& step = ParaScores[order[i]];
            // Each line also shows gcd(step, core size): step 4 in a core of 8000 gives 4, and
            // step 3 gives 1.
            out << i + 1 << ". step " << step.mStep << " (mod "
                << std::gcd(step.mStep, ParaCoreSize) << "): closest hit " << step.mClosestHit
                << ", midpoint " << step.mMidpoint << ", bomb-free " << step.mBombFree << '\n';
        }
    }
    return out.str();
}

std::string FormatOptimaJson(std::int32_t ParaCoreSize,
                             const std::vector<TStepScores>& ParaScores) {
    std::ostringstream out;
    out << "{\"coresize\": " << ParaCoreSize << ", \"steps\": [";
    for (std::size_t i = 0; i < ParaScores.size(); ++i) {
        const TStepScores& step = ParaScores[i];
        // A comma goes before every entry but the first. With no steps the output is the opening,
        // a line break and "]}".
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"step\": " << step.mStep
            << ", \"closest_hit\": " << step.mClosestHit << ", \"midpoint\": " << step.mMidpoint
            << ", \"bomb_free\": " << step.mBombFree << "}";
    }
    out << "\n]}\n";
    return out.str();
}

std::string FormatOptimaCsv(const std::vector<TStepScores>& ParaScores) {
    std::ostringstream out;
    out << "step,closest_hit,midpoint,bomb_free\n";
    for (const TStepScores& step : ParaScores)
        out << step.mStep << ',' << step.mClosestHit << ',' << step.mMidpoint << ','
            << step.mBombFree << '\n';
    return out.str();
}

int RunOptimaProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                     std::ostream& ParaErr) {
    // A missing --optima reads as 0 and so fails the range check like any size below 2.
    const std::int32_t coreSize = ParaOptions.mOptima.value_or(0);
    if (coreSize < 2 || coreSize > MaxOptimaCoreSize) {
        ParaErr << "--optima takes a core size of 2.." << MaxOptimaCoreSize << " cells.\n";
        return BattleExitRefused;
    }
    if (ParaOptions.mJson && ParaOptions.mCsv) {
        ParaErr << "Give at most one of --json and --csv.\n";
        return BattleExitRefused;
    }
    // By default every step from 1 to half the core is scored, e.g. 1..4000 for 8000 cells. A
    // --vary range may instead reach up to coreSize-1, and its name is parsed but compared with
    // nothing here.
    TVaryRange steps{"step", 1, coreSize / 2, 1};
    if (ParaOptions.mVary.size() > 1) {
        ParaErr << "--optima takes one --vary STEP=FROM..TO[:STRIDE], the steps to score.\n";
        return BattleExitRefused;
    }
    if (ParaOptions.mVary.size() == 1) {
        std::string error;
        if (!ParseVaryRange(ParaOptions.mVary.front(), steps, error)) {
            ParaErr << "--vary " << error << ".\n";
            return BattleExitRefused;
        }
        if (steps.mFrom < 1 || steps.mTo >= coreSize) {
            ParaErr << "--vary: the steps must lie within 1.." << coreSize - 1 << ".\n";
            return BattleExitRefused;
        }
    }
    // FROM and TO lie within 1..coreSize-1 after the checks above, so their casts to 32 bits keep
    // their values.
    const std::vector<TStepScores> scores = ScoreSteps(
        coreSize, static_cast<std::int32_t>(steps.mFrom), static_cast<std::int32_t>(steps.mTo),
        static_cast<std::int32_t>(steps.mStep), BattleJobs(ParaOptions));
    // At most one of the two flags can be set here. Text, the default, shows the best OptimaBest
    // steps of each scoring.
    if (ParaOptions.mJson)
        ParaOut << FormatOptimaJson(coreSize, scores);
    else if (ParaOptions.mCsv)
        ParaOut << FormatOptimaCsv(scores);
    else
        ParaOut << FormatOptimaText(coreSize, scores, OptimaBest);
    return BattleExitSuccess;
}
