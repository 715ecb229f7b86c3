/*
 * Reads EQU definitions straight from Redcode text without assembling it, and writes chosen values
 * back into that text. SplitLines cuts the source into spans, and FindDefinitions keeps the lines
 * of the first ;redcode section, or all lines when there is none. It strips comments, takes the
 * leading words of each line and records, for every label before an EQU, its trimmed value text
 * and that text's absolute offset in the source. FindEquConstants hands out the constants alone,
 * while ReplaceEquConstants uses the offsets to splice new text in place and leaves every other
 * byte unchanged.
 */
#include "battle/equ_constants.h"

#include <algorithm>
#include <charconv>

namespace {

// Blanks exclude line breaks, which SplitLines has already cut away from each line.
bool IsBlank(char ParaChar) {
    return ParaChar == ' ' || ParaChar == '\t' || ParaChar == '\f' || ParaChar == '\v';
}

// A digit cannot start a name, so a number ends the scan in LeadingWords.
bool IsIdentifierStart(char ParaChar) {
    return (ParaChar >= 'a' && ParaChar <= 'z') || (ParaChar >= 'A' && ParaChar <= 'Z') ||
           ParaChar == '_';
}

bool IsIdentifierPart(char ParaChar) {
    return IsIdentifierStart(ParaChar) || (ParaChar >= '0' && ParaChar <= '9');
}

// Case folding covers a..z only, so ';REDCODE' matches ';redcode' and 'equ' matches 'EQU'.
bool EqualsIgnoringCase(std::string_view ParaLeft, std::string_view ParaRight) {
    return ParaLeft.size() == ParaRight.size() &&
           std::equal(
               ParaLeft.begin(), ParaLeft.end(), ParaRight.begin(), [](char ParaA, char ParaB) {
                   const auto upper = [](char ParaC) {
                       return ParaC >= 'a' && ParaC <= 'z' ? static_cast<char>(ParaC - 'a' + 'A')
                                                           : ParaC;
                   };
                   return upper(ParaA) == upper(ParaB);
               });
}

// One source line: where it starts and how long it is, without its line break.
struct TLineSpan {
    std::size_t mBegin = 0;
    std::size_t mLength = 0;
};

// The lines as the assembler cuts them: at LF, CR LF or CR.
std::vector<TLineSpan> SplitLines(std::string_view ParaSource) {
    std::vector<TLineSpan> lines;
    std::size_t begin = 0;
    for (std::size_t at = 0; at < ParaSource.size(); ++at) {
        if (ParaSource[at] != '\n' && ParaSource[at] != '\r')
            continue;
        lines.push_back({begin, at - begin});
        // A CR directly followed by LF is one break, and the LF is skipped so that no empty line
        // appears between them. Example: "a\r\nb\n" gives the spans {0,1} and {3,1}.
        if (ParaSource[at] == '\r' && at + 1 < ParaSource.size() && ParaSource[at + 1] == '\n')
            ++at;
        begin = at + 1;
    }
    // A last line without a break still counts. A source ending in a break adds no empty line
    // after it, and an empty source has no lines.
    if (begin < ParaSource.size())
        lines.push_back({begin, ParaSource.size() - begin});
    return lines;
}

// ";redcode" alone, or followed by a blank or '-' (";redcode-94").
bool IsRedcodeMarker(std::string_view ParaLine) {
    const std::size_t start = ParaLine.find_first_not_of(" \t\f\v");
    if (start == std::string_view::npos)
        return false;
    const std::string_view text = ParaLine.substr(start);
    constexpr std::string_view marker = ";redcode";
    // Leading blanks may come before the marker, and the character after it is tested too, so
    // ';redcodex' is not a marker.
    if (text.size() < marker.size() || !EqualsIgnoringCase(text.substr(0, marker.size()), marker))
        return false;
    return text.size() == marker.size() || IsBlank(text[marker.size()]) ||
           text[marker.size()] == '-';
}

// The words at the front of a line's code: identifiers, each perhaps followed by a
// ':', with where the rest of the line begins after each.
struct TLeadingWord {
    std::string_view mText;
    std::size_t mRest = 0; // offset in the code just after the word (and its ':')
};

// Example: "loop: mov 0, 1" gives "loop" (mRest 5) and "mov" (mRest 9), and the scan ends at '0',
// which is no identifier start. A word followed by anything but a blank or one ':' also ends the
// list, so "a,b" yields only "a".
std::vector<TLeadingWord> LeadingWords(std::string_view ParaCode) {
    std::vector<TLeadingWord> words;
    std::size_t at = 0;
    for (;;) {
        while (at < ParaCode.size() && IsBlank(ParaCode[at]))
            ++at;
        if (at >= ParaCode.size() || !IsIdentifierStart(ParaCode[at]))
            return words;
        const std::size_t start = at;
        while (at < ParaCode.size() && IsIdentifierPart(ParaCode[at]))
            ++at;
        const std::string_view word = ParaCode.substr(start, at - start);
        if (at < ParaCode.size() && ParaCode[at] == ':')
            ++at;
        words.push_back({word, at});
        if (at < ParaCode.size() && !IsBlank(ParaCode[at]))
            return words;
    }
}

// Only an optional sign and decimal digits filling the whole text count, so "0x10", "5*2", a lone
// sign or a value beyond 64 bits give nothing. Example: "-12" parses 12 and is then negated to
// -12.
std::optional<std::int64_t> PlainNumber(std::string_view ParaText) {
    std::string_view digits = ParaText;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return negative ? -value : value;
}

// A constant with where its text lies in the source, for replacing it.
struct TEquDefinition {
    TEquConstant mConstant;
    std::size_t mTextBegin = 0;
    std::size_t mTextLength = 0;
};

std::vector<TEquDefinition> FindDefinitions(std::string_view ParaSource) {
    std::vector<TLineSpan> lines = SplitLines(ParaSource);
    const auto isMarker = [&](const TLineSpan& ParaLine) {
        return IsRedcodeMarker(ParaSource.substr(ParaLine.mBegin, ParaLine.mLength));
    };
    std::size_t first = 0;
    std::size_t last = lines.size();
    const auto marker = std::find_if(lines.begin(), lines.end(), isMarker);
    if (marker != lines.end()) {
        first = static_cast<std::size_t>(marker - lines.begin()) + 1;
        last = static_cast<std::size_t>(std::find_if(marker + 1, lines.end(), isMarker) -
                                        lines.begin());
    }
    std::vector<TEquDefinition> definitions;
    // Tells a nameless EQU line whether it continues a definition. It is set by a named EQU line
    // and survives only blank or comment-only lines.
    bool lastLineWasEqu = false;
    for (std::size_t index = first; index < last; ++index) {
        const TLineSpan& line = lines[index];
        const std::string_view text = ParaSource.substr(line.mBegin, line.mLength);
        // Everything from the first ';' on is comment, so an EQU or END written inside a comment
        // is ignored.
        const std::string_view code = text.substr(0, text.find(';'));
        const std::vector<TLeadingWord> words = LeadingWords(code);
        const auto equ = std::find_if(words.begin(), words.end(), [](const TLeadingWord& ParaWord) {
            return EqualsIgnoringCase(ParaWord.mText, "EQU");
        });
        if (equ == words.end()) {
            const bool blank = code.find_first_not_of(" \t\f\v") == std::string_view::npos;
            lastLineWasEqu = lastLineWasEqu && blank;
            // END stops the reading as the first word or as the second, after one leading word,
            // and only lines without an EQU are tested for it.
            if (!words.empty() && EqualsIgnoringCase(words.front().mText, "END"))
                break;
            if (words.size() > 1 && EqualsIgnoringCase(words[1].mText, "END"))
                break;
            continue;
        }
        // Example: for "step EQU 5", EQU's mRest is 8, the blank is skipped to 9 and the value is
        // "5". mTextBegin is then the line's start plus 9.
        std::size_t valueBegin = equ->mRest;
        while (valueBegin < code.size() && IsBlank(code[valueBegin]))
            ++valueBegin;
        std::size_t valueEnd = code.size();
        while (valueEnd > valueBegin && IsBlank(code[valueEnd - 1]))
            --valueEnd;
        const std::string_view value = code.substr(valueBegin, valueEnd - valueBegin);
        // Only the last definition recorded is marked, and the flag is left as it is, so further
        // nameless lines keep continuing the same chain.
        if (equ == words.begin()) {
            // An EQU line without a name continues the definition before it.
            if (lastLineWasEqu && !definitions.empty())
                definitions.back().mConstant.mSeveralLines = true;
            continue;
        }
        // Each label before EQU gets its own definition with the same text span, so "a b EQU 5"
        // yields a and b both pointing at "5".
        for (auto label = words.begin(); label != equ; ++label) {
            TEquDefinition definition;
            definition.mConstant.mName = std::string(label->mText);
            // Lines are counted from 1 across the whole source, not from the start of the section.
            definition.mConstant.mLine = static_cast<int>(index) + 1;
            definition.mConstant.mText = std::string(value);
            definition.mConstant.mValue = PlainNumber(value);
            definition.mTextBegin = line.mBegin + valueBegin;
            definition.mTextLength = value.size();
            definitions.push_back(std::move(definition));
        }
        lastLineWasEqu = true;
    }
    return definitions;
}

} // namespace

