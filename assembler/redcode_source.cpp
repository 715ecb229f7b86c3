#include "assembler/redcode_source.h"

#include "assembler/redcode_lexer.h"

#include <algorithm>
#include <iterator>

std::vector<TRedcodeSourceLine> SplitRedcodeLines(std::string_view ParaSource,
                                                  TAssemblerMessageList& ParaMessages) {
    std::vector<TRedcodeSourceLine> lines;
    // A UTF-8 byte-order mark says how the file is encoded, not what it holds.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::size_t start = ParaSource.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
    int number = 1;
    while (start < ParaSource.size()) {
        if (lines.size() >= RedcodeMaxLines) {
            ParaMessages.Error(number, "source has too many lines");
            break;
        }
        std::size_t end = ParaSource.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = ParaSource.size();
        std::string_view text = ParaSource.substr(start, end - start);
        if (text.size() > RedcodeMaxLineLength) {
            ParaMessages.Error(number, "line longer than " + std::to_string(RedcodeMaxLineLength) +
                                           " characters");
            text = text.substr(0, RedcodeMaxLineLength);
        }
        // A NUL byte is no character of Redcode; dropped, it would join what stands
        // on either side of it ("1\0+5" read as 1+5).
        if (text.find('\0') != std::string_view::npos)
            ParaMessages.Error(number, "a NUL byte in the line");
        lines.push_back({number, std::string(text)});
        ++number;
        if (end < ParaSource.size() && ParaSource[end] == '\r' && end + 1 < ParaSource.size() &&
            ParaSource[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

bool IsRedcodeMarkerLine(std::string_view ParaLine) {
    constexpr std::string_view marker = ";redcode";
    const std::string_view text = TrimBlanks(ParaLine);
    if (text.size() < marker.size() || !EqualsIgnoringCase(text.substr(0, marker.size()), marker))
        return false;
    const std::string_view rest = text.substr(marker.size());
    return rest.empty() || rest.front() == ' ' || rest.front() == '\t' || rest.front() == '-';
}

void KeepFirstRedcodeSection(std::vector<TRedcodeSourceLine>& ParaLines) {
    const auto first = std::find_if(ParaLines.begin(), ParaLines.end(), [](const auto& ParaLine) {
        return IsRedcodeMarkerLine(ParaLine.mText);
    });
    if (first == ParaLines.end())
        return;
    const auto second = std::find_if(std::next(first), ParaLines.end(), [](const auto& ParaLine) {
        return IsRedcodeMarkerLine(ParaLine.mText);
    });
    ParaLines.erase(second, ParaLines.end());
    ParaLines.erase(ParaLines.begin(), first);
}

std::string_view RedcodeCodePart(std::string_view ParaLine) {
    return ParaLine.substr(0, ParaLine.find(';'));
}

namespace {

// The text after ";keyword" when ParaComment (the text after ';' of a line that is only
// a comment) begins with the keyword, else nothing. The keyword must end there:
// ";names" is not ";name".
std::optional<std::string> HeaderValue(std::string_view ParaComment, std::string_view ParaKeyword) {
    const std::string_view text = TrimBlanks(ParaComment);
    if (text.size() < ParaKeyword.size() ||
        !EqualsIgnoringCase(text.substr(0, ParaKeyword.size()), ParaKeyword))
        return std::nullopt;
    const std::string_view rest = text.substr(ParaKeyword.size());
    if (!rest.empty() && IsRedcodeIdentifierPart(rest.front()))
        return std::nullopt;
    return std::string(TrimBlanks(rest));
}

void AppendLine(std::optional<std::string>& ParaTarget, std::string ParaLine) {
    if (ParaTarget)
        *ParaTarget += '\n' + ParaLine;
    else
        ParaTarget = std::move(ParaLine);
}

} // namespace

std::vector<TRedcodeLine> TokenizeRedcodeLines(const std::vector<TRedcodeSourceLine>& ParaLines) {
    std::vector<TRedcodeLine> lines;
    lines.reserve(ParaLines.size());
    for (const TRedcodeSourceLine& source : ParaLines) {
        TRedcodeLine& line = lines.emplace_back();
        line.mNumber = source.mNumber;
        const std::string_view code = RedcodeCodePart(source.mText);
        line.mTokens = TokenizeRedcode(code);
        if (!line.mTokens.empty() || code.size() == source.mText.size())
            continue;
        line.mComment = source.mText.substr(code.size() + 1);
        if (std::optional<std::string> assertion = HeaderValue(*line.mComment, "assert")) {
            line.mKind = rlk_assert;
            line.mTokens = TokenizeRedcode(RedcodeCodePart(*assertion));
        }
    }
    return lines;
}

TRedcodeHeader CollectRedcodeHeader(const std::vector<TRedcodeLine>& ParaLines, int ParaEndLine) {
    TRedcodeHeader header;
    for (const TRedcodeLine& line : ParaLines) {
        if (ParaEndLine > 0 && line.mNumber >= ParaEndLine)
            break;
        if (!line.mComment)
            continue;
        const std::string_view comment = *line.mComment;
        if (auto name = HeaderValue(comment, "name"))
            header.mName = std::move(name);
        else if (auto author = HeaderValue(comment, "author"))
            header.mAuthor = std::move(author);
        else if (auto strategy = HeaderValue(comment, "strategy"))
            AppendLine(header.mStrategy, std::move(*strategy));
        else if (auto version = HeaderValue(comment, "version"))
            header.mVersion = std::move(version);
        else if (auto date = HeaderValue(comment, "date"))
            header.mDate = std::move(date);
        else if (auto assertion = HeaderValue(comment, "assert"))
            header.mAssertions.push_back({line.mNumber, std::move(*assertion)});
    }
    return header;
}
