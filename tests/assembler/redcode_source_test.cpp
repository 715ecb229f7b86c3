// The first passes: lines, the ;redcode marker and the header comments.

#include "assembler/redcode_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each line is written as "number:text", so one comparison checks both the text and the line
// number it kept.
std::vector<std::string> Texts(const std::vector<TRedcodeSourceLine>& ParaLines) {
    std::vector<std::string> texts;
    for (const TRedcodeSourceLine& line : ParaLines)
        texts.push_back(std::to_string(line.mNumber) + ":" + line.mText);
    return texts;
}

TEST(RedcodeSource, SplitsAtEveryLineEndingAndKeepsEightBitBytes) {
    TAssemblerMessageList messages;
    const std::string source = "a\nb\r\nc\rd\r\n\nname \xDF\xE9";
    EXPECT_EQ(Texts(SplitRedcodeLines(source, messages)),
              (std::vector<std::string>{"1:a", "2:b", "3:c", "4:d", "5:", "6:name \xDF\xE9"}));
    EXPECT_TRUE(messages.Messages().empty());
}

// A NUL byte would join the text on either side of it ("1\0+5" read as 1+5): an
// error on its line. A UTF-8 byte-order mark at the start is no part of line 1.
TEST(RedcodeSource, ANulByteIsAnErrorAndAByteOrderMarkIsSkipped) {
    TAssemblerMessageList messages;
    // The explicit length 18 keeps the embedded NUL and the text after it; a std::string built
    // from the literal alone would stop at the NUL.
    const std::string withNul("dat 0\ndat 1\0+5, 7\n", 18);
    SplitRedcodeLines(withNul, messages);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].mLine, 2);
    EXPECT_EQ(messages.Messages()[0].mText, "a NUL byte in the line");
    EXPECT_TRUE(messages.HasErrors());

    TAssemblerMessageList none;
    EXPECT_EQ(Texts(SplitRedcodeLines("\xEF\xBB\xBFmov 0, 1\n\xEF\xBB\xBF", none)),
              (std::vector<std::string>{"1:mov 0, 1", "2:\xEF\xBB\xBF"}));
    EXPECT_TRUE(none.Messages().empty());
}

TEST(RedcodeSource, AnOverlongLineIsAnErrorWithItsNumber) {
    TAssemblerMessageList messages;
    // The line is one byte over the limit. It is kept, cut to RedcodeMaxLineLength, and the error
    // carries its number 2.
    const std::string source = "ok\n" + std::string(RedcodeMaxLineLength + 1, 'x') + "\n";
    const std::vector<TRedcodeSourceLine> lines = SplitRedcodeLines(source, messages);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].mLine, 2);
    EXPECT_TRUE(messages.HasErrors());
    EXPECT_EQ(lines.at(1).mText.size(), RedcodeMaxLineLength);
}

TEST(RedcodeSource, OnlyTheLinesFromTheFirstRedcodeMarkerToTheSecondAreKept) {
    TAssemblerMessageList messages;
    std::vector<TRedcodeSourceLine> lines = SplitRedcodeLines(
        "From: someone\nSubject: mov\n;redcode-94\nmov 0, 1\n;redcode\njmp 0\n", messages);
    KeepFirstRedcodeSection(lines);
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"3:;redcode-94", "4:mov 0, 1"}));

    std::vector<TRedcodeSourceLine> unmarked = SplitRedcodeLines("mov 0, 1\n", messages);
    KeepFirstRedcodeSection(unmarked);
    EXPECT_EQ(unmarked.size(), 1u);
}

TEST(RedcodeSource, LinesAreTokenizedOnceAndAssertionsKeepTheirExpression) {
    TAssemblerMessageList messages;
    // Only a comment that makes up the whole line is kept in mComment, without ";" and the blanks
    // before it. An ;assert line gets its own kind, and its tokens are the expression without its
    // trailing comment.
    const std::vector<TRedcodeLine> lines = TokenizeRedcodeLines(SplitRedcodeLines(
        "mov 0, 1 ; imp\n  ;name Imp\n;assert CORESIZE==8000 ; standard\n; assertion\n", messages));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(RedcodeTokensText(lines[0].mTokens), "mov 0, 1");
    EXPECT_FALSE(lines[0].mComment.has_value()); // a comment behind code carries nothing
    EXPECT_EQ(lines[1].mComment, "name Imp");
    EXPECT_EQ(lines[2].mKind, rlk_assert);
    EXPECT_EQ(lines[2].mNumber, 3);
    EXPECT_EQ(RedcodeTokensText(lines[2].mTokens), "CORESIZE==8000");
    EXPECT_EQ(lines[3].mKind, rlk_code); // ";assertion" is no ;assert
    EXPECT_TRUE(lines[3].mTokens.empty());
}

TEST(RedcodeSource, ARedcodeMarkerEndsWithTheLineABlankOrADash) {
    // A marker is ";redcode" followed by the end of the line, a blank, a tab or a dash, in any
    // case and after leading blanks. A digit straight after it, a blank after the semicolon, or
    // code before it means the line is not a marker.
    for (const char* marker : {";redcode", ";redcode-94", "  ;REDCODE x", ";redcode\t"})
        EXPECT_TRUE(IsRedcodeMarkerLine(marker)) << marker;
    for (const char* comment : {";redcoder's note", ";redcode94", "; redcode", "mov 0 ;redcode"})
        EXPECT_FALSE(IsRedcodeMarkerLine(comment)) << comment;
}

TEST(RedcodeSource, HeaderCommentsAreReadUpToTheEndLine) {
    TAssemblerMessageList messages;
    const std::vector<TRedcodeLine> lines = TokenizeRedcodeLines(SplitRedcodeLines(
        ";redcode\n;name  First \n;NAME Second\n;author A. Author\n;strategy one\n"
        ";strategy two\n;names are not names\n;assert CORESIZE == 8000\n; assert 1\n"
        "mov 0, 1\nend\n;author after the end\n",
        messages));
    const TRedcodeHeader header = CollectRedcodeHeader(lines, 11);
    EXPECT_EQ(header.mName, "Second"); // the last ;name counts
    EXPECT_EQ(header.mAuthor, "A. Author");
    EXPECT_EQ(header.mStrategy, "one\ntwo");
    ASSERT_EQ(header.mAssertions.size(), 2u);
    EXPECT_EQ(header.mAssertions[0].mLine, 8);
    EXPECT_EQ(header.mAssertions[0].mExpression, "CORESIZE == 8000");
    EXPECT_EQ(header.mAssertions[1].mExpression, "1");
    EXPECT_FALSE(CollectRedcodeHeader(lines, 2).mName.has_value());
}

} // namespace
