#include "assembler/redcode_keywords.h"

#include "assembler/redcode_lexer.h"
#include "core/unit_Tinstruction_version_001.h"

#include <array>
#include <utility>

std::optional<std::uint8_t> RedcodeOpcodeNumber(std::string_view ParaWord) {
    if (ParaWord.size() != 3)
        return std::nullopt;
    for (std::size_t code = 0; code < InstructionCodeString.size(); ++code)
        if (EqualsIgnoringCase(ParaWord, InstructionCodeString[code]))
            return static_cast<std::uint8_t>(code);
    if (EqualsIgnoringCase(ParaWord, "CMP"))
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
