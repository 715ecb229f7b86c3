// Substitution of FOR counters and EQUs into tokens.

#include "assembler/redcode_substitution.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TSubstitutionCase {
    const char* mRule;
    const char* mText;
    const char* mResult; // line breaks written as " / "
};

// Splits the tokens at line-break tokens so that a result over several lines reads as "line /
// line". The text after the last break is appended with no separator after it.
std::string TextWithBreaks(const TRedcodeTokens& ParaTokens) {
    std::string text;
    TRedcodeTokens line;
    for (const TRedcodeToken& token : ParaTokens) {
        if (token.mKind == rtk_line_break) {
            text += RedcodeTokensText(line) + " / ";
            line.clear();
        } else {
            line.push_back(token);
        }
    }
    return text + RedcodeTokensText(line);
}

class Substitutes : public testing::TestWithParam<TSubstitutionCase> {
protected:
    TRedcodeEquates mEquates;
    TRedcodeCounters mCounters = {{"i", 1}, {"o", 2}, {"i", 3}}; // the inner i hides the outer

    // The definitions build on each other: six uses three, joined is built from s, i and o, and
    // pair gets a second line through AppendLine.
    void SetUp() override {
        mEquates.Define("three", 1, TokenizeRedcode("1+2"));
        mEquates.Define("six", 2, TokenizeRedcode("three*2"));
        mEquates.Define("s03", 3, TokenizeRedcode("30"));
        mEquates.Define("joined", 4, TokenizeRedcode("s&i+o"));
        mEquates.Define("pair", 5, TokenizeRedcode("mov 0, 1"));
        mEquates.AppendLine("pair", TokenizeRedcode("dat i"));
        mEquates.Define("five", 6, TokenizeRedcode("5"));
    }
};

TEST_P(Substitutes, CountersAndEquates) {
    std::string error;
    TRedcodeTokens tokens = TokenizeRedcode(GetParam().mText);
    // Expand rewrites tokens in place and reports failure through its return value and error.
    ASSERT_TRUE(mEquates.Expand(tokens, &mCounters, error)) << error;
    EXPECT_EQ(TextWithBreaks(tokens), GetParam().mResult);
}

// With i taken as 3 (innermost) and o as 2, "i+o" gives "03+02", each counter written with two
// digits. "joined" is "s&i+o": the & glues s to 03, making s03, itself an EQU for 30, so the
// result is "30+02". "2*three" gives "2*1+2" with no brackets added. "1five" becomes 15, "five1"
// is one identifier and stays, and "five.5" gives "5.5". In "mov.i i" only the operand becomes 03.
INSTANTIATE_TEST_SUITE_P(
    Rules, Substitutes,
    testing::Values(
        TSubstitutionCase{"a counter with two digits, the innermost first", "i+o", "03+02"},
        TSubstitutionCase{"a counter joined to a name", "x&i&o y &i", "x0302 y &03"},
        TSubstitutionCase{"a counter after digits extends the number", "-666i", "-66603"},
        TSubstitutionCase{"an EQU is text", "2*three", "2*1+2"},
        TSubstitutionCase{"EQUs inside EQUs", "six", "1+2*2"},
        TSubstitutionCase{"an EQU sees the counters where it is used", "joined", "30+02"},
        TSubstitutionCase{"a continued EQU gives its lines", "pair", "mov 0, 1 / dat 03"},
        TSubstitutionCase{"an EQU joins its neighbours as text would", "1five five1 five.5",
                          "15 five1 5.5"},
        TSubstitutionCase{"a modifier is never replaced", "mov.i i", "mov.i 03"}));

// Only counters are replaced: "three" stays because no EQUs are involved, "&n" after x gives
// "x07", and a lone n gives "07".
TEST(Substitution, CountersAloneLeaveEquatesAlone) {
    const TRedcodeCounters counters = {{"n", 7}};
    EXPECT_EQ(
        RedcodeTokensText(SubstituteRedcodeCounters(TokenizeRedcode("x&n n three"), counters)),
        "x07 07 three");
}

struct TFaultCase {
    const char* mRule;
    const char* mDefinitions; // one "name text" per line
    const char* mErrorPart;
};

class RefusesToSubstitute : public testing::TestWithParam<TFaultCase> {};

// Each line of definitions is split at its first blank into a name and a body. Expand then gets
// "a" with no counters, passed as nullptr.
TEST_P(RefusesToSubstitute, WithAReason) {
    TRedcodeEquates equates;
    std::string definitions = GetParam().mDefinitions;
    for (std::size_t start = 0; start < definitions.size();) {
        std::size_t end = definitions.find('\n', start);
        if (end == std::string::npos)
            end = definitions.size();
        const std::string line = definitions.substr(start, end - start);
        const std::size_t blank = line.find(' ');
        equates.Define(line.substr(0, blank), 1, TokenizeRedcode(line.substr(blank + 1)));
        start = end + 1;
    }
    std::string error;
    TRedcodeTokens tokens = TokenizeRedcode("a");
    EXPECT_FALSE(equates.Expand(tokens, nullptr, error));
    EXPECT_NE(error.find(GetParam().mErrorPart), std::string::npos) << error;
}

// A name that refers to itself, directly or through another, ends as "nested too deeply". In the
// last case each name becomes four copies of the next, eight levels deep, so "a" would grow to 4^8
// = 65536 ones; that is refused as "too long" instead.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusesToSubstitute,
    testing::Values(TFaultCase{"an EQU that names itself", "a a+1", "nested too deeply"},
                    TFaultCase{"EQUs that name each other", "a b\nb a", "nested too deeply"},
                    TFaultCase{"an EQU that explodes",
                               "a b b b b\nb c c c c\nc d d d d\nd e e e e\ne f f f f\n"
                               "f g g g g\ng h h h h\nh 1 1 1 1",
                               "too long"}));

} // namespace
