#pragma once

// The core cell: one instruction of the simulated core, of a loaded warrior, or of
// the executor's instruction registers. The A-number, the B-number and one 16-bit word
// that packs the opcode, the modifier and the two addressing modes, then two unused
// bytes that make the cell eight: a cell is then one machine word, copied in one move
// and found by a scaled index, where a six-byte cell took two address computations
// and a copy split in two (a split store also keeps the next step's load of that cell
// from being forwarded from it). In files a cell is still six bytes.
//
// Layout of mCompressed (bit 15 most significant):
//   15..11 opcode (0..17 legal)       10..6 modifier (0..26 legal)
//    5..3  A addressing mode (0..7)    2..0 B addressing mode (0..7)
// The executor dispatches on the whole word: each combination of opcode, modifier and
// modes has a step of its own.

#include <array>
#include <cstdint>
#include <vector>

class TByteStream;

// ---------------------------------------------------------------- numbering

// Opcodes. SEQ is the comparison that older Redcode calls CMP.
enum TInstructionCode : std::uint8_t {
    ic_dat = 0,
    ic_mov = 1,
    ic_add = 2,
    ic_sub = 3,
    ic_mul = 4,
    ic_div = 5,
    ic_mod = 6,
    ic_jmp = 7,
    ic_jmz = 8,
    ic_jmn = 9,
    ic_djn = 10,
    ic_spl = 11,
    ic_slt = 12,
    ic_seq = 13,
    ic_sne = 14,
    ic_nop = 15,
    ic_ldp = 16,
    ic_stp = 17,
};

// Modifiers. Letters name fields: A = A-number, B = B-number, C = opcode, M = modifier,
// Y = A addressing mode, Z = B addressing mode. Two letters: the A-operand's field
// first, the B-operand's second; one letter: the same field on both sides. F is both
// numbers pairwise, X both numbers crosswise, I the whole instruction.
enum TInstructionModifier : std::uint8_t {
    im_a = 0,
    im_b = 1,
    im_ab = 2,
    im_ba = 3,
    im_f = 4,
    im_x = 5,
    im_i = 6,
    im_c = 7,
    im_ca = 8,
    im_cb = 9,
    im_ac = 10,
    im_bc = 11,
    im_m = 12,
    im_ma = 13,
    im_mb = 14,
    im_am = 15,
    im_bm = 16,
    im_y = 17,
    im_ya = 18,
    im_yb = 19,
    im_ay = 20,
    im_by = 21,
    im_z = 22,
    im_za = 23,
    im_zb = 24,
    im_az = 25,
    im_bz = 26,
};

// Addressing modes.
enum TInstructionAddressing : std::uint8_t {
    ia_immediate = 0,       // #
    ia_direct = 1,          // $
    ia_b_indirect = 2,      // @
    ia_b_predecrement = 3,  // <
    ia_b_postincrement = 4, // >
    ia_a_indirect = 5,      // *
    ia_a_predecrement = 6,  // {
    ia_a_postincrement = 7, // }
};

// How many legal codes each field has; every value the executor stores into a field
// is reduced modulo these.
inline constexpr int InstructionCodeTotal = 18;
inline constexpr int InstructionModifierTotal = 27;
inline constexpr int InstructionAddressingTotal = 8;

// Where each field starts in the packed word, and the masks of the fields: the field
// itself, and the mask that clears it.
inline constexpr unsigned InstructionCodeShift = 11;
inline constexpr unsigned InstructionModifierShift = 6;
inline constexpr unsigned InstructionAddressingAShift = 3;
inline constexpr unsigned InstructionAddressingBShift = 0;
inline constexpr std::uint16_t InstructionCodeMask = 0xF800;
inline constexpr std::uint16_t InstructionCodeClearMask = 0x07FF;
inline constexpr std::uint16_t InstructionModifierMask = 0x07C0;
inline constexpr std::uint16_t InstructionModifierClearMask = 0xF83F;
inline constexpr std::uint16_t InstructionAddressingAMask = 0x0038;
inline constexpr std::uint16_t InstructionAddressingAClearMask = 0xFFC7;
inline constexpr std::uint16_t InstructionAddressingBMask = 0x0007;
inline constexpr std::uint16_t InstructionAddressingBClearMask = 0xFFF8;
// Opcode and modifier together: the executor's dispatch key.
inline constexpr std::uint16_t InstructionCodeModifierMask = 0xFFC0;
// Both addressing modes together: A mode * 8 + B mode.
inline constexpr std::uint16_t InstructionAddressingMask = 0x003F;

