#include "assembler/redcode_expression.h"

#include "assembler/redcode_lexer.h"

#include <limits>
#include <vector>

namespace {

constexpr const char* Overflow = "value beyond 64 bits";

class TExpressionParser {
public:
    TExpressionParser(std::span<const TRedcodeToken> ParaTokens,
                      const TRedcodeSymbolLookup& ParaLookup, TRedcodeRegisters* ParaRegisters)
        : mTokens(ParaTokens), mLookup(ParaLookup), mRegisters(ParaRegisters) {}

    TRedcodeExpressionResult Evaluate() {
        TRedcodeExpressionResult result;
        if (mTokens.empty()) {
            result.mError = "missing expression";
            return result;
        }
        const std::int64_t value = ParseAssignment();
        if (mError.empty() && mPosition < mTokens.size())
            Fail("unexpected '" + std::string(mTokens[mPosition].mText) + "' in expression");
        result.mOk = mError.empty();
        result.mValue = result.mOk ? value : 0;
        result.mError = mError;
        result.mWarning = mWarning;
        return result;
    }

private:
    std::span<const TRedcodeToken> mTokens;
    const TRedcodeSymbolLookup& mLookup;
    TRedcodeRegisters* mRegisters;
    std::size_t mPosition = 0;
    int mDepth = 0;
    std::string mError;
    std::string mWarning;

    // The register a single-letter name stands for, or -1.
    int RegisterIndex(std::string_view ParaName) const {
        if (mRegisters == nullptr || ParaName.size() != 1)
            return -1;
        const char letter = ParaName[0];
        if (letter >= 'a' && letter <= 'z')
            return letter - 'a';
        if (letter >= 'A' && letter <= 'Z')
            return letter - 'A';
        return -1;
    }

    // "x=expression", right to left; anything else is an ordinary expression.
    std::int64_t ParseAssignment() {
        if (mPosition + 1 < mTokens.size() && mTokens[mPosition].mKind == rtk_identifier &&
            mTokens[mPosition + 1].Is("=")) {
            const int index = RegisterIndex(mTokens[mPosition].mText);
            if (index < 0 || mLookup(mTokens[mPosition].mText)) {
                Fail("cannot assign to '" + std::string(mTokens[mPosition].mText) + "'");
                return 0;
            }
            mPosition += 2;
            if (++mDepth > RedcodeExpressionMaxDepth) {
                Fail("expression nested too deeply");
                return 0;
            }
            const std::int64_t value = ParseAssignment();
            --mDepth;
            if (mError.empty()) {
                mRegisters->mValues[static_cast<std::size_t>(index)] = value;
                mRegisters->mSet[static_cast<std::size_t>(index)] = true;
            }
            return value;
        }
        return ParseOr();
    }

    // Sums, differences and products beyond 64 bits are errors, never wrapped values.
    std::int64_t Add(std::int64_t ParaLeft, std::int64_t ParaRight) {
        std::int64_t result = 0;
        return __builtin_add_overflow(ParaLeft, ParaRight, &result) ? Overflowed() : result;
    }
    std::int64_t Subtract(std::int64_t ParaLeft, std::int64_t ParaRight) {
        std::int64_t result = 0;
        return __builtin_sub_overflow(ParaLeft, ParaRight, &result) ? Overflowed() : result;
    }
    std::int64_t Multiply(std::int64_t ParaLeft, std::int64_t ParaRight) {
        std::int64_t result = 0;
        return __builtin_mul_overflow(ParaLeft, ParaRight, &result) ? Overflowed() : result;
    }
    std::int64_t Overflowed() {
        Fail(Overflow);
        return 0;
    }

    void Fail(std::string ParaText) {
        if (mError.empty())
            mError = std::move(ParaText);
    }

    bool Accept(std::string_view ParaOperator) {
        if (mPosition < mTokens.size() && mTokens[mPosition].Is(ParaOperator)) {
            ++mPosition;
            return true;
        }
        return false;
    }

    std::int64_t ParseOr() {
        std::int64_t left = ParseAnd();
        while (mError.empty() && Accept("||")) {
            const std::int64_t right = ParseAnd();
            left = (left != 0 || right != 0) ? 1 : 0;
        }
        return left;
    }

    std::int64_t ParseAnd() {
        std::int64_t left = ParseComparison();
        while (mError.empty() && Accept("&&")) {
            const std::int64_t right = ParseComparison();
            left = (left != 0 && right != 0) ? 1 : 0;
        }
        return left;
    }

