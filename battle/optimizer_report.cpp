/*
 * Formats a search, finished or interrupted, for output. Plain text shows the best mTop
 * candidates, JSON and CSV give rows for every candidate that fought, and a separate listing of
 * refused candidates goes to ParaErr. Every format reads the same search state: the candidate
 * list, the standings in the same index order, and the ranking from best. TopRanks turns that
 * ranking into the rank that JSON and CSV show only for the best mTop.
 */
#include "battle/optimizer_report.h"

#include "battle/battle_text.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace {

// Candidate number -> rank (1 is the best) for the best mTop.
std::map<std::size_t, std::size_t> TopRanks(const TOptimizerReport& ParaReport) {
    std::map<std::size_t, std::size_t> ranks;
    // A candidate number absent from the map is unranked. For example, mTop 2 with ranking {7, 3,
    // 9} gives {7: 1, 3: 2}.
    const std::vector<std::size_t> ranking = ParaReport.mSearch.Ranking();
    for (std::size_t i = 0; i < ranking.size() && i < ParaReport.mTop; ++i)
        ranks[ranking[i]] = i + 1;
    return ranks;
}

std::string JsonValues(const TOptimizerReport& ParaReport,
                       const std::vector<std::int64_t>& ParaValues) {
    std::string text = "{";
    const std::vector<TVaryRange>& ranges = ParaReport.mGrid.Ranges();
    // Values are read by range position, so ParaValues needs one entry per range, in the grid's
    // order.
    for (std::size_t k = 0; k < ranges.size(); ++k)
        text += (k > 0 ? ", " : "") + JsonQuoted(ranges[k].mName) + ": " +
                std::to_string(ParaValues[k]);
    return text + "}";
}

std::size_t RefusedCount(const TOptimizerReport& ParaReport) {
    const auto& candidates = ParaReport.mSearch.Candidates().mCandidates;
    return static_cast<std::size_t>(std::count_if(
        candidates.begin(), candidates.end(),
        [](const TOptimizerCandidate& ParaCandidate) { return ParaCandidate.mRefused; }));
}

} // namespace

std::string FormatOptimizerText(const TOptimizerReport& ParaReport) {
    const TOptimizerSearch& search = ParaReport.mSearch;
    const std::vector<std::size_t> ranking = search.Ranking();
    // shown is capped both at mTop and at the number of ranked candidates. A ranking shorter than
    // mTop prints every candidate it holds.
    const std::size_t shown = std::min(ranking.size(), ParaReport.mTop);
    const std::size_t candidates = search.Candidates().mCandidates.size();
    const std::size_t refused = RefusedCount(ParaReport);
    std::ostringstream out;
    if (ParaReport.mInterrupted)
        out << "Interrupted in stage " << search.StagesDone() + 1 << " of "
            << search.Stages().size() << "; the best so far";
    else
        out << "Best " << shown;
    out << " of " << candidates << " candidates";
    if (refused > 0)
        out << " (" << refused << " refused)";
    out << " against " << search.Opponents().size()
        << (search.Opponents().size() == 1 ? " warrior" : " warriors");
    // The stage count is printed only when there was more than one stage.
    if (search.Stages().size() > 1)
        out << ", raced in " << search.Stages().size() << " stages";
    out << ":\n";
    for (std::size_t i = 0; i < shown; ++i) {
        const std::size_t number = ranking[i];
        const TCandidateStanding& standing = search.Standings()[number];
        out << i + 1 << ". "
            << ParaReport.mGrid.Describe(search.Candidates().mCandidates[number].mValues)
            << ": score " << FormatNumber(standing.Score(), 2) << " (standard error "
            << FormatNumber(standing.StandardError(ParaReport.mPoints), 2) << "), wins "
            << standing.mWins << ", losses " << standing.Losses() << ", ties " << standing.mTies
            << " in " << standing.mRounds << " rounds\n";
    }
    return out.str();
}

