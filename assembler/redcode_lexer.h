#pragma once

// Splits Redcode text into tokens. A source is tokenized once; the passes after that
// hand each other tokens. Each token remembers whether a blank separated it from the
// token before it, because some rules depend on it (a FOR counter joined to a name as
// name&i, a counter written straight after digits as 5i, the modifier of opcode.mod)
// and because a substitution must join its text to its neighbours as the text would
// join: "x EQU 5" makes "1x" read 15.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum TRedcodeTokenKind {
    rtk_identifier, // letter or '_' first, then letters, digits, '_'
    rtk_number,     // decimal digits
    rtk_operator,   // punctuation: one of the single or double symbols below
    rtk_other,      // any byte that belongs to no token (8-bit text included)
    rtk_line_break, // between the lines of an EQU text that spans several lines
};

struct TRedcodeToken {
    TRedcodeTokenKind mKind = rtk_other;
    std::string mText;
    bool mJoined = false; // no blank between this token and the one before it

    bool Is(std::string_view ParaOperator) const {
        return mKind == rtk_operator && mText == ParaOperator;
    }
    bool operator==(const TRedcodeToken&) const = default;
};

using TRedcodeTokens = std::vector<TRedcodeToken>;

// Tokens of ParaText. Blanks and control characters separate tokens and are dropped.
TRedcodeTokens TokenizeRedcode(std::string_view ParaText);

// The tokens as text, a blank wherever one separated them ("mov.i 0, 1").
std::string RedcodeTokensText(std::span<const TRedcodeToken> ParaTokens);

// Appends ParaToken to ParaTokens where new neighbours meet (after a substitution):
// when it is joined to the last token and the two would read differently as one
// text ("1" and "5" read "15"), they are tokenized again as that text.
void AppendJoiningRedcodeToken(TRedcodeTokens& ParaTokens, TRedcodeToken ParaToken);

bool IsRedcodeIdentifierStart(char ParaCharacter);
bool IsRedcodeIdentifierPart(char ParaCharacter);

// Case-insensitive comparison of ASCII words (opcodes, pseudo-ops, header keywords).
bool EqualsIgnoringCase(std::string_view ParaLeft, std::string_view ParaRight);
std::string ToUpperAscii(std::string_view ParaText);

// ParaText without leading and trailing blanks and control characters.
std::string_view TrimBlanks(std::string_view ParaText);
