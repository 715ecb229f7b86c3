#pragma once

// The constants a Redcode source defines with EQU, read from its text, and the
// source with some of them given other values: what an optimisation varies. Only
// the definition's text changes; every use of the name (in instructions, in other
// EQUs, in FOR counts, in ;assert) then sees the new value when the assembler
// substitutes it, exactly as if the author had typed it.
//
// Like the assembler, the reading keeps to the first ";redcode" section when the
// source has one and stops at END.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TEquConstant {
    std::string mName;
    int mLine = 0;                      // 1-based line of its EQU
    std::string mText;                  // its value as written, blanks trimmed
    std::optional<std::int64_t> mValue; // when that text is a plain whole number
    bool mSeveralLines = false;         // continued by EQU lines without a name
};

// Every constant of ParaSource, in the order defined.
std::vector<TEquConstant> FindEquConstants(std::string_view ParaSource);

struct TConstantValue {
    std::string mName;
    std::int64_t mValue = 0;
};

// The text a value is written as: its digits, in parentheses when negative, so that
// it stays one term wherever the name stands.
std::string ConstantText(std::int64_t ParaValue);

// ParaSource with the text of each named constant's EQU replaced by its value, and
// every other byte as it was. False, with ParaError naming it, when a name is not
// defined with a one-line EQU.
bool ReplaceEquConstants(std::string_view ParaSource, const std::vector<TConstantValue>& ParaValues,
                         std::string& ParaResult, std::string& ParaError);
