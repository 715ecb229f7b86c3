#pragma once

// Substitution of tokens, as Redcode defines it: EQU names are replaced by the tokens
// they stand for (recursively: an EQU text may name other EQUs), and the counters of
// the FOR blocks being expanded by their value, written with at least two digits (01,
// 02, ...). A counter joined to a name with '&' (name&i) makes the name end in that
// value (name01, name02, ...), which is how a FOR block makes a new label on every
// pass; a counter written straight after digits (5i) extends the number.
//
// Substitution is textual: "x EQU 1+2" makes "2*x" read "2*1+2". Depth and size are
// bounded so that a recursive or explosive set of definitions ends in an error
// instead of a hang.

#include "assembler/redcode_lexer.h"
#include "assembler/redcode_statement.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TRedcodeEquate {
    int mLine = 0;                      // where it was defined
    std::vector<TRedcodeTokens> mLines; // one entry, or several for a continued EQU
};

class TRedcodeEquates {
public:
    // Deepest chain of EQUs naming EQUs that is followed.
    static constexpr int MaxDepth = 64;
    // Most tokens one substitution may produce.
    static constexpr std::size_t MaxExpandedTokens = 32768;
    // Most tokens all substitutions through one table may produce together.
    static constexpr std::size_t MaxExpandedTotal = 512 * 1024;

    bool Contains(std::string_view ParaName) const;
    const TRedcodeEquate* Find(std::string_view ParaName) const;
    // False when the name is already an EQU.
    bool Define(const std::string& ParaName, int ParaLine, TRedcodeTokens ParaTokens);
    // Adds a further line to an EQU (a continued definition).
    void AppendLine(const std::string& ParaName, TRedcodeTokens ParaTokens);

    // Replaces the counters and EQUs in ParaTokens, recursively; tokens with nothing
    // to replace are left as they are, uncopied. A continued EQU yields its lines
    // separated by rtk_line_break tokens. False, with ParaError set, when the nesting
    // or a size bound is exceeded.
    bool Expand(TRedcodeTokens& ParaTokens, const TRedcodeCounters* ParaCounters,
                std::string& ParaError) const;

private:
    std::map<std::string, TRedcodeEquate, std::less<>> mEquates;
    mutable std::size_t mExpandedTotal = 0; // tokens produced by Expand so far
};

// Whether a counter appears in ParaTokens (alone, joined to a name or after digits).
bool NamesRedcodeCounter(const TRedcodeTokens& ParaTokens, const TRedcodeCounters& ParaCounters);

// ParaTokens with counters and joined counters replaced, EQUs left alone.
TRedcodeTokens SubstituteRedcodeCounters(const TRedcodeTokens& ParaTokens,
                                         const TRedcodeCounters& ParaCounters);

// The text a counter value is substituted as: at least two digits.
std::string FormatJoinedCounter(int ParaValue);
