#include "halvetone/unit_core_utils.h"

#include "core/blocking_file.h"
#include "halvetone/halvetone_errors.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Searches are case-insensitive on 8-bit text; only ASCII letters have a case.
std::string UpperCased(std::string_view ParaText) {
    std::string result(ParaText);
    for (char& character : result) {
        if (character >= 'a' && character <= 'z') {
            character = static_cast<char>(character - 'a' + 'A');
        }
    }
    return result;
}

bool Contains(std::string_view ParaUpperText, std::string_view ParaUpperEntry) {
    return ParaUpperText.find(ParaUpperEntry) != std::string_view::npos;
}

// The first table entry, in table order, that occurs anywhere in the text; -1 if none.
template <typename TTable>
int FirstEntryFound(std::string_view ParaUpperText, const TTable& ParaTable) {
    for (std::size_t index = 0; index < ParaTable.size(); ++index) {
        if (Contains(ParaUpperText, ParaTable[index])) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

bool IsBlankOrControl(char ParaCharacter) {
    return static_cast<unsigned char>(ParaCharacter) <= ' ';
}

std::string_view Trimmed(std::string_view ParaText) {
    while (!ParaText.empty() && IsBlankOrControl(ParaText.front())) {
        ParaText.remove_prefix(1);
    }
    while (!ParaText.empty() && IsBlankOrControl(ParaText.back())) {
        ParaText.remove_suffix(1);
    }
    return ParaText;
}

// A plain decimal integer with an optional sign that fits 32 bits; nothing else.
bool ReadInteger(std::string_view ParaText, std::int32_t& ParaValue) {
    if (!ParaText.empty() && ParaText.front() == '+') {
        ParaText.remove_prefix(1);
        if (!ParaText.empty() && ParaText.front() == '-') {
            return false;
        }
    }
    if (ParaText.empty()) {
        return false;
    }
    const char* const first = ParaText.data();
    const char* const last = first + ParaText.size();
    const auto [end, error] = std::from_chars(first, last, ParaValue);
    return error == std::errc() && end == last;
}

int FindModifier(std::string_view ParaUpperLine) {
    int modifier = FirstEntryFound(ParaUpperLine, kModifierNames);
    // ".A " and ".B " are searched first, so a line with a blank-led ".A " somewhere
    // and ".AB" as its modifier must be corrected.
    if (modifier == mod_A && Contains(ParaUpperLine, ".AB")) {
        modifier = mod_AB;
    } else if (modifier == mod_B && Contains(ParaUpperLine, ".BA")) {
        modifier = mod_BA;
    }
    return modifier;
}

// The number that follows the first occurrence of the operand's mode symbol.
bool ReadOperandNumber(std::string_view ParaOperandText, int ParaMode, std::int16_t& ParaNumber) {
    const std::string_view symbol = kAddressingSymbols[static_cast<std::size_t>(ParaMode)];
    const std::size_t symbolAt = ParaOperandText.find(symbol);
    std::int32_t value = 0;
    if (!ReadInteger(Trimmed(ParaOperandText.substr(symbolAt + symbol.size())), value)) {
        return false;
    }
    ParaNumber = WrapValue(value);
    return true;
}

// The first word: what stands before the first blank or control character once the
// leading ones are passed over.
bool BeginsWithStartWord(std::string_view ParaLine) {
    std::string_view rest = ParaLine;
    while (!rest.empty() && IsBlankOrControl(rest.front())) {
        rest.remove_prefix(1);
    }
    std::size_t length = 0;
    while (length < rest.size() && !IsBlankOrControl(rest[length])) {
        ++length;
    }
    return UpperCased(rest.substr(0, length)) == "START";
}

// A load file is a listing of one warrior: a few kilobytes, at most a few hundred for a
// very long one. The limit keeps a mistaken argument (a device, a disk image) from
// filling the memory before the parser could refuse it.
constexpr std::size_t MaxLoadFileBytes = 16 * 1024 * 1024;

std::string ReadWholeFile(const std::string& ParaFileName) {
    if (NamesABlockingFile(ParaFileName))
        throw EFOpenError("Cannot open file \"" + ParaFileName +
                          "\". It is a FIFO or socket, not a file.");
    std::ifstream file(ParaFileName, std::ios::binary);
    if (!file) {
        const int reason = errno;
        throw EFOpenError("Cannot open file \"" + ParaFileName + "\". " + std::strerror(reason));
    }
    // Read in pieces, so that a file with no size of its own (a pipe, /dev/zero) is
    // stopped at the limit as well.
    std::string content;
    char piece[65536];
    while (file.read(piece, sizeof piece) || file.gcount() > 0) {
        content.append(piece, static_cast<std::size_t>(file.gcount()));
        if (content.size() > MaxLoadFileBytes) {
            throw EFOpenError("File \"" + ParaFileName + "\" is larger than " +
                              std::to_string(MaxLoadFileBytes / (1024 * 1024)) +
                              " MiB; a load file is the text listing of one warrior.");
        }
    }
    if (file.bad()) {
        throw EFOpenError("Cannot read file \"" + ParaFileName + "\".");
    }
    return content;
}

} // namespace

bool IsInstructionLine(std::string_view ParaLine) {
    // A line of blanks holds no instruction, and a comment may be indented: both are
    // passed over, so neither can shift the instructions or the start.
    while (!ParaLine.empty() && IsBlankOrControl(ParaLine.front())) {
        ParaLine.remove_prefix(1);
    }
    return !ParaLine.empty() && ParaLine.front() != ';';
}

std::int16_t WrapValue(std::int32_t ParaValue) {
    std::int32_t wrapped = ParaValue % kCoreSize;
    if (wrapped < 0) {
        wrapped += kCoreSize;
    }
    return static_cast<std::int16_t>(wrapped);
}

void ParseInstruction(std::string_view ParaLine, Tcell& ParaCell) {
    const std::string upperLine = UpperCased(ParaLine);

    const int opcode = FirstEntryFound(upperLine, kOpcodeNames);
    if (opcode < 0) {
        throw Exception("Failed to find instruction");
    }
    const int modifier = FindModifier(upperLine);
    if (modifier < 0) {
        throw Exception("Failed to find modifier");
    }
    const std::size_t commaAt = ParaLine.find(',');
    if (commaAt == std::string_view::npos) {
        throw Exception("Failed to find comma");
    }
    const std::string_view aText = ParaLine.substr(0, commaAt);
    const std::string_view bText = ParaLine.substr(commaAt + 1);

    const int aMode = FirstEntryFound(aText, kAddressingSymbols);
    if (aMode < 0) {
        throw Exception("Failed to find addressing A");
    }
    const int bMode = FirstEntryFound(bText, kAddressingSymbols);
    if (bMode < 0) {
        throw Exception("Failed to find addressing B");
    }
    Tcell cell;
    if (!ReadOperandNumber(aText, aMode, cell.mA)) {
        throw Exception("Failed to read value A");
    }
    if (!ReadOperandNumber(bText, bMode, cell.mB)) {
        throw Exception("Failed to read value B");
    }
    cell.mMode = MakeModeByte(aMode, bMode);
    cell.mCode = MakeCodeByte(opcode, modifier);
    ParaCell = cell;
}

void ParseProgram(const TlineList& ParaLines, Tprogram& ParaProgram) {
    // Grown in whole core-sized steps and trimmed once, so a long file costs one
    // allocation per 8000 instructions.
    ParaProgram.assign(kCoreSize, Tcell{});
    std::size_t count = 0;
    for (const std::string& line : ParaLines) {
        if (!IsInstructionLine(line)) {
            continue;
        }
        ParseInstruction(line, ParaProgram[count]);
        ++count;
        if (count == ParaProgram.size()) {
            ParaProgram.resize(ParaProgram.size() + kCoreSize);
        }
    }
    ParaProgram.resize(count);
}

void FindStartOffset(const TlineList& ParaLines, int& ParaStart) {
    int instruction = 0;
    for (const std::string& line : ParaLines) {
        if (!IsInstructionLine(line)) {
            continue;
        }
        if (BeginsWithStartWord(line)) {
            ParaStart = instruction;
            return;
        }
        ++instruction;
    }
    throw Exception("Failed to find start");
}

TlineList SplitLines(std::string_view ParaText) {
    TlineList lines;
    std::size_t lineStart = 0;
    for (std::size_t index = 0; index < ParaText.size(); ++index) {
        const char character = ParaText[index];
        if (character != '\r' && character != '\n') {
            continue;
        }
        lines.emplace_back(ParaText.substr(lineStart, index - lineStart));
        if (character == '\r' && index + 1 < ParaText.size() && ParaText[index + 1] == '\n') {
            ++index;
        }
        lineStart = index + 1;
    }
    if (lineStart < ParaText.size()) {
        lines.emplace_back(ParaText.substr(lineStart));
    }
    return lines;
}

void LoadWarriorFromText(std::string_view ParaText, Tprogram& ParaProgram, int& ParaStart) {
    const TlineList lines = SplitLines(ParaText);
    ParseProgram(lines, ParaProgram);
    FindStartOffset(lines, ParaStart);
}

void LoadWarrior(const std::string& ParaFileName, Tprogram& ParaProgram, int& ParaStart) {
    LoadWarriorFromText(ReadWholeFile(ParaFileName), ParaProgram, ParaStart);
}
