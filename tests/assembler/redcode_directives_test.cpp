// The ORG/END/PIN pass: which start and P-space identifier a source gives, and where.

#include "assembler/redcode_directives.h"
#include "assembler/redcode_equ_substitution.h"
#include "assembler/redcode_label_collection.h"
#include "redcode_statement_text.h"

#include <gtest/gtest.h>

namespace {

using redcode_test::ExpandedOf;
using redcode_test::MessagesText;
using redcode_test::StatementsText;

// Runs the source through the passes in the order the assembler needs them: FOR expansion, then
// EQU substitution, then label collection, then the directive pass. Each pass takes the statements
// the one before left. Label collection also needs the equates and the FOR counters.
TRedcodeDirectives DirectivesOf(const char* ParaSource, const TAssemblerSettings& ParaSettings,
                                TAssemblerMessageList& ParaMessages) {
    TRedcodeForExpansion expansion = ExpandedOf(ParaSource, ParaMessages);
    TRedcodeEquateSubstitution substitution =
        SubstituteRedcodeEquates(std::move(expansion.mStatements), ParaMessages);
    TRedcodeLabelCollection labelled =
        CollectRedcodeLabels(std::move(substitution.mStatements), substitution.mEquates,
                             expansion.mCounters, ParaMessages);
    return TakeRedcodeDirectives(std::move(labelled.mStatements), ParaSettings, ParaMessages);
}

// Renders one directive as 'name line@index: tokens; ', where index is how many instructions stand
// before it, so an ORG after one DAT reads 2@1. An absent directive gives nothing, so several can
// be joined into one string.
std::string DirectiveText(const char* ParaName, const std::optional<TRedcodeDirective>& ParaOne) {
    if (!ParaOne)
        return "";
    return std::string(ParaName) + " " + std::to_string(ParaOne->mLine) + "@" +
           std::to_string(ParaOne->mIndex) + ": " + RedcodeTokensText(ParaOne->mExpression) + "; ";
}

struct TDirectiveCase {
    const char* mRule;
    const char* mSource;
    const char* mDirectives;
    const char* mStatements; // what is left
};

class DirectivesAre : public testing::TestWithParam<TDirectiveCase> {};

// Only errors fail a case here. Warnings, such as the one for END's start under an ORG, do not.
TEST_P(DirectivesAre, TakenOut) {
    TAssemblerMessageList messages;
    const TRedcodeDirectives directives = DirectivesOf(GetParam().mSource, {}, messages);
    EXPECT_FALSE(messages.HasErrors()) << MessagesText(messages);
    // mEndLine is the END's source line even when END has no start, and 0 when the source has no
    // END.
    EXPECT_EQ(DirectiveText("org", directives.mOrg) + DirectiveText("end", directives.mEnd) +
                  DirectiveText("pin", directives.mPin) + "end line " +
                  std::to_string(directives.mEndLine),
              GetParam().mDirectives);
    EXPECT_EQ(StatementsText(directives.mStatements), GetParam().mStatements);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DirectivesAre,
    testing::Values(
        TDirectiveCase{"ORG and PIN where they stand", "dat 0\norg go\npin 7\ngo dat 1",
                       "org 2@1: go; pin 3@1: 7; end line 0", "1 ins dat: 0 | 4 ins [go] dat: 1"},
        TDirectiveCase{"END with and without a start", "dat 0\nend 0", "end 2@1: 0; end line 2",
                       "1 ins dat: 0"},
        TDirectiveCase{"END without a start", "dat 0\nend", "end line 2", "1 ins dat: 0"},
        TDirectiveCase{"the last ORG counts", "org 0\norg 1\ndat 0\ndat 0",
                       "org 2@0: 1; end line 0", "3 ins dat: 0 | 4 ins dat: 0"},
        TDirectiveCase{"ORG with END's start", "org 1\ndat 0\ndat 0\nend 0",
                       "org 1@0: 1; end 4@2: 0; end line 4", "2 ins dat: 0 | 3 ins dat: 0"}));

struct TMessageCase {
    const char* mRule;
    const char* mSource;
    bool mIcws88;
    const char* mMessages;
};

class DirectivesSay : public testing::TestWithParam<TMessageCase> {};

// Compares the whole message text, so a case fails on an extra warning as well as on a missing
// one.
TEST_P(DirectivesSay, TheseMessages) {
    TAssemblerSettings settings;
    settings.mIcws88 = GetParam().mIcws88;
    TAssemblerMessageList messages;
    DirectivesOf(GetParam().mSource, settings, messages);
    EXPECT_EQ(MessagesText(messages), GetParam().mMessages);
}

// In the '88 case only the two errors appear: with ORG rejected, END's start draws no warning
// about ORG.
INSTANTIATE_TEST_SUITE_P(
    Doubts, DirectivesSay,
    testing::Values(TMessageCase{"ORG without a start", "org\ndat 0", false,
                                 "1: warning: ORG without a start; ignored\n"},
                    TMessageCase{"ORG twice", "org 0\norg 0\ndat 0", false,
                                 "2: warning: ORG given twice; the last one counts\n"},
                    TMessageCase{"END's start under ORG's", "org 0\ndat 0\nend 0", false,
                                 "3: warning: END's start ignored: ORG gives the start\n"},
                    TMessageCase{"'88 Redcode has no ORG and no PIN", "org 0\npin 1\ndat 0\nend 0",
                                 true,
                                 "1: error: ICWS '88 Redcode has no ORG\n"
                                 "2: error: ICWS '88 Redcode has no PIN\n"}));

} // namespace
