#include "battle/battle_text.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// The length of the well-formed UTF-8 sequence at ParaAt, or 0 when there is none;
// its code point in ParaCode.
std::size_t Utf8SequenceLength(const std::string& ParaText, std::size_t ParaAt,
                               std::uint32_t& ParaCode) {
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
    ParaCode = code;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

// Whether a reader of text could take the code point for a line break or another
// control: the C0 and C1 controls, DEL and the Unicode line and paragraph separators.
// Control characters, the Unicode line separators, and the bidirectional controls,
// which reorder what a terminal shows after them (U+202E writes the rest of a line
// backwards).
bool IsControl(std::uint32_t ParaCode) {
    return ParaCode < 0x20 || (ParaCode >= 0x7F && ParaCode <= 0x9F) || ParaCode == 0x2028 ||
           ParaCode == 0x2029 || ParaCode == 0x061C || ParaCode == 0x200E || ParaCode == 0x200F ||
           (ParaCode >= 0x202A && ParaCode <= 0x202E) || (ParaCode >= 0x2066 && ParaCode <= 0x2069);
}

// ParaCode (below U+0800) appended as UTF-8.
void AppendUtf8(std::uint32_t ParaCode, std::string& ParaOut) {
    if (ParaCode < 0x80) {
        ParaOut += static_cast<char>(ParaCode);
    } else {
        ParaOut += static_cast<char>(0xC0 | (ParaCode >> 6));
        ParaOut += static_cast<char>(0x80 | (ParaCode & 0x3F));
    }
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
        std::uint32_t code = 0;
        const std::size_t sequence = Utf8SequenceLength(ParaText, at, code);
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

std::string CsvField(const std::string& ParaField) {
    // One encoding, UTF-8, as the JSON output writes (a byte of no UTF-8 sequence is
    // taken as Latin-1), with the control characters escaped as the text output does,
    // so that a cat of the file cannot drive the terminal.
    std::string utf8;
    for (std::size_t at = 0; at < ParaField.size();) {
        std::uint32_t code = 0;
        const std::size_t sequence = Utf8SequenceLength(ParaField, at, code);
        if (sequence > 0) {
            utf8.append(ParaField, at, sequence);
            at += sequence;
        } else {
            AppendUtf8(static_cast<unsigned char>(ParaField[at++]), utf8);
        }
    }
    const std::string text = PrintableText(utf8);
    // A spreadsheet takes a field that begins with = + - or @ for a formula.
    const bool formula =
        !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos;
    if (!formula && text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string PrintableText(const std::string& ParaText) {
    std::string out;
    char escaped[12];
    for (std::size_t at = 0; at < ParaText.size();) {
        std::uint32_t code = 0;
        const std::size_t sequence = Utf8SequenceLength(ParaText, at, code);
        if (sequence > 0) {
            if (IsControl(code)) {
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(code));
                out += escaped;
            } else {
                out.append(ParaText, at, sequence);
            }
            at += sequence;
            continue;
        }
        // A byte of no UTF-8 sequence: an ASCII character, or a byte that a reader
        // of Latin-1 takes for one character.
        const auto byte = static_cast<unsigned char>(ParaText[at++]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (IsControl(byte) && byte != '\t') {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            out += escaped;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}
