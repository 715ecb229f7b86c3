// Expressions: precedence, 32-bit wrap-around, symbols, registers and the errors that
// must not become values.

#include "assembler/redcode_expression.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Symbol table for the tests: a known name gives its value, and any other name gives nullopt,
// which the evaluator reports as an undefined label.
std::optional<std::int32_t> LookUpFewSymbols(std::string_view ParaName) {
    if (ParaName == "ten")
        return 10;
    if (ParaName == "minus")
        return -3;
    if (ParaName == "b") // a symbol named like a register: the symbol wins
        return 7;
    return std::nullopt;
}

struct TValueCase {
    const char* mText;
    std::int64_t mValue;
};

class ExpressionValue : public testing::TestWithParam<TValueCase> {};

// A register set is passed here, so single letters that are not symbols act as registers.
TEST_P(ExpressionValue, EvaluatesTo) {
    TRedcodeRegisters registers;
    const TRedcodeExpressionResult result =
        EvaluateRedcodeExpression(GetParam().mText, LookUpFewSymbols, &registers);
    ASSERT_TRUE(result.mOk) << result.mError;
    EXPECT_EQ(result.mValue, GetParam().mValue);
}

// Division and remainder truncate toward zero: -7/2 is -3 and -7%3 is -1. '0==1<2' gives 1 only if
// it reads (0==1)<2, that is 0<2; binding '<' first would give 0==1, which is 0. An assignment
// takes effect at once and groups from the right, so '(x=5)+x' reads x after it is set, giving 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionValue,
    testing::Values(TValueCase{"1+2*3", 7}, TValueCase{"(1+2)*3", 9}, TValueCase{"7/2", 3},
                    TValueCase{"-7/2", -3}, TValueCase{"-7%3", -1}, TValueCase{"2-3-4", -5},
                    TValueCase{"--1", 1}, TValueCase{"-+-+1", 1}, TValueCase{"!0", 1},
                    TValueCase{"!ten", 0}, TValueCase{"1<2", 1}, TValueCase{"2<=1", 0},
                    TValueCase{"3>=3", 1}, TValueCase{"1==1 && 2!=2", 0}, TValueCase{"0 || ten", 1},
                    TValueCase{"1+1==2", 1}, TValueCase{"ten*minus", -30}, TValueCase{"b*2", 14},
                    // The comparisons share one level and group from the left.
                    TValueCase{"0==1<2", 1}, TValueCase{"1!=2<3", 1}, TValueCase{"3>2>1", 0},
                    // Values are exact to 64 bits: nothing wraps at 32.
                    TValueCase{"2147483647+1", 2147483648}, TValueCase{"99999999999", 99999999999},
                    TValueCase{"(0-2147483647-1)/-1", 2147483648},
                    TValueCase{"100000*100000", 10000000000}, TValueCase{"65536*65536", 4294967296},
                    TValueCase{"(0-9223372036854775807-1)%-1", 0},
                    // Registers: assignment has the assigned value; unset ones read 0.
                    TValueCase{"(x=5)+x", 10}, TValueCase{"y=z=3", 3}, TValueCase{"q+1", 1}));

// Register names ignore case: k is set to 20 and read back as K, giving 21 with no warning. The
// unset j reads 0 and draws a warning that names it.
TEST(Expression, RegistersKeepTheirValuesBetweenExpressions) {
    TRedcodeRegisters registers;
    ASSERT_TRUE(EvaluateRedcodeExpression("k=ten*2", LookUpFewSymbols, &registers).mOk);
    const TRedcodeExpressionResult later =
        EvaluateRedcodeExpression("K+1", LookUpFewSymbols, &registers);
    EXPECT_EQ(later.mValue, 21);
    EXPECT_TRUE(later.mWarning.empty());
    const TRedcodeExpressionResult unset =
        EvaluateRedcodeExpression("j", LookUpFewSymbols, &registers);
    EXPECT_EQ(unset.mValue, 0);
    EXPECT_NE(unset.mWarning.find("'j'"), std::string::npos);
}

struct TErrorCase {
    const char* mText;
    const char* mErrorPart;
};

class ExpressionError : public testing::TestWithParam<TErrorCase> {};

TEST_P(ExpressionError, IsRejected) {
    TRedcodeRegisters registers;
    const TRedcodeExpressionResult result =
        EvaluateRedcodeExpression(GetParam().mText, LookUpFewSymbols, &registers);
    EXPECT_FALSE(result.mOk);
    EXPECT_NE(result.mError.find(GetParam().mErrorPart), std::string::npos) << result.mError;
}

// The most negative 64-bit value can be formed, but dividing it by -1 or negating it is an error,
// while its remainder by -1 is 0 in the value cases. A byte above 0x7F after '1+' is unexpected.
// Neither a symbol such as ten nor a longer name such as abc can be assigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionError,
    testing::Values(TErrorCase{"1/0", "division by zero"},
                    TErrorCase{"1%(ten-10)", "remainder by zero"},
                    TErrorCase{"nowhere+1", "undefined label 'nowhere'"},
                    TErrorCase{"", "missing expression"}, TErrorCase{"(1+2", "missing ')'"},
                    TErrorCase{"1 2", "unexpected '2'"}, TErrorCase{"1+", "ends too early"},
                    TErrorCase{"1+\xE9", "unexpected"},
                    TErrorCase{"9223372036854775808", "too large"},
                    // Beyond 64 bits is an error, never a wrapped value.
                    TErrorCase{"9223372036854775807+1", "beyond 64 bits"},
                    TErrorCase{"0-9223372036854775807-2", "beyond 64 bits"},
                    TErrorCase{"4294967296*4294967296", "beyond 64 bits"},
                    TErrorCase{"-(0-9223372036854775807-1)", "beyond 64 bits"},
                    TErrorCase{"(0-9223372036854775807-1)/-1", "beyond 64 bits"},
                    TErrorCase{"ten=3", "cannot assign"}, TErrorCase{"abc=3", "cannot assign"}));

// Without a register set, x is looked up as a symbol, and LookUpFewSymbols does not know it.
TEST(Expression, WithoutRegistersSingleLettersAreUndefinedSymbols) {
    const TRedcodeExpressionResult result = EvaluateRedcodeExpression("x", LookUpFewSymbols);
    EXPECT_FALSE(result.mOk);
}

// 100000 opening parentheses, or 100000 unary minuses, must stop at a nesting limit and report it.
// Two levels, as in '--1', evaluate normally.
TEST(Expression, DeepNestingIsAnErrorNotACrash) {
    const std::string open(100000, '(');
    const std::string minus(100000, '-');
    for (const std::string& text : {open + "1", minus + "1"}) {
        const TRedcodeExpressionResult result = EvaluateRedcodeExpression(text, LookUpFewSymbols);
        EXPECT_FALSE(result.mOk);
        EXPECT_NE(result.mError.find("nested too deeply"), std::string::npos);
    }
}

} // namespace
