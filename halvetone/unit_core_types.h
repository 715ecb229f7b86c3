#pragma once

// Halvetone's cell, program and code tables. Halvetone is a program of its own and
// keeps its own numbering: CMP has an opcode of its own (13), so SEQ and everything
// after it sit one higher than in Quorvane's instruction set.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// One core cell, six bytes: the two numbers, then the modes and the codes packed into
// a byte each.
//   mMode: bits 0..2 the A addressing mode, bits 3..5 the B addressing mode.
//   mCode: bits 0..2 the modifier, bits 3..7 the opcode.
struct Tcell {
    std::int16_t mA = 0;
    std::int16_t mB = 0;
    std::uint8_t mMode = 0;
    std::uint8_t mCode = 0;

    bool operator==(const Tcell&) const = default;
};
static_assert(sizeof(Tcell) == 6, "a cell is six bytes");

// One warrior's instructions in file order.
using Tprogram = std::vector<Tcell>;

inline constexpr int kCoreSize = 8000;

inline constexpr int kOpcodeCount = 19;
inline constexpr int kModifierCount = 7;
inline constexpr int kAddressingModeCount = 8;

enum THalvetoneOpcode : std::uint8_t {
    op_DAT = 0,
    op_MOV = 1,
    op_ADD = 2,
    op_SUB = 3,
    op_MUL = 4,
    op_DIV = 5,
    op_MOD = 6,
    op_JMP = 7,
    op_JMZ = 8,
    op_JMN = 9,
    op_DJN = 10,
    op_SPL = 11,
    op_SLT = 12,
    op_CMP = 13,
    op_SEQ = 14,
    op_SNE = 15,
    op_NOP = 16,
    op_LDP = 17,
    op_STP = 18,
};

enum THalvetoneModifier : std::uint8_t {
    mod_A = 0,
    mod_B = 1,
    mod_AB = 2,
    mod_BA = 3,
    mod_F = 4,
    mod_X = 5,
    mod_I = 6,
};

enum THalvetoneAddressingMode : std::uint8_t {
    am_immediate = 0,
    am_direct = 1,
    am_b_indirect = 2,
    am_b_predecrement = 3,
    am_b_postincrement = 4,
    am_a_indirect = 5,
    am_a_predecrement = 6,
    am_a_postincrement = 7,
};

// The parser searches these tables in this order and takes the first entry it finds,
// so the order is part of the load-file format.
inline constexpr std::array<std::string_view, kOpcodeCount> kOpcodeNames = {
    "DAT", "MOV", "ADD", "SUB", "MUL", "DIV", "MOD", "JMP", "JMZ", "JMN",
    "DJN", "SPL", "SLT", "CMP", "SEQ", "SNE", "NOP", "LDP", "STP"};

// A single-letter modifier carries a blank behind it so that ".A " does not match the
// start of ".AB".
inline constexpr std::array<std::string_view, kModifierCount> kModifierNames = {
    ".A ", ".B ", ".AB", ".BA", ".F ", ".X ", ".I "};

inline constexpr std::array<std::string_view, kAddressingModeCount> kAddressingSymbols = {
    "#", "$", "@", "<", ">", "*", "{", "}"};

inline constexpr std::array<std::string_view, kAddressingModeCount> kAddressingNames = {
    "Number ", "Dollar ", "At     ", "Smaller", "Greater", "Asterix", "Open   ", "Close  "};

// Header keywords an assembler writes at the top of a load file. The reader skips
// them like every other line that begins with a semicolon.
inline constexpr std::array<std::string_view, 8> kLoadFileHeaderKeywords = {
    ";redcode", ";name", ";author", ";strategy", ";version", ";generation", ";date", ";assert 1"};

constexpr std::uint8_t MakeModeByte(int ParaAMode, int ParaBMode) {
    return static_cast<std::uint8_t>(ParaAMode + 8 * ParaBMode);
}

constexpr std::uint8_t MakeCodeByte(int ParaOpcode, int ParaModifier) {
    return static_cast<std::uint8_t>(ParaModifier + 8 * ParaOpcode);
}

constexpr int OpcodeOf(const Tcell& ParaCell) {
    return ParaCell.mCode >> 3;
}
constexpr int ModifierOf(const Tcell& ParaCell) {
    return ParaCell.mCode & 7;
}
constexpr int AModeOf(const Tcell& ParaCell) {
    return ParaCell.mMode & 7;
}
// All five upper bits: a damaged cell can carry a B mode above 7.
constexpr int BModeOf(const Tcell& ParaCell) {
    return ParaCell.mMode >> 3;
}

// DAT.F $0, $0: what an empty core holds.
inline constexpr Tcell kEmptyCell{0, 0, MakeModeByte(am_direct, am_direct),
                                  MakeCodeByte(op_DAT, mod_F)};
