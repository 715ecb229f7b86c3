#pragma once

// The words of Redcode: opcodes (with CMP as another name for SEQ), modifiers and
// pseudo-ops, all in any letter case, and the addressing-mode symbols. Numbers are
// those of the core cell.

#include <cstdint>
#include <optional>
#include <string_view>

enum TRedcodePseudoOp { rpo_equ, rpo_for, rpo_rof, rpo_org, rpo_end, rpo_pin };

std::optional<std::uint8_t> RedcodeOpcodeNumber(std::string_view ParaWord);
std::optional<std::uint8_t> RedcodeModifierNumber(std::string_view ParaWord);
std::optional<TRedcodePseudoOp> RedcodePseudoOp(std::string_view ParaWord);
// The mode of an addressing-mode symbol ('#', '$', '@', '<', '>', '*', '{', '}').
std::optional<std::uint8_t> RedcodeAddressingNumber(char ParaSymbol);

// An opcode or a pseudo-op: a word that cannot be a label.
bool IsRedcodeKeyword(std::string_view ParaWord);
