#pragma once

// The first passes over a source: cut it into numbered lines (8-bit text, any line
// ending), drop what precedes a ";redcode" line, tokenize the lines once, and read the
// comment lines that carry meaning (;name, ;author, ;strategy, ;version, ;date,
// ;assert).

#include "assembler/assembler_messages.h"
#include "assembler/redcode_lexer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TRedcodeSourceLine {
    int mNumber = 0; // 1-based line number in the source
    std::string mText;
};

// Longest line accepted; a longer one is an error (and is cut to this length).
inline constexpr std::size_t RedcodeMaxLineLength = 4096;
// Most lines a source may have.
inline constexpr std::size_t RedcodeMaxLines = 1000000;

// Lines split at LF, CR LF or CR; bytes are kept as they are. A NUL byte ends nothing.
std::vector<TRedcodeSourceLine> SplitRedcodeLines(std::string_view ParaSource,
                                                  TAssemblerMessageList& ParaMessages);

// True for a ";redcode" line: ";redcode" followed by the end of the line, a blank or
// '-' (";redcode-94", ";redcode-nano"). ";redcoder's note" is a comment.
bool IsRedcodeMarkerLine(std::string_view ParaLine);

// When a ";redcode" line is present, the lines before the first one are removed
// (mail headers and other text around a published warrior), and a second one ends
// the warrior: it and every line after it are removed too.
void KeepFirstRedcodeSection(std::vector<TRedcodeSourceLine>& ParaLines);

// The part of a line before its comment.
std::string_view RedcodeCodePart(std::string_view ParaLine);

enum TRedcodeLineKind {
    rlk_code,   // Redcode, maybe with a comment, or a comment alone
    rlk_assert, // an ";assert" line: its tokens are the asserted expression
};

// One source line, tokenized: the unit every later pass takes and returns.
struct TRedcodeLine {
    int mNumber = 0; // 1-based line number in the source
    TRedcodeLineKind mKind = rlk_code;
    TRedcodeTokens mTokens;              // the code before the comment
    std::optional<std::string> mComment; // the text after ';' of a line that is only a comment
};

std::vector<TRedcodeLine> TokenizeRedcodeLines(const std::vector<TRedcodeSourceLine>& ParaLines);

struct TRedcodeAssertion {
    int mLine = 0;
    std::string mExpression;
};

struct TRedcodeHeader {
    std::optional<std::string> mName;
    std::optional<std::string> mAuthor;
    std::optional<std::string> mStrategy; // the ;strategy lines joined by '\n'
    std::optional<std::string> mVersion;
    std::optional<std::string> mDate;
    std::vector<TRedcodeAssertion> mAssertions;
};

// Reads the header comments of the lines numbered below ParaEndLine (0: all lines).
TRedcodeHeader CollectRedcodeHeader(const std::vector<TRedcodeLine>& ParaLines, int ParaEndLine);
