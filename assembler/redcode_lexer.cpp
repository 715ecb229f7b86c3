#include "assembler/redcode_lexer.h"

#include <array>

namespace {

bool IsAsciiLetter(char ParaCharacter) {
    return (ParaCharacter >= 'a' && ParaCharacter <= 'z') ||
           (ParaCharacter >= 'A' && ParaCharacter <= 'Z');
}

bool IsDigit(char ParaCharacter) {
    return ParaCharacter >= '0' && ParaCharacter <= '9';
}

// Blanks and control characters; bytes above 127 are text, not space.
bool IsSpace(char ParaCharacter) {
    const auto code = static_cast<unsigned char>(ParaCharacter);
    return code <= 32 || code == 127;
}

constexpr std::array<std::string_view, 6> DoubleOperators = {"==", "!=", "<=", ">=", "&&", "||"};
constexpr std::string_view SingleOperators = "+-*/%()<>=!&|,.:#$@{}";

char UpperAscii(char ParaCharacter) {
    if (ParaCharacter >= 'a' && ParaCharacter <= 'z')
        return static_cast<char>(ParaCharacter - 'a' + 'A');
    return ParaCharacter;
}

} // namespace

bool IsRedcodeIdentifierStart(char ParaCharacter) {
    return IsAsciiLetter(ParaCharacter) || ParaCharacter == '_';
}

bool IsRedcodeIdentifierPart(char ParaCharacter) {
    return IsRedcodeIdentifierStart(ParaCharacter) || IsDigit(ParaCharacter);
}

TRedcodeTokens TokenizeRedcode(std::string_view ParaText) {
    TRedcodeTokens tokens;
    std::size_t position = 0;
    bool joined = false;
    while (position < ParaText.size()) {
        const char character = ParaText[position];
        const std::size_t start = position;
        if (IsSpace(character)) {
            ++position;
            joined = false;
            continue;
        }
        TRedcodeTokenKind kind = rtk_other;
        if (IsRedcodeIdentifierStart(character)) {
            while (position < ParaText.size() && IsRedcodeIdentifierPart(ParaText[position]))
                ++position;
            kind = rtk_identifier;
        } else if (IsDigit(character)) {
            while (position < ParaText.size() && IsDigit(ParaText[position]))
                ++position;
            kind = rtk_number;
        } else {
            position = start + 1;
            for (std::string_view pair : DoubleOperators)
                if (ParaText.substr(start, 2) == pair)
                    position = start + 2;
            if (position == start + 2 || SingleOperators.find(character) != std::string_view::npos)
                kind = rtk_operator;
        }
        tokens.push_back({kind, std::string(ParaText.substr(start, position - start)),
                          joined && !tokens.empty()});
        joined = true;
    }
    return tokens;
}

std::string RedcodeTokensText(std::span<const TRedcodeToken> ParaTokens) {
    std::string text;
    for (const TRedcodeToken& token : ParaTokens) {
        if (!text.empty() && !token.mJoined)
            text += ' ';
        text += token.mText;
    }
    return text;
}

void AppendJoiningRedcodeToken(TRedcodeTokens& ParaTokens, TRedcodeToken ParaToken) {
    if (!ParaToken.mJoined || ParaTokens.empty() || ParaTokens.back().mKind == rtk_line_break ||
        ParaToken.mKind == rtk_line_break) {
        ParaTokens.push_back(std::move(ParaToken));
        return;
    }
    TRedcodeTokens again = TokenizeRedcode(ParaTokens.back().mText + ParaToken.mText);
    if (again.size() == 2 && again[0].mText == ParaTokens.back().mText) {
        ParaTokens.push_back(std::move(ParaToken));
        return;
    }
    again.front().mJoined = ParaTokens.back().mJoined;
    ParaTokens.pop_back();
    for (TRedcodeToken& token : again)
        ParaTokens.push_back(std::move(token));
}

bool EqualsIgnoringCase(std::string_view ParaLeft, std::string_view ParaRight) {
    if (ParaLeft.size() != ParaRight.size())
        return false;
    for (std::size_t i = 0; i < ParaLeft.size(); ++i)
        if (UpperAscii(ParaLeft[i]) != UpperAscii(ParaRight[i]))
            return false;
    return true;
}

std::string ToUpperAscii(std::string_view ParaText) {
    std::string upper(ParaText);
    for (char& character : upper)
        character = UpperAscii(character);
    return upper;
}

std::string_view TrimBlanks(std::string_view ParaText) {
    while (!ParaText.empty() && IsSpace(ParaText.front()))
        ParaText.remove_prefix(1);
    while (!ParaText.empty() && IsSpace(ParaText.back()))
        ParaText.remove_suffix(1);
    return ParaText;
}