// The packed word of the empty cell DAT.F $0, $0 that fills the core before a round.
inline constexpr std::uint16_t EmptyInstructionCompressed = 265;

// Packs the four codes into a word; the codes must fit their field widths.
constexpr std::uint16_t CompressInstruction(unsigned ParaCode, unsigned ParaModifier,
                                            unsigned ParaAddressingA, unsigned ParaAddressingB) {
    return static_cast<std::uint16_t>((ParaCode << InstructionCodeShift) |
                                      (ParaModifier << InstructionModifierShift) |
                                      (ParaAddressingA << InstructionAddressingAShift) |
                                      (ParaAddressingB << InstructionAddressingBShift));
}

// The fields of a packed word.
constexpr unsigned InstructionCodeOf(std::uint16_t ParaWord) {
    return ParaWord >> InstructionCodeShift;
}
constexpr unsigned InstructionModifierOf(std::uint16_t ParaWord) {
    return (ParaWord & InstructionModifierMask) >> InstructionModifierShift;
}
constexpr unsigned InstructionAddressingAOf(std::uint16_t ParaWord) {
    return (ParaWord & InstructionAddressingAMask) >> InstructionAddressingAShift;
}
constexpr unsigned InstructionAddressingBOf(std::uint16_t ParaWord) {
    return (ParaWord & InstructionAddressingBMask) >> InstructionAddressingBShift;
}
// The dispatch key of a word: opcode * 32 + modifier.
constexpr unsigned InstructionCodeModifierOf(std::uint16_t ParaWord) {
    return ParaWord >> InstructionModifierShift;
}
// Both modes of a word: A mode * 8 + B mode.
constexpr unsigned InstructionAddressingOf(std::uint16_t ParaWord) {
    return ParaWord & InstructionAddressingMask;
}

// A packed word with one field replaced; the value is masked to the field's width.
constexpr std::uint16_t WithInstructionField(std::uint16_t ParaWord, std::uint16_t ParaFieldMask,
                                             unsigned ParaShift, unsigned ParaValue) {
    return static_cast<std::uint16_t>((ParaWord & ~ParaFieldMask) |
                                      ((ParaValue << ParaShift) & ParaFieldMask));
}

// ---------------------------------------------------------------- mnemonics

// Indexed directly by a decoded legal field. Modifier texts are always three
// characters (one-letter modifiers carry a trailing blank).
inline constexpr std::array<const char*, InstructionCodeTotal> InstructionCodeString = {
    "DAT", "MOV", "ADD", "SUB", "MUL", "DIV", "MOD", "JMP", "JMZ",
    "JMN", "DJN", "SPL", "SLT", "SEQ", "SNE", "NOP", "LDP", "STP"};

inline constexpr std::array<const char*, InstructionModifierTotal> InstructionModifierString = {
    ".A ", ".B ", ".AB", ".BA", ".F ", ".X ", ".I ", ".C ", ".CA",
    ".CB", ".AC", ".BC", ".M ", ".MA", ".MB", ".AM", ".BM", ".Y ",
    ".YA", ".YB", ".AY", ".BY", ".Z ", ".ZA", ".ZB", ".AZ", ".BZ"};

inline constexpr std::array<const char*, InstructionAddressingTotal> InstructionAddressingString = {
    "#", "$", "@", "<", ">", "*", "{", "}"};

// Checked look-ups for listings of cells that may hold codes outside the legal range
// (a 5-bit field can physically hold up to 31): "???" / ".??" instead of reading past
// the table.
const char* InstructionCodeText(unsigned ParaCode);
const char* InstructionModifierText(unsigned ParaModifier);
const char* InstructionAddressingText(unsigned ParaAddressing);

// ---------------------------------------------------------------- the cell

// A number of a cell is unsigned: in the core it is always 0..CoreSize-1, so sixteen
// bits hold every core up to 65535 cells. Arithmetic on two of them is done in a wider
// type (see the wrap-around functions).
struct alignas(8) Tinstruction {
    std::uint16_t mValueA = 0;     // A-number; in the core always 0..CoreSize-1
    std::uint16_t mValueB = 0;     // B-number; in the core always 0..CoreSize-1
    std::uint16_t mCompressed = 0; // packed opcode, modifier, A mode, B mode
    // Always 0. A named member rather than padding, so that a copy of a cell is one
    // eight-byte move: the compiler copies members, and would store around padding.
    std::uint16_t mUnused = 0;