    // The six comparisons share one level and group from the left, so "0==1<2"
    // reads "(0==1)<2", as warriors written for the hills expect.
    std::int64_t ParseComparison() {
        std::int64_t left = ParseSum();
        while (mError.empty()) {
            if (Accept("=="))
                left = left == ParseSum() ? 1 : 0;
            else if (Accept("!="))
                left = left != ParseSum() ? 1 : 0;
            else if (Accept("<="))
                left = left <= ParseSum() ? 1 : 0;
            else if (Accept(">="))
                left = left >= ParseSum() ? 1 : 0;
            else if (Accept("<"))
                left = left < ParseSum() ? 1 : 0;
            else if (Accept(">"))
                left = left > ParseSum() ? 1 : 0;
            else
                break;
        }
        return left;
    }

    std::int64_t ParseSum() {
        std::int64_t left = ParseProduct();
        while (mError.empty()) {
            if (Accept("+"))
                left = Add(left, ParseProduct());
            else if (Accept("-"))
                left = Subtract(left, ParseProduct());
            else
                break;
        }
        return left;
    }

    std::int64_t ParseProduct() {
        std::int64_t left = ParseUnary();
        while (mError.empty()) {
            if (Accept("*")) {
                left = Multiply(left, ParseUnary());
            } else if (Accept("/")) {
                left = Divide(left, ParseUnary(), false);
            } else if (Accept("%")) {
                left = Divide(left, ParseUnary(), true);
            } else {
                break;
            }
        }
        return left;
    }

    std::int64_t Divide(std::int64_t ParaLeft, std::int64_t ParaRight, bool ParaRemainder) {
        if (!mError.empty())
            return 0;
        if (ParaRight == 0) {
            Fail(ParaRemainder ? "remainder by zero" : "division by zero");
            return 0;
        }
        // The smallest value divided by -1 has no 64-bit quotient (and the remainder
        // would trap).
        if (ParaRight == -1)
            return ParaRemainder ? 0 : Subtract(0, ParaLeft);
        return ParaRemainder ? ParaLeft % ParaRight : ParaLeft / ParaRight;
    }

    std::int64_t ParseUnary() {
        if (++mDepth > RedcodeExpressionMaxDepth) {
            Fail("expression nested too deeply");
            return 0;
        }
        std::int64_t value = 0;
        if (Accept("-"))
            value = Subtract(0, ParseUnary());
        else if (Accept("+"))
            value = ParseUnary();
        else if (Accept("!"))
            value = ParseUnary() == 0 ? 1 : 0;
        else
            value = ParsePrimary();
        --mDepth;
        return value;
    }

    std::int64_t ParsePrimary() {
        if (!mError.empty())
            return 0;
        if (mPosition >= mTokens.size()) {
            Fail("expression ends too early");
            return 0;
        }
        const TRedcodeToken& token = mTokens[mPosition++];
        switch (token.mKind) {
        case rtk_number:
            return ParseNumber(token.mText);
        case rtk_identifier:
            return LookUp(token.mText);
        case rtk_operator:
            if (token.Is("(")) {
                const std::int64_t value = ParseAssignment();
                if (mError.empty() && !Accept(")"))
                    Fail("missing ')'");
                return value;
            }
            break;
        case rtk_other:
        case rtk_line_break:
            break;
        }
        Fail("unexpected '" + std::string(token.mText) + "' in expression");
        return 0;
    }

    std::int64_t ParseNumber(std::string_view ParaDigits) {
        std::int64_t value = 0;
        for (char digit : ParaDigits) {
            const int digit_value = digit - '0';
            if (value > (std::numeric_limits<std::int64_t>::max() - digit_value) / 10) {
                Fail("number too large: " + std::string(ParaDigits));
                return 0;
            }
            value = value * 10 + digit_value;
        }
        return value;
    }

    std::int64_t LookUp(std::string_view ParaName) {
        const std::optional<std::int64_t> value = mLookup(ParaName);
        const int index = RegisterIndex(ParaName);
        if (!value && index >= 0) {
            const auto slot = static_cast<std::size_t>(index);
            if (!mRegisters->mSet[slot] && mWarning.empty())
                mWarning = "register '" + std::string(ParaName) + "' read before it was set";
            return mRegisters->mValues[slot];
        }
        if (!value) {
            Fail("undefined label '" + std::string(ParaName) + "'");
            return 0;
        }
        return *value;
    }
};

} // namespace

TRedcodeExpressionResult EvaluateRedcodeExpression(std::span<const TRedcodeToken> ParaTokens,
                                                   const TRedcodeSymbolLookup& ParaLookup,
                                                   TRedcodeRegisters* ParaRegisters) {
    return TExpressionParser(ParaTokens, ParaLookup, ParaRegisters).Evaluate();
}

TRedcodeExpressionResult EvaluateRedcodeExpression(std::string_view ParaText,
                                                   const TRedcodeSymbolLookup& ParaLookup,
                                                   TRedcodeRegisters* ParaRegisters) {
    const TRedcodeTokens tokens = TokenizeRedcode(ParaText);
    return EvaluateRedcodeExpression(tokens, ParaLookup, ParaRegisters);
}
