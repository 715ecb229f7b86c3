#pragma once

// Splits one line of Redcode into tokens. Every token remembers where it starts in
// the line, so that a pass can take the raw text after a keyword (an EQU body, an
// operand list) exactly as it was written.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum TRedcodeTokenKind {
    rtk_identifier, // letter or '_' first, then letters, digits, '_'
    rtk_number,     // decimal digits
    rtk_operator,   // punctuation: one of the single or double symbols below
    rtk_other,      // any byte that belongs to no token (8-bit text included)
};

struct TRedcodeToken {
    TRedcodeTokenKind mKind = rtk_other;
    std::string_view mText;
    std::size_t mOffset = 0; // position of the first byte in the line

    bool Is(std::string_view ParaOperator) const {
        return mKind == rtk_operator && mText == ParaOperator;
    }
};

// Tokens of ParaLine; the views point into ParaLine, which must outlive them.
// Blanks and control characters separate tokens and are dropped.
std::vector<TRedcodeToken> TokenizeRedcode(std::string_view ParaLine);

bool IsRedcodeIdentifierStart(char ParaCharacter);
bool IsRedcodeIdentifierPart(char ParaCharacter);

// Case-insensitive comparison of ASCII words (opcodes, pseudo-ops, header keywords).
bool EqualsIgnoringCase(std::string_view ParaLeft, std::string_view ParaRight);
std::string ToUpperAscii(std::string_view ParaText);

// ParaText without leading and trailing blanks and control characters.
std::string_view TrimBlanks(std::string_view ParaText);
