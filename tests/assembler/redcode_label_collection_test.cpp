// The label pass: the index of every label and statement, and names given twice.

#include "assembler/redcode_equ_substitution.h"
#include "assembler/redcode_label_collection.h"
#include "redcode_statement_text.h"

#include <gtest/gtest.h>

namespace {

using redcode_test::ExpandedOf;
using redcode_test::KindText;
using redcode_test::MessagesText;

// Runs the source through FOR expansion and EQU substitution first, so the label pass gets
// statements in the form the earlier passes leave them. The statements are moved from expansion to
// substitution to collection, and the counters come from the expansion. All three passes report
// into the same ParaMessages, so a fault from any of them reaches the test.
TRedcodeLabelCollection LabelsOf(const char* ParaSource, TAssemblerMessageList& ParaMessages) {
    TRedcodeForExpansion expansion = ExpandedOf(ParaSource, ParaMessages);
    TRedcodeEquateSubstitution substitution =
        SubstituteRedcodeEquates(std::move(expansion.mStatements), ParaMessages);
    return CollectRedcodeLabels(std::move(substitution.mStatements), substitution.mEquates,
                                expansion.mCounters, ParaMessages);
}

// mLabels is compared as one space-separated string, so the order in which the collection yields
// its labels is part of the expectation. An empty string means the collection holds no labels at
// all.
struct TLabelCase {
    const char* mRule;
    const char* mSource;
    const char* mLabels;  // "name=index ..."
    const char* mIndices; // "kind@index ..." for every statement kept
};

class LabelsAre : public testing::TestWithParam<TLabelCase> {};

// Any error fails the case before the strings are compared; the messages are printed so the
// failing pass can be seen.
TEST_P(LabelsAre, AtTheseIndices) {
    TAssemblerMessageList messages;
    const TRedcodeLabelCollection collection = LabelsOf(GetParam().mSource, messages);
    EXPECT_FALSE(messages.HasErrors()) << MessagesText(messages);
    std::string labels;
    // The blank is left out before the first pair, so a collection with no labels gives "" and
    // matches an empty expectation.
    for (const auto& [name, index] : collection.mLabels)
        labels += (labels.empty() ? "" : " ") + name + "=" + std::to_string(index);
    EXPECT_EQ(labels, GetParam().mLabels);
    std::string indices;
    // Each kept statement is written as its kind, then "@", then its index, in the order the
    // collection holds them.
    for (const TRedcodeStatement& statement : collection.mStatements)
        indices += std::string(indices.empty() ? "" : " ") + KindText(statement.mKind) + "@" +
                   std::to_string(statement.mIndex);
    EXPECT_EQ(indices, GetParam().mIndices);
}

// In "a dat 0\nb\nc dat 1\nd", a names the instruction at 0. b stands on a line with no
// instruction and takes the next one, index 1, as c does. d follows the last instruction and gets
// 2, one past the end. In the third case the EQU line leaves no statement and no label, and
// ;assert and PIN take the count of instructions before them (1 and 2).
INSTANTIATE_TEST_SUITE_P(
    Rules, LabelsAre,
    testing::Values(TLabelCase{"labels name the next instruction, or the place after the last",
                               "a dat 0\nb\nc dat 1\nd", "a=0 b=1 c=1 d=2", "ins@0 ins@1"},
                    TLabelCase{"labels on ORG and END lines name the next instruction",
                               "x org y\ny dat 0\nz end", "x=0 y=0 z=1", "org@0 ins@0 end@1"},
                    TLabelCase{"other statements count the instructions before them",
                               "dat 0\n;assert 1\ndat 1\npin 2\nc equ 3", "",
                               "ins@0 assert@1 ins@1 pin@2"}));

struct TFaultCase {
    const char* mFault;
    const char* mSource;
    int mLine;
    const char* mText;
};

class LabelsReject : public testing::TestWithParam<TFaultCase> {};

// The case passes when any error matches both the line and the exact text; other messages may
// appear beside it.
TEST_P(LabelsReject, WithItsLine) {
    TAssemblerMessageList messages;
    LabelsOf(GetParam().mSource, messages);
    bool found = false;
    for (const TAssemblerMessage& message : messages.Messages())
        found = found || (message.mSeverity == ams_error && message.mLine == GetParam().mLine &&
                          message.mText == GetParam().mText);
    EXPECT_TRUE(found) << MessagesText(messages);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LabelsReject,
    testing::Values(TFaultCase{"a label twice", "a dat 0\na dat 1", 2,
                               "'a' defined twice (also on line 1)"},
                    TFaultCase{"a label in a repeated block", "for 2\nx dat 0\nrof", 2,
                               "'x' defined twice (its line is repeated)"},
                    TFaultCase{"an EQU after a label of that name", "a dat 0\na equ 1", 2,
                               "'a' defined twice (also on line 1)"},
                    TFaultCase{"a label named like a predefined constant", "CORESIZE dat 5", 1,
                               "'CORESIZE' is a predefined constant; it cannot be a label"}));

// A FOR counter named like a label is read as the counter inside its block: a
// warning on the counter's line that names the label's, and no error.
class LabelsWarn : public testing::TestWithParam<TFaultCase> {};

// Unlike LabelsReject, any error fails the case, so a name shared by a counter and a label must
// cost only a warning.
TEST_P(LabelsWarn, WithBothLines) {
    TAssemblerMessageList messages;
    LabelsOf(GetParam().mSource, messages);
    EXPECT_FALSE(messages.HasErrors()) << MessagesText(messages);
    bool found = false;
    for (const TAssemblerMessage& message : messages.Messages())
        found = found || (message.mSeverity == ams_warning && message.mLine == GetParam().mLine &&
                          message.mText == GetParam().mText);
    EXPECT_TRUE(found) << MessagesText(messages);
}

INSTANTIATE_TEST_SUITE_P(
    Doubts, LabelsWarn,
    testing::Values(
        TFaultCase{"a FOR counter with the name of a label above", "x dat 0\nx for 2\ndat x\nrof",
                   2,
                   "FOR counter 'x' has the name of the label on line 1; inside its block the "
                   "name is the counter"},
        TFaultCase{"a FOR counter with the name of a label below", "i for 2\ndat i\nrof\ni dat 0",
                   1,
                   "FOR counter 'i' has the name of the label on line 4; inside its block the "
                   "name is the counter"}));

} // namespace