    // Sets all six fields, in this order. The codes must fit their field widths
    // (opcode and modifier 0..31, modes 0..7); wider values are masked to the width.
    void xSet(std::uint8_t ParaCode, std::uint8_t ParaModifier, std::uint8_t ParaAddressingA,
              std::uint16_t ParaValueA, std::uint8_t ParaAddressingB, std::uint16_t ParaValueB);

    // Brings the cell into legal ranges: opcode mod 18, modifier mod 27, both numbers
    // wrapped into 0..ParaCoreSize-1. ParaCoreSize must be at least 1. A number not
    // below ParaCoreSize is read as it was when numbers were signed 16-bit, for cores
    // of up to 32768 cells (65535 is -1 there, and becomes ParaCoreSize-1), so that
    // cells written then keep their meaning; above, where such a number never had a
    // signed meaning, as the unsigned value.
    void Secure(int ParaCoreSize);

    // Six bytes, little-endian: mCompressed, mValueA, mValueB. True when all three
    // 2-byte transfers were whole; the transfer stops at the first short one. A field
    // whose read came up short keeps its old value; the fields before it are new.
    bool SaveToStream(TByteStream& ParaStream) const;
    bool LoadFromStream(TByteStream& ParaStream);

    // How alike ParaInstruction is to this cell, 0 to 100: the mean of six field scores,
    // each 100 minus the field's absolute difference scaled to its largest possible
    // difference. Numbers are compared as plain integers (0 and CoreSize-1 are the
    // farthest apart). ParaCoreSize should be at least 2.
    double SimilarityPercentage(const Tinstruction& ParaInstruction, int ParaCoreSize) const;

    // The wrap-around of any int into 0..ParaSize-1 (for ParaSize 1..65535): -1
    // becomes ParaSize-1, ParaSize becomes 0. A ParaSize of 0 or less yields 0 instead
    // of dividing by zero.
    static std::uint16_t WarpAround(int ParaValue, int ParaSize);

    // A stored number brought into 0..ParaCoreSize-1 as Secure reads it (bits not below
    // ParaCoreSize are the signed 16-bit value they were, for cores up to 32768).
    static std::uint16_t SecureNumber(std::uint16_t ParaValue, int ParaCoreSize);

    // Decoded fields.
    constexpr std::uint8_t Code() const {
        return static_cast<std::uint8_t>(InstructionCodeOf(mCompressed));
    }
    constexpr std::uint8_t Modifier() const {
        return static_cast<std::uint8_t>(InstructionModifierOf(mCompressed));
    }
    constexpr std::uint8_t AddressingA() const {
        return static_cast<std::uint8_t>(InstructionAddressingAOf(mCompressed));
    }
    constexpr std::uint8_t AddressingB() const {
        return static_cast<std::uint8_t>(InstructionAddressingBOf(mCompressed));
    }

    // Replace one packed field; the value is masked to the field's width.
    constexpr void SetCode(unsigned ParaCode) {
        mCompressed =
            WithInstructionField(mCompressed, InstructionCodeMask, InstructionCodeShift, ParaCode);
    }
    constexpr void SetModifier(unsigned ParaModifier) {
        mCompressed = WithInstructionField(mCompressed, InstructionModifierMask,
                                           InstructionModifierShift, ParaModifier);
    }
    constexpr void SetAddressingA(unsigned ParaAddressing) {
        mCompressed = WithInstructionField(mCompressed, InstructionAddressingAMask,
                                           InstructionAddressingAShift, ParaAddressing);
    }
    constexpr void SetAddressingB(unsigned ParaAddressing) {
        mCompressed = WithInstructionField(mCompressed, InstructionAddressingBMask,
                                           InstructionAddressingBShift, ParaAddressing);
    }

    friend constexpr bool operator==(const Tinstruction&, const Tinstruction&) = default;
};

static_assert(sizeof(Tinstruction) == 8, "a core cell is one eight-byte word");

// The empty cell DAT.F $0, $0.
inline constexpr Tinstruction EmptyInstruction{0, 0, EmptyInstructionCompressed};

// The core, or a warrior's code.
using TinstructionArray = std::vector<Tinstruction>;
// One warrior's P-space: numbers of the core, 0..CoreSize-1.
using TPSpaceArray = std::vector<std::uint16_t>;
