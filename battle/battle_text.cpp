#include "battle/battle_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at ParaAt, or 0 when there is none.
std::size_t Utf8SequenceLength(const std::string& ParaText, std::size_t ParaAt) {
    const auto byte = [&](std::size_t ParaIndex) {
        return static_cast<unsigned char>(ParaText[ParaIndex]);
    };
    const unsigned char lead = byte(ParaAt);
    std::size_t length = 0;
    std::uint32_t least = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (ParaAt + length > ParaText.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(ParaAt + i) & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(ParaAt + i) & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

void JsonEscapeByte(unsigned char ParaByte, std::string& ParaOut) {
    switch (ParaByte) {
    case '"':
        ParaOut += "\\\"";
        return;
    case '\\':
        ParaOut += "\\\\";
        return;
    case '\n':
        ParaOut += "\\n";
        return;
    case '\r':
        ParaOut += "\\r";
        return;
    case '\t':
        ParaOut += "\\t";
        return;
    default:
        break;
    }
    if (ParaByte < 0x20 || ParaByte >= 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", ParaByte);
        ParaOut += escaped;
    } else {
        ParaOut += static_cast<char>(ParaByte);
    }
}

} // namespace

std::string FormatNumber(double ParaValue, int ParaDecimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", ParaDecimals, ParaValue);
    return text;
}

std::string JsonQuoted(const std::string& ParaText) {
    std::string out = "\"";
    for (std::size_t at = 0; at < ParaText.size();) {
        const std::size_t sequence = Utf8SequenceLength(ParaText, at);
        if (sequence > 0) {
            out.append(ParaText, at, sequence);
            at += sequence;
        } else {
            JsonEscapeByte(static_cast<unsigned char>(ParaText[at]), out);
            ++at;
        }
    }
    return out + '"';
}

std::string CsvField(const std::string& ParaText) {
    if (ParaText.find_first_of(",\"\r\n") == std::string::npos)
        return ParaText;
    std::string quoted = "\"";
    for (const char c : ParaText) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}
