#include "assembler/redcode_expression.h"

#include "assembler/redcode_lexer.h"

#include <limits>
#include <vector>

namespace {

std::int32_t Wrap(std::int64_t ParaValue) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParaValue));
}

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
        const std::int32_t value = ParseAssignment();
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
    std::int32_t ParseAssignment() {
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
            const std::int32_t value = ParseAssignment();
            --mDepth;
            if (mError.empty()) {
                mRegisters->mValues[static_cast<std::size_t>(index)] = value;
                mRegisters->mSet[static_cast<std::size_t>(index)] = true;
            }
            return value;
        }
        return ParseOr();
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

    std::int32_t ParseOr() {
        std::int32_t left = ParseAnd();
        while (mError.empty() && Accept("||")) {
            const std::int32_t right = ParseAnd();
            left = (left != 0 || right != 0) ? 1 : 0;
        }
        return left;
    }

    std::int32_t ParseAnd() {
        std::int32_t left = ParseComparison();
        while (mError.empty() && Accept("&&")) {
            const std::int32_t right = ParseComparison();
            left = (left != 0 && right != 0) ? 1 : 0;
        }
        return left;
    }

    // The six comparisons share one level and group from the left, so "0==1<2"
    // reads "(0==1)<2", as warriors written for the hills expect.
    std::int32_t ParseComparison() {
        std::int32_t left = ParseSum();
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

    std::int32_t ParseSum() {
        std::int32_t left = ParseProduct();
        while (mError.empty()) {
            if (Accept("+"))
                left = Wrap(std::int64_t{left} + ParseProduct());
            else if (Accept("-"))
                left = Wrap(std::int64_t{left} - ParseProduct());
            else
                break;
        }
        return left;
    }

    std::int32_t ParseProduct() {
        std::int32_t left = ParseUnary();
        while (mError.empty()) {
            if (Accept("*")) {
                left = Wrap(std::int64_t{left} * ParseUnary());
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

    std::int32_t Divide(std::int32_t ParaLeft, std::int32_t ParaRight, bool ParaRemainder) {
        if (!mError.empty())
            return 0;
        if (ParaRight == 0) {
            Fail(ParaRemainder ? "remainder by zero" : "division by zero");
            return 0;
        }
        // Widened so that the smallest value divided by -1 wraps instead of trapping.
        const std::int64_t left = ParaLeft;
        return Wrap(ParaRemainder ? left % ParaRight : left / ParaRight);
    }

    std::int32_t ParseUnary() {
        if (++mDepth > RedcodeExpressionMaxDepth) {
            Fail("expression nested too deeply");
            return 0;
        }
        std::int32_t value = 0;
        if (Accept("-"))
            value = Wrap(-std::int64_t{ParseUnary()});
        else if (Accept("+"))
            value = ParseUnary();
        else if (Accept("!"))
            value = ParseUnary() == 0 ? 1 : 0;
        else
            value = ParsePrimary();
        --mDepth;
        return value;
    }

    std::int32_t ParsePrimary() {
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
                const std::int32_t value = ParseAssignment();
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

    std::int32_t ParseNumber(std::string_view ParaDigits) {
        std::int64_t value = 0;
        for (char digit : ParaDigits) {
            value = value * 10 + (digit - '0');
            if (value > std::numeric_limits<std::int32_t>::max()) {
                Fail("number too large: " + std::string(ParaDigits));
                return 0;
            }
        }
        return static_cast<std::int32_t>(value);
    }

    std::int32_t LookUp(std::string_view ParaName) {
        const std::optional<std::int32_t> value = mLookup(ParaName);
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