// The offsets are dropped, and each constant keeps its name, line, text and parsed value.
std::vector<TEquConstant> FindEquConstants(std::string_view ParaSource) {
    std::vector<TEquConstant> constants;
    for (TEquDefinition& definition : FindDefinitions(ParaSource))
        constants.push_back(std::move(definition.mConstant));
    return constants;
}

// Example: 7 gives "7" and -5 gives "(-5)", so a use such as "x-step" reads "x-(-5)".
std::string ConstantText(std::int64_t ParaValue) {
    return ParaValue < 0 ? "(" + std::to_string(ParaValue) + ")" : std::to_string(ParaValue);
}

bool ReplaceEquConstants(std::string_view ParaSource, const std::vector<TConstantValue>& ParaValues,
                         std::string& ParaResult, std::string& ParaError) {
    // Names are matched exactly, case included, against the definitions in source order, so a name
    // defined twice takes its first definition.
    const std::vector<TEquDefinition> definitions = FindDefinitions(ParaSource);
    struct TReplacement {
        std::size_t mBegin;
        std::size_t mLength;
        std::string mText;
        // Points into ParaValues, which outlives this vector, and is read only for the error
        // message.
        const std::string* mName;
    };
    std::vector<TReplacement> replacements;
    for (const TConstantValue& value : ParaValues) {
        const auto found = std::find_if(definitions.begin(), definitions.end(),
                                        [&](const TEquDefinition& ParaDefinition) {
                                            return ParaDefinition.mConstant.mName == value.mName;
                                        });
        if (found == definitions.end()) {
            ParaError = "no EQU defines '" + value.mName + "'";
            return false;
        }
        if (found->mConstant.mSeveralLines) {
            ParaError = "'" + value.mName + "' is defined over several lines; only a one-line " +
                        "EQU can be given a value";
            return false;
        }
        // Example: for "a EQU 1\nb EQU 22\n" with b=-3 and a=10, this gives {14,2,"(-3)"} and
        // {6,1,"10"}.
        replacements.push_back(
            {found->mTextBegin, found->mTextLength, ConstantText(value.mValue), &value.mName});
    }
    // From the end backwards, so that the offsets before each one stay true.
    std::sort(replacements.begin(), replacements.end(),
              [](const TReplacement& ParaA, const TReplacement& ParaB) {
                  return ParaA.mBegin > ParaB.mBegin;
              });
    // "a b EQU 5" gives both names one text: they can take one value only.
    const auto shared =
        std::adjacent_find(replacements.begin(), replacements.end(),
                           [](const TReplacement& ParaA, const TReplacement& ParaB) {
                               // Equal starts are neighbours after the sort. The same name given
                               // twice in ParaValues also lands here, since both copies find the
                               // same definition.
                               return ParaA.mBegin == ParaB.mBegin;
                           });
    if (shared != replacements.end()) {
        ParaError = "'" + *shared->mName + "' and '" + *std::next(shared)->mName +
                    "' are defined by one EQU; only one of them can be given a value";
        return false;
    }
    // ParaResult is written only on success, because every failure above returns before this
    // point.
    ParaResult.assign(ParaSource);
    // In the example, b's span at 14 is replaced first, so a's span at 6 is still where it was,
    // and the result is "a EQU 10\nb EQU (-3)\n".
    for (const TReplacement& replacement : replacements)
        ParaResult.replace(replacement.mBegin, replacement.mLength, replacement.mText);
    return true;
}
