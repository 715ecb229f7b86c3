// Tokens: kinds, what joins what, and how a substitution's seams are tokenized again.

#include "assembler/redcode_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each token as KIND:text, a '~' before it when it is joined to the one before.
std::string Shape(const TRedcodeTokens& ParaTokens) {
    // mKind indexes this array directly, so the names must stay in the same order as the token
    // kind values.
    static const char* const kinds[] = {"id", "num", "op", "other", "break"};
    std::string shape;
    for (const TRedcodeToken& token : ParaTokens) {
        if (!shape.empty())
            shape += ' ';
        if (token.mJoined)
            shape += '~';
        // A joined token gets no blank before its "~", so the shape shows where the source had no
        // blank.
        shape += std::string(kinds[token.mKind]) + ":" + token.mText;
    }
    return shape;
}

struct TTokenCase {
    const char* mText;
    const char* mShape;
};

class Tokenizes : public testing::TestWithParam<TTokenCase> {};

TEST_P(Tokenizes, IntoKindsAndJoins) {
    EXPECT_EQ(Shape(TokenizeRedcode(GetParam().mText)), GetParam().mShape);
}

// "  x&i  5z" gives "id:x ~op:& ~id:i num:5 ~id:z". Leading blanks vanish, tokens with no blank
// between them are joined, and digits followed by letters split into a number and an identifier
// joined to it. Two-character operators such as "<=" and "&&" stay one token. A byte above 127 and
// "?" are "other", while a tab and DEL produce no token at all.
INSTANTIATE_TEST_SUITE_P(
    Texts, Tokenizes,
    testing::Values(
        TTokenCase{"mov.i #1,<-2", "id:mov ~op:. ~id:i op:# ~num:1 ~op:, ~op:< ~op:- ~num:2"},
        TTokenCase{"  x&i  5z", "id:x ~op:& ~id:i num:5 ~id:z"},
        TTokenCase{"a<=b==c!=d>=e&&f||g", "id:a ~op:<= ~id:b ~op:== ~id:c ~op:!= ~id:d ~op:>= "
                                          "~id:e ~op:&& ~id:f ~op:|| ~id:g"},
        TTokenCase{"_x9 \xE9?", "id:_x9 other:\xE9 ~other:?"}, TTokenCase{"\t \x7F", ""}));

// Runs of blanks collapse to one and leading and trailing blanks disappear; a blank is written
// only before a token that is not joined.
TEST(Tokens, TextPutsBlanksOnlyWhereTheyWere) {
    EXPECT_EQ(RedcodeTokensText(TokenizeRedcode("  mov.i   #1 ,<-2  ")), "mov.i #1 ,<-2");
}

struct TSeamCase {
    const char* mLeft;
    const char* mRight;
    const char* mShape;
};

class JoinsAtASeam : public testing::TestWithParam<TSeamCase> {};

// Every right-hand token is marked joined before it is appended, as if the right text followed the
// left with no blank. AppendJoiningRedcodeToken then merges it into the last token wherever the
// combined text would read as one token.
TEST_P(JoinsAtASeam, AsTheTextWouldRead) {
    TRedcodeTokens tokens = TokenizeRedcode(GetParam().mLeft);
    for (TRedcodeToken token : TokenizeRedcode(GetParam().mRight)) {
        token.mJoined = true;
        AppendJoiningRedcodeToken(tokens, std::move(token));
    }
    EXPECT_EQ(Shape(tokens), GetParam().mShape);
}

// "1" and "5" become the number 15, and "x" and "01" one identifier, but "1" and "x" stay two
// tokens. "<" and "==" merge only as far as "<=", leaving "=" joined behind it. "-" followed by
// "+" would merge into no known operator, so "+" stays a separate token joined to "1".
INSTANTIATE_TEST_SUITE_P(Seams, JoinsAtASeam,
                         testing::Values(TSeamCase{"1", "5", "num:15"},
                                         TSeamCase{"x", "01", "id:x01"},
                                         TSeamCase{"1", "x", "num:1 ~id:x"},
                                         TSeamCase{"<", "=", "op:<="},
                                         TSeamCase{"<", "==", "op:<= ~op:="},
                                         TSeamCase{"- 1", "+", "op:- num:1 ~op:+"}));

} // namespace
