// The FOR/ROF pass: which statements a source's lines become.

#include "assembler/redcode_for_expansion.h"
#include "redcode_statement_text.h"

#include <gtest/gtest.h>

namespace {

using redcode_test::ExpandedOf;
using redcode_test::MessagesText;
using redcode_test::StatementsText;

struct TExpansionCase {
    const char* mRule;
    const char* mSource;
    const char* mStatements;
};

class ExpandsTo : public testing::TestWithParam<TExpansionCase> {};

// Only the FOR pass's output is checked, so EQU names and labels in operands stay unresolved.
TEST_P(ExpandsTo, TheseStatements) {
    TAssemblerMessageList messages;
    const TRedcodeForExpansion expansion = ExpandedOf(GetParam().mSource, messages);
    EXPECT_FALSE(messages.HasErrors()) << MessagesText(messages);
    EXPECT_EQ(StatementsText(expansion.mStatements), GetParam().mStatements);
}

// Each statement prints as line, kind, labels in brackets, then text. A FOR counter is written
// with two digits, and & joins it to a name: x&i gives x01 then x02. After digits the counter
// extends the number, so -666z becomes -66601. Labels alone on lines wait for the next
// instruction. The last label before a FOR becomes its counter, and only the first copy carries
// the other labels.
INSTANTIATE_TEST_SUITE_P(
    Rules, ExpandsTo,
    testing::Values(
        TExpansionCase{"labels alone on lines above name the next instruction",
                       "a\nb: c mov.i 0, 1", "2 ins [a b c] mov.i: 0, 1"},
        TExpansionCase{"comments and blank lines give nothing; ;assert is kept",
                       ";name x\n\n;assert CORESIZE == 8000\ndat 0 ; zero",
                       "3 assert: CORESIZE == 8000 | 4 ins dat: 0"},
        TExpansionCase{"a FOR block repeated with its counter", "i for 2\nx&i dat i\nrof",
                       "2 ins [x01] dat: 01 | 2 ins [x02] dat: 02"},
        TExpansionCase{"the last label above a FOR is its counter", "a\nn\nfor 2\ndat n\nrof",
                       "4 ins [a] dat: 01 | 4 ins dat: 02"},
        TExpansionCase{"FOR 0 passes over lines that are not Redcode",
                       "for 0\nnot redcode\nrof\ndat 1", "4 ins dat: 1"},
        TExpansionCase{"a counter after digits extends the number", "z for 1\nspl #-666z\nrof",
                       "2 ins spl: #-66601"},
        TExpansionCase{"a count from an EQU and a label defined above",
                       "n equ 3\ntop dat 0\nfor n+top\nnop\nrof",
                       "1 equ [n]: 3 | 2 ins [top] dat: 0 | 4 ins nop | 4 ins nop"},
        TExpansionCase{"an EQU that stands for statements is walked as lines",
                       "block equ mov 0, 1\n equ i for 2\n equ dat i\n equ rof\ntop block",
                       "1 equ [block]: mov 0, 1 | 2 equ +block: i for 2 | 3 equ +block: dat i | "
                       "4 equ +block: rof | 5 ins [top] mov: 0, 1 | 5 ins dat: 01 | "
                       "5 ins dat: 02"},
        TExpansionCase{"operands keep their EQU names for the EQU pass", "dat far\nfar equ 7",
                       "1 ins dat: far | 2 equ [far]: 7"},
        TExpansionCase{"labels alone above a name-less EQU name it", "x\ny:\n  equ 5\ndat x",
                       "3 equ [x y]: 5 | 4 ins dat: x"},
        TExpansionCase{"labels above an EQU with a name wait for the next instruction",
                       "top\nstep equ 2\njmp top", "2 equ [step]: 2 | 3 ins [top] jmp: top"},
        TExpansionCase{"labels on ORG and PIN lines wait for the next instruction",
                       "org go\nx pin 3\ngo dat 0", "1 org: go | 2 pin: 3 | 3 ins [x go] dat: 0"},
        TExpansionCase{"labels after the last instruction", "jmp past\npast",
                       "1 ins jmp: past | 2 labels [past]"},
        TExpansionCase{"END ends the walk", "dat 0\nend 0\nfor 2\nnot redcode",
                       "1 ins dat: 0 | 2 end: 0"}));

TEST(ForExpansion, ListsItsCountersWithTheirLines) {
    TAssemblerMessageList messages;
    const TRedcodeForExpansion expansion =
        ExpandedOf("i for 1\nrof\nj\nfor 0\nrof\nfor 1\nrof\ndat 0", messages);
    EXPECT_EQ(expansion.mCounters, (std::vector<TRedcodeName>{{"i", 1}, {"j", 4}}));
}

struct TFaultCase {
    const char* mFault;
    const char* mSource;
    int mLine;
    const char* mTextPart;
};

class ExpansionRejects : public testing::TestWithParam<TFaultCase> {};

// Passes on an error at exactly this line whose text contains this part; other messages may be
// present too.
TEST_P(ExpansionRejects, WithItsLine) {
    TAssemblerMessageList messages;
    ExpandedOf(GetParam().mSource, messages);
    bool found = false;
    for (const TAssemblerMessage& message : messages.Messages())
        found = found || (message.mSeverity == ams_error && message.mLine == GetParam().mLine &&
                          message.mText.find(GetParam().mTextPart) != std::string::npos);
    EXPECT_TRUE(found) << MessagesText(messages);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ExpansionRejects,
    testing::Values(TFaultCase{"FOR without ROF", "dat 0\nfor 2\ndat 1", 2, "FOR without ROF"},
                    TFaultCase{"ROF without FOR", "dat 0\nrof", 2, "ROF without FOR"},
                    TFaultCase{"count too large", "for 65537\nrof", 1, "larger than 65536"},
                    TFaultCase{"count from a label further down", "for later\nrof\nlater dat 0", 1,
                               "undefined label 'later'"},
                    TFaultCase{"unknown opcode", "mvo 0, 1", 1, "unknown opcode 'mvo'"},
                    TFaultCase{"a counter named like a predefined constant",
                               "CURLINE for 2\ndat 0\nrof", 1,
                               "'CURLINE' is a predefined constant; it cannot be a FOR counter"},
                    TFaultCase{"stray symbol", "dat 0\n, 1", 2, "syntax error at ','"},
                    TFaultCase{"pseudo-op inside an EQU text", "x equ org 0\nx", 2,
                               "pseudo-op 'org' inside an EQU text"}));

} // namespace
