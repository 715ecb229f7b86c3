#include "assembler/redcode_keywords.h"

#include "assembler/redcode_lexer.h"
#include "core/unit_Tinstruction_version_001.h"

#include <array>
#include <utility>

namespace {

// A three-letter word in capitals as one number, so that an opcode is found with one
// comparison per table entry: every identifier of a source is looked up here.
constexpr std::uint32_t PackedWord(char ParaFirst, char ParaSecond, char ParaThird) {
    auto upper = [](char ParaCharacter) -> std::uint32_t {
        const auto code = static_cast<unsigned char>(ParaCharacter);
        return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
    };
    return upper(ParaFirst) << 16 | upper(ParaSecond) << 8 | upper(ParaThird);
}

constexpr std::array<std::uint32_t, InstructionCodeTotal> PackedOpcodes = [] {
    std::array<std::uint32_t, InstructionCodeTotal> packed{};
    for (std::size_t code = 0; code < InstructionCodeTotal; ++code) {
        const char* text = InstructionCodeString[code];
        packed[code] = PackedWord(text[0], text[1], text[2]);
    }
    return packed;
}();

} // namespace

std::optional<std::uint8_t> RedcodeOpcodeNumber(std::string_view ParaWord) {
    if (ParaWord.size() != 3)
        return std::nullopt;
    const std::uint32_t word = PackedWord(ParaWord[0], ParaWord[1], ParaWord[2]);
    for (std::size_t code = 0; code < PackedOpcodes.size(); ++code)
        if (PackedOpcodes[code] == word)
            return static_cast<std::uint8_t>(code);
    if (word == PackedWord('C', 'M', 'P'))
        return static_cast<std::uint8_t>(ic_seq);
    return std::nullopt;
}

std::optional<std::uint8_t> RedcodeModifierNumber(std::string_view ParaWord) {
    if (ParaWord.empty() || ParaWord.size() > 2)
        return std::nullopt;
    for (std::size_t modifier = 0; modifier < InstructionModifierString.size(); ++modifier) {
        // The table's texts are ".X " or ".XY": a dot, the letters, maybe a blank.
        const std::string_view letters = TrimBlanks(InstructionModifierString[modifier] + 1);
        if (EqualsIgnoringCase(ParaWord, letters))
            return static_cast<std::uint8_t>(modifier);
    }
    return std::nullopt;
}

std::optional<TRedcodePseudoOp> RedcodePseudoOp(std::string_view ParaWord) {
    static constexpr std::array<std::pair<std::string_view, TRedcodePseudoOp>, 6> words = {{
        {"EQU", rpo_equ},
        {"FOR", rpo_for},
        {"ROF", rpo_rof},
        {"ORG", rpo_org},
        {"END", rpo_end},
        {"PIN", rpo_pin},
    }};
    for (const auto& [word, op] : words)
        if (EqualsIgnoringCase(ParaWord, word))
            return op;
    return std::nullopt;
}

std::optional<std::uint8_t> RedcodeAddressingNumber(char ParaSymbol) {
    for (std::size_t mode = 0; mode < InstructionAddressingString.size(); ++mode)
        if (InstructionAddressingString[mode][0] == ParaSymbol)
            return static_cast<std::uint8_t>(mode);
    return std::nullopt;
}

bool IsRedcodeKeyword(std::string_view ParaWord) {
    return RedcodeOpcodeNumber(ParaWord).has_value() || RedcodePseudoOp(ParaWord).has_value();
}
