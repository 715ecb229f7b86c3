/*
 * Turns --vary texts into ranges, numbers every combination of their values and builds one
 * assembled warrior per combination. ParseVaryRange checks each range, and TCandidateGrid maps a
 * combination number to one value per range by mixed-radix counting. AssembleCandidates walks the
 * numbers, writes the values into the source through ReplaceEquConstants and assembles the result,
 * keeping refusals beside the accepted warriors. CheckVariedConstants does one trial replacement
 * with the FROM values, so bad names are reported before any candidate is built.
 */
#include "battle/optimizer_candidates.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>

namespace {

// The whole text must be the number. A leading '+' is allowed, while overflow, trailing characters
// or an empty text fail.
bool ParseWholeNumber(std::string_view ParaText, std::int64_t& ParaValue) {
    std::string_view digits = ParaText;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), ParaValue);
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
}

bool IsName(std::string_view ParaText) {
    const auto start = [](char ParaChar) {
        return (ParaChar >= 'a' && ParaChar <= 'z') || (ParaChar >= 'A' && ParaChar <= 'Z') ||
               ParaChar == '_';
    };
    return !ParaText.empty() && start(ParaText.front()) &&
           std::all_of(ParaText.begin(), ParaText.end(), [&](char ParaChar) {
               return start(ParaChar) || (ParaChar >= '0' && ParaChar <= '9');
           });
}

// Why a candidate is refused: the first error the assembler reported, else ParaError.
void NoteRefusal(const TLoadedWarrior& ParaWarrior, const std::string& ParaError,
                 TOptimizerCandidate& ParaCandidate) {
    // The first assembler error wins over ParaError because it carries a source line. Without one,
    // ParaError stands and mRefusalLine keeps its 0.
    ParaCandidate.mRefused = true;
    ParaCandidate.mRefusal = ParaError;
    for (const TAssemblerMessage& message : ParaWarrior.mMessages) {
        if (message.mSeverity == ams_error) {
            ParaCandidate.mRefusal = message.mText;
            ParaCandidate.mRefusalLine = message.mLine;
            return;
        }
    }
}

} // namespace

bool ParseVaryRange(std::string_view ParaText, TVaryRange& ParaRange, std::string& ParaError) {
    // The text is split at the first '=' and the first "..", which must follow it. Example:
    // "step=5..20:5" gives name "step", from 5, to 20 and stride 5, so the values are 5, 10, 15
    // and 20 (Count (20-5)/5+1 = 4).
    const std::string shape = "'" + std::string(ParaText) + "' is not NAME=FROM..TO[:STEP]";
    const std::size_t equals = ParaText.find('=');
    const std::size_t dots = ParaText.find("..");
    if (equals == std::string_view::npos || dots == std::string_view::npos || dots < equals) {
        ParaError = shape;
        return false;
    }
    TVaryRange range;
    range.mName = std::string(ParaText.substr(0, equals));
    const std::string_view from = ParaText.substr(equals + 1, dots - equals - 1);
    std::string_view to = ParaText.substr(dots + 2);
    std::string_view step = "1";
    // The stride follows a ':' in the TO part, and without one it is "1".
    if (const std::size_t colon = to.find(':'); colon != std::string_view::npos) {
        step = to.substr(colon + 1);
        to = to.substr(0, colon);
    }
    if (!IsName(range.mName) || !ParseWholeNumber(from, range.mFrom) ||
        !ParseWholeNumber(to, range.mTo) || !ParseWholeNumber(step, range.mStep)) {
        ParaError = shape;
        return false;
    }
    // Bounding FROM and TO also keeps TO - FROM below 2^32, so Count cannot overflow.
    if (std::max(std::abs(range.mFrom), std::abs(range.mTo)) > MaxVaryMagnitude) {
        ParaError = "'" + std::string(ParaText) + "': the values must lie within -" +
                    std::to_string(MaxVaryMagnitude) + ".." + std::to_string(MaxVaryMagnitude);
        return false;
    }
    if (range.mFrom > range.mTo || range.mStep < 1) {
        ParaError = "'" + std::string(ParaText) + "': FROM must not be above TO, and STEP must " +
                    "be at least 1";
        return false;
    }
    // ParaRange changes only when every check has passed.
    ParaRange = std::move(range);
    return true;
}

TCandidateGrid::TCandidateGrid(std::vector<TVaryRange> ParaRanges)
    : mRanges(std::move(ParaRanges)) {}

