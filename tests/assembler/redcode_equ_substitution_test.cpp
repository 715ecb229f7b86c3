// The EQU pass: what the statements read once the EQUs are substituted.

#include "assembler/redcode_equ_substitution.h"
#include "redcode_statement_text.h"

#include <gtest/gtest.h>

namespace {

using redcode_test::ExpandedOf;
using redcode_test::MessagesText;
using redcode_test::StatementsText;

struct TEquateCase {
    const char* mRule;
    const char* mSource;
    const char* mStatements;
};

class EquatesGive : public testing::TestWithParam<TEquateCase> {};

// FOR expansion runs first because the EQU pass works on its statements. An error from either pass
// fails the case.
TEST_P(EquatesGive, TheseStatements) {
    TAssemblerMessageList messages;
    const TRedcodeEquateSubstitution substitution =
        SubstituteRedcodeEquates(ExpandedOf(GetParam().mSource, messages).mStatements, messages);
    EXPECT_FALSE(messages.HasErrors()) << MessagesText(messages);
    EXPECT_EQ(StatementsText(substitution.mStatements), GetParam().mStatements);
}

// Substitution is plain text with no parentheses added, so in the first case 2*x reads 2*1+2,
// which is 4, not 6. Use before definition and chains of EQUs both resolve. Counters take their
// values where the EQU is used: v gives s&o+i inside both FORs, s&o joins to s01, which is 10, and
// i gives 01 then 02.
INSTANTIATE_TEST_SUITE_P(
    Rules, EquatesGive,
    testing::Values(
        TEquateCase{"an EQU is text", "x equ 1+2\ndat 2*x, (x)*2", "2 ins dat: 2*1+2, (1+2)*2"},
        TEquateCase{"an EQU defined below its use", "dat far\nfar equ 7", "1 ins dat: 7"},
        TEquateCase{"an EQU naming a later EQU", "a equ b+1\nb equ 2\ndat a", "3 ins dat: 2+1"},
        TEquateCase{"the counters where an EQU is used",
                    "v equ s&o+i\ns01 equ 10\no for 1\ni for 2\ndat v\nrof\nrof",
                    "5 ins dat: 10+01 | 5 ins dat: 10+02"},
        TEquateCase{"a modifier stays as written", "i equ 3\nmov.i i, i", "2 ins mov.i: 3, 3"},
        TEquateCase{"ORG, PIN and ;assert too", "s equ 2\norg s\npin s\n;assert s == 2\ndat 0",
                    "2 org: 2 | 3 pin: 2 | 4 assert: 2 == 2 | 5 ins dat: 0"}));

// 'pair' holds two lines because the name-less 'equ 3' continues it, which makes it a multi-line
// EQU. b is found with its defining line, 1.
TEST(EquateSubstitution, KeepsEveryEquateWithItsLine) {
    TAssemblerMessageList messages;
    const TRedcodeEquateSubstitution substitution = SubstituteRedcodeEquates(
        ExpandedOf("a b equ 1\npair equ 2\n     equ 3", messages).mStatements, messages);
    ASSERT_NE(substitution.mEquates.Find("b"), nullptr);
    EXPECT_EQ(substitution.mEquates.Find("b")->mLine, 1);
    ASSERT_NE(substitution.mEquates.Find("pair"), nullptr);
    EXPECT_EQ(substitution.mEquates.Find("pair")->mLines.size(), 2u);
}

struct TFaultCase {
    const char* mFault;
    const char* mSource;
    int mLine;
    const char* mText;
};

class EquatesReject : public testing::TestWithParam<TFaultCase> {};

// Passes when any error has exactly this line and text; other messages may be present too.
TEST_P(EquatesReject, WithItsLine) {
    TAssemblerMessageList messages;
    SubstituteRedcodeEquates(ExpandedOf(GetParam().mSource, messages).mStatements, messages);
    bool found = false;
    for (const TAssemblerMessage& message : messages.Messages())
        found = found || (message.mSeverity == ams_error && message.mLine == GetParam().mLine &&
                          message.mText == GetParam().mText);
    EXPECT_TRUE(found) << MessagesText(messages);
}

// The multi-line and self-naming faults are reported on the line where the EQU is used, not where
// it is defined. The wording of the multi-line fault differs between an operand and an expression
// such as ORG's.
INSTANTIATE_TEST_SUITE_P(
    Faults, EquatesReject,
    testing::Values(TFaultCase{"defined twice", "a equ 0\na equ 1", 2,
                               "'a' defined twice (also on line 1)"},
                    TFaultCase{"no name", "dat 0\nequ 5", 2, "EQU without a name"},
                    TFaultCase{"named like a predefined constant", "VERSION equ 2\ndat VERSION", 1,
                               "'VERSION' is a predefined constant; it cannot be an EQU"},
                    TFaultCase{"several lines in an operand", "p equ 1\n  equ 2\ndat p", 3,
                               "a multi-line EQU cannot be used in an operand"},
                    TFaultCase{"several lines in ORG", "p equ 1\n  equ 2\norg p\ndat 0", 3,
                               "a multi-line EQU cannot be used in an expression"},
                    TFaultCase{"names itself", "x equ x+1\ndat x", 2,
                               "EQU nested too deeply (a definition that names itself?)"}));

} // namespace
