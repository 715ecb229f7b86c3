#pragma once

// Operand expressions: 64-bit integers with numbers, symbols, parentheses, the binary
// operators + - * / % == != < > <= >= && || and the unary - + !. Values are exact: a
// result beyond 64 bits is an error, never a wrapped value, so that 65536*65536 folds
// into the core as the product it is. Comparisons and logic give 0 or 1. Division or
// remainder by zero is an error, not a value.
//
// A single letter that is no symbol is one of 26 registers (a..z, either case), which
// "x=expression" sets (the assignment has the value assigned). Published warriors
// compute constants this way; registers keep their values from one expression to the
// next in the order the assembler evaluates them, and read 0 before the first set.

#include "assembler/redcode_lexer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Gives the value of a symbol, or nothing when the symbol is unknown.
using TRedcodeSymbolLookup = std::function<std::optional<std::int32_t>(std::string_view)>;

struct TRedcodeRegisters {
    std::array<std::int64_t, 26> mValues{};
    std::array<bool, 26> mSet{};
};

struct TRedcodeExpressionResult {
    bool mOk = false;
    std::int64_t mValue = 0;
    std::string mError;   // why the expression has no value (when not mOk)
    std::string mWarning; // e.g. a register read before it was set
};

// ParaRegisters may be null: then single letters are plain symbols.
TRedcodeExpressionResult EvaluateRedcodeExpression(std::span<const TRedcodeToken> ParaTokens,
                                                   const TRedcodeSymbolLookup& ParaLookup,
                                                   TRedcodeRegisters* ParaRegisters = nullptr);
// The same for an expression written as text.
TRedcodeExpressionResult EvaluateRedcodeExpression(std::string_view ParaText,
                                                   const TRedcodeSymbolLookup& ParaLookup,
                                                   TRedcodeRegisters* ParaRegisters = nullptr);

// Deepest nesting of parentheses and unary operators the evaluator follows, so that
// a hostile source cannot exhaust the stack.
inline constexpr int RedcodeExpressionMaxDepth = 200;
