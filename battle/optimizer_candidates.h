#pragma once

// The candidates of an optimisation: every combination of the values that the
// varied constants take, each the warrior's source with those values, assembled.

#include "assembler/assembler_settings.h"
#include "battle/battle_loading.h"
#include "battle/equ_constants.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A constant and the values it takes: FROM, FROM + STEP, ... up to TO.
struct TVaryRange {
    std::string mName;
    std::int64_t mFrom = 0;
    std::int64_t mTo = 0;
    std::int64_t mStep = 1;

    std::int64_t Count() const { return (mTo - mFrom) / mStep + 1; }
    std::int64_t Value(std::int64_t ParaIndex) const { return mFrom + ParaIndex * mStep; }
};

// Values beyond these would not be written back as a Redcode number by every tool.
inline constexpr std::int64_t MaxVaryMagnitude = 2147483647;

// Reads "NAME=FROM..TO" or "NAME=FROM..TO:STEP" (whole numbers, FROM not above TO,
// STEP at least 1). False, with the reason, when the text is not such a range.
bool ParseVaryRange(std::string_view ParaText, TVaryRange& ParaRange, std::string& ParaError);

// Every combination of the ranges' values, numbered from 0; the first range varies
// slowest, as nested loops in the order given.
class TCandidateGrid {
public:
    explicit TCandidateGrid(std::vector<TVaryRange> ParaRanges);

    const std::vector<TVaryRange>& Ranges() const { return mRanges; }
    // The number of combinations, or nothing when it does not fit 64 bits.
    std::optional<std::uint64_t> Count() const;
    // Combination ParaIndex (below Count), one value per range.
    std::vector<std::int64_t> Values(std::uint64_t ParaIndex) const;
    // The combination as names and values, for the source.
    std::vector<TConstantValue> ConstantValues(std::uint64_t ParaIndex) const;
    // "step=5" or "step=5, gap=12".
    std::string Describe(const std::vector<std::int64_t>& ParaValues) const;

private:
    std::vector<TVaryRange> mRanges;
};

// Most candidates an optimisation takes: each is assembled and kept.
inline constexpr std::uint64_t MaxCandidates = 100000;

struct TOptimizerCandidate {
    std::vector<std::int64_t> mValues; // one per range
    bool mRefused = false;
    std::string mRefusal; // why: the assembler's first error
    int mRefusalLine = 0; // its source line; 0 when it concerns no line
};

struct TCandidateSet {
    std::vector<TOptimizerCandidate> mCandidates; // every combination, in grid order
    std::vector<TLoadedWarrior> mWarriors;        // the accepted ones, in grid order
    std::vector<std::size_t> mAccepted;           // their candidate numbers
};

// Makes every candidate of ParaGrid from ParaSource (called ParaFile in messages)
// and assembles it with ParaSettings. A candidate that does not assemble, or breaks
// an ;assert, is refused with the reason. The ranges' names must be constants of
// the source (ReplaceEquConstants).
TCandidateSet AssembleCandidates(const std::string& ParaFile, std::string_view ParaSource,
                                 const TCandidateGrid& ParaGrid,
                                 const TAssemblerSettings& ParaSettings);

// Why the ranges cannot be varied in ParaSource: a name given twice, or one that is
// not a constant of the source. Nothing when they can.
std::optional<std::string> CheckVariedConstants(std::string_view ParaSource,
                                                const std::vector<TVaryRange>& ParaRanges);