std::optional<std::uint64_t> TCandidateGrid::Count() const {
    // With no ranges the count is 1: one combination with no values. Each range that
    // ParseVaryRange accepts has at least one value, so the divisor is nonzero, and the test
    // refuses a product beyond 64 bits before it is formed.
    std::uint64_t count = 1;
    for (const TVaryRange& range : mRanges) {
        const auto values = static_cast<std::uint64_t>(range.Count());
        if (count > UINT64_MAX / values)
            return std::nullopt;
        count *= values;
    }
    return count;
}

std::vector<std::int64_t> TCandidateGrid::Values(std::uint64_t ParaIndex) const {
    std::vector<std::int64_t> values(mRanges.size());
    // Reads ParaIndex as a mixed-radix number whose last digit belongs to the last range. Example:
    // ranges 1..3 and 10..20:5 have 3 values each. Index 5 gives 5 % 3 = 2, value 20, for the
    // second range, then 1 % 3 = 1, value 2, for the first, so the result is (2, 20), i.e. 1 * 3 +
    // 2.
    for (std::size_t k = mRanges.size(); k-- > 0;) {
        const auto count = static_cast<std::uint64_t>(mRanges[k].Count());
        values[k] = mRanges[k].Value(static_cast<std::int64_t>(ParaIndex % count));
        ParaIndex /= count;
    }
    return values;
}

std::vector<TConstantValue> TCandidateGrid::ConstantValues(std::uint64_t ParaIndex) const {
    const std::vector<std::int64_t> values = Values(ParaIndex);
    std::vector<TConstantValue> named;
    for (std::size_t k = 0; k < mRanges.size(); ++k)
        named.push_back({mRanges[k].mName, values[k]});
    return named;
}

std::string TCandidateGrid::Describe(const std::vector<std::int64_t>& ParaValues) const {
    std::string text;
    // Stops at the shorter of the ranges and the values, so a short value list is never read past
    // its end.
    for (std::size_t k = 0; k < mRanges.size() && k < ParaValues.size(); ++k)
        text += (k > 0 ? ", " : "") + mRanges[k].mName + '=' + std::to_string(ParaValues[k]);
    return text;
}

TCandidateSet AssembleCandidates(const std::string& ParaFile, std::string_view ParaSource,
                                 const TCandidateGrid& ParaGrid,
                                 const TAssemblerSettings& ParaSettings) {
    TCandidateSet set;
    // A count beyond 64 bits reads as 0 and yields an empty set.
    const std::uint64_t count = ParaGrid.Count().value_or(0);
    for (std::uint64_t index = 0; index < count; ++index) {
        TOptimizerCandidate candidate;
        candidate.mValues = ParaGrid.Values(index);
        // Each candidate is named by its values, e.g. "w.red [step=5, gap=12]".
        const std::string label = ParaFile + " [" + ParaGrid.Describe(candidate.mValues) + "]";
        std::string source;
        std::string error;
        TLoadedWarrior warrior;
        // A failed replacement skips assembling. On either failure the candidate is still kept,
        // marked refused, so mCandidates holds one entry per grid number.
        if (!ReplaceEquConstants(ParaSource, ParaGrid.ConstantValues(index), source, error) ||
            !AssembleBattleWarrior(label, source, ParaSettings, warrior, error)) {
            NoteRefusal(warrior, error, candidate);
        } else {
            warrior.mListing.clear(); // nobody prints a candidate's listing
            // The candidate's number is recorded before it is pushed, so mWarriors[i] belongs to
            // mCandidates[mAccepted[i]].
            set.mAccepted.push_back(set.mCandidates.size());
            set.mWarriors.push_back(std::move(warrior));
        }
        set.mCandidates.push_back(std::move(candidate));
    }
    return set;
}

std::optional<std::string> CheckVariedConstants(std::string_view ParaSource,
                                                const std::vector<TVaryRange>& ParaRanges) {
    std::set<std::string> seen;
    std::vector<TConstantValue> values;
    for (const TVaryRange& range : ParaRanges) {
        // Names are compared exactly, just as ReplaceEquConstants matches them.
        if (!seen.insert(range.mName).second)
            return "'" + range.mName + "' is varied twice";
        values.push_back({range.mName, range.mFrom});
    }
    std::string replaced;
    std::string error;
    // This trial run puts every range at FROM. It reports an undefined name, an EQU over several
    // lines, or two varied names sharing one EQU, and the replaced text is thrown away.
    if (!ReplaceEquConstants(ParaSource, values, replaced, error))
        return error;
    return std::nullopt;
}