std::string FormatOptimizerJson(const TOptimizerReport& ParaReport) {
    const TOptimizerSearch& search = ParaReport.mSearch;
    const std::map<std::size_t, std::size_t> ranks = TopRanks(ParaReport);
    std::ostringstream out;
    out << "{\n  \"opponents\": " << search.Opponents().size() << ",\n  \"stages\": [";
    for (std::size_t i = 0; i < search.Stages().size(); ++i)
        out << (i == 0 ? "" : ", ") << "{\"candidates\": " << search.Stages()[i].mCandidates
            << ", \"rounds\": " << search.Stages()[i].mRounds << "}";
    out << "],\n  \"complete\": " << (ParaReport.mInterrupted ? "false" : "true")
        << ",\n  \"candidates\": [";
    const auto& candidates = search.Candidates().mCandidates;
    bool first = true;
    // Candidates are written in grid order, with refused ones skipped. first decides whether a
    // comma goes before an entry, so the list stays valid JSON even when the first candidates are
    // refused.
    for (std::size_t number = 0; number < candidates.size(); ++number) {
        if (candidates[number].mRefused)
            continue;
        const TCandidateStanding& standing = search.Standings()[number];
        out << (first ? "\n    " : ",\n    ")
            << "{\"values\": " << JsonValues(ParaReport, candidates[number].mValues)
            << ", \"score\": " << FormatNumber(standing.Score(), 4)
            << ", \"rounds\": " << standing.mRounds << ", \"wins\": " << standing.mWins
            << ", \"losses\": " << standing.Losses() << ", \"ties\": " << standing.mTies
            << ", \"stderr\": " << FormatNumber(standing.StandardError(ParaReport.mPoints), 4);
        // Only the best mTop carry a "rank" key; for the others the key is left out rather than
        // written as null.
        if (const auto rank = ranks.find(number); rank != ranks.end())
            out << ", \"rank\": " << rank->second;
        out << "}";
        first = false;
    }
    out << "\n  ],\n  \"refused\": [";
    first = true;
    for (const TOptimizerCandidate& candidate : candidates) {
        if (!candidate.mRefused)
            continue;
        // The refusal line is written as stored, even when it is 0, a value the text listing
        // leaves out.
        out << (first ? "\n    " : ",\n    ")
            << "{\"values\": " << JsonValues(ParaReport, candidate.mValues)
            << ", \"line\": " << candidate.mRefusalLine
            << ", \"reason\": " << JsonQuoted(candidate.mRefusal) << "}";
        first = false;
    }
    out << "\n  ]\n}\n";
    return out.str();
}

std::string FormatOptimizerCsv(const TOptimizerReport& ParaReport) {
    const TOptimizerSearch& search = ParaReport.mSearch;
    const std::map<std::size_t, std::size_t> ranks = TopRanks(ParaReport);
    std::ostringstream out;
    // The heading row has one column per varied name in grid order, then the fixed columns. Each
    // data row writes its values in that same order.
    for (const TVaryRange& range : ParaReport.mGrid.Ranges())
        out << CsvField(range.mName) << ',';
    out << "score,stderr,rounds,wins,losses,ties,rank\n";
    const auto& candidates = search.Candidates().mCandidates;
    for (std::size_t number = 0; number < candidates.size(); ++number) {
        if (candidates[number].mRefused)
            continue;
        const TCandidateStanding& standing = search.Standings()[number];
        for (const std::int64_t value : candidates[number].mValues)
            out << value << ',';
        out << FormatNumber(standing.Score(), 4) << ','
            << FormatNumber(standing.StandardError(ParaReport.mPoints), 4) << ','
            << standing.mRounds << ',' << standing.mWins << ',' << standing.Losses() << ','
            << standing.mTies << ',';
        // Rank is the last field and is left empty outside the best mTop, so every row keeps the
        // same column count.
        if (const auto rank = ranks.find(number); rank != ranks.end())
            out << rank->second;
        out << '\n';
    }
    return out.str();
}

std::string FormatRefusedCandidates(const TOptimizerReport& ParaReport, const std::string& ParaFile,
                                    std::size_t ParaLimit) {
    std::ostringstream out;
    std::size_t shown = 0;
    for (const TOptimizerCandidate& candidate : ParaReport.mSearch.Candidates().mCandidates) {
        if (!candidate.mRefused)
            continue;
        // shown counts every refused candidate, including those past ParaLimit that are not
        // printed. With ParaLimit 20 and 25 refused, 20 lines are printed and the tail reads "...
        // and 5 more".
        if (shown++ >= ParaLimit)
            continue;
        out << ParaFile << " [" << ParaReport.mGrid.Describe(candidate.mValues) << "]:";
        // A refusal line of 0 is omitted, which gives "FILE [VALUES]: refused: TEXT".
        if (candidate.mRefusalLine > 0)
            out << candidate.mRefusalLine << ':';
        out << " refused: " << candidate.mRefusal << '\n';
    }
    if (shown > ParaLimit)
        out << "... and " << shown - ParaLimit << " more candidates refused.\n";
    return out.str();
}
