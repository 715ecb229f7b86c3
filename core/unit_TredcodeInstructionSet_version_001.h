#pragma once

// Which instruction forms belong to a Redcode dialect: one enable flag for every
// combination of opcode, modifier, A mode and B mode, plus summary tables that say,
// level by level, how many opcodes, modifiers and modes have at least one enabled form
// below them. The executor does not consult it: every encodable instruction runs.
//
// Flags are 0 (disabled) or 255 (enabled); counts are bytes (the largest is 27).

#include "core/unit_Tinstruction_version_001.h"

#include <array>
#include <cstdint>
#include <initializer_list>

enum TredcodeInstructionSetType : std::uint8_t {
    rist_standard_88 = 0, // the ICWS '88 subset, in '94 terms (124 forms)
    rist_standard_94 = 1, // everything this system encodes (31104 forms)
};

class TredcodeInstructionSet {
public:
    static constexpr std::uint8_t FlagEnabled = 255;
    static constexpr std::uint8_t FlagDisabled = 0;

    // All tables zero, type rist_standard_88 until a dialect is selected.
    TredcodeInstructionSet();

    TredcodeInstructionSetType InstructionSetType() const { return mInstructionSetType; }
    // Stores the type, rebuilds the primary table for that dialect from scratch and
    // recounts the summaries. An unknown type leaves the table empty.
    void SetInstructionSetType(TredcodeInstructionSetType ParaType);

    std::uint8_t InstructionCodeCount() const { return mInstructionCodeCount; }

    // One flag of the primary table. Setting does not recount: the summaries keep
    // their values until the next dialect selection. Arguments outside the legal
    // ranges (opcode 0..17, modifier 0..26, modes 0..7) read 0 and write nothing.
    std::uint8_t GetInstructionEnabled(std::uint8_t ParaCode, std::uint8_t ParaModifier,
                                       std::uint8_t ParaAddressingA,
                                       std::uint8_t ParaAddressingB) const;
    void SetInstructionEnabled(std::uint8_t ParaCode, std::uint8_t ParaModifier,
                               std::uint8_t ParaAddressingA, std::uint8_t ParaAddressingB,
                               std::uint8_t ParaFlag);

    // Summary counts and flags; out-of-range arguments read 0.
    std::uint8_t GetInstructionCodeModifierCount(std::uint8_t ParaCode) const;
    std::uint8_t GetInstructionCodeModifierAddressingACount(std::uint8_t ParaCode,
                                                            std::uint8_t ParaModifier) const;
    std::uint8_t GetInstructionCodeModifierAddressingAAddressingBCount(
        std::uint8_t ParaCode, std::uint8_t ParaModifier, std::uint8_t ParaAddressingA) const;
    std::uint8_t GetInstructionCodeEnabled(std::uint8_t ParaCode) const;
    std::uint8_t GetInstructionCodeModifierEnabled(std::uint8_t ParaCode,
                                                   std::uint8_t ParaModifier) const;
    std::uint8_t GetInstructionCodeModifierAddressingAEnabled(std::uint8_t ParaCode,
                                                              std::uint8_t ParaModifier,
                                                              std::uint8_t ParaAddressingA) const;

private:
    template <typename T, std::size_t N> using Row = std::array<T, N>;
    using PerB = Row<std::uint8_t, InstructionAddressingTotal>;
    using PerA = Row<PerB, InstructionAddressingTotal>;
    using PerModifier = Row<PerA, InstructionModifierTotal>;

    void EnableForms(TInstructionCode ParaCode, TInstructionModifier ParaModifier,
                     std::initializer_list<TInstructionAddressing> ParaAddressingA,
                     std::initializer_list<TInstructionAddressing> ParaAddressingB);
    void EnableStandard88();
    void Recount();

    TredcodeInstructionSetType mInstructionSetType = rist_standard_88;
    // Primary table; offset = opcode*1728 + modifier*64 + A mode*8 + B mode.
    Row<PerModifier, InstructionCodeTotal> mInstructionEnabled{};
    std::uint8_t mInstructionCodeCount = 0;
    Row<std::uint8_t, InstructionCodeTotal> mInstructionCodeModifierCount{};
    Row<Row<std::uint8_t, InstructionModifierTotal>, InstructionCodeTotal>
        mInstructionCodeModifierAddressingACount{};
    Row<Row<Row<std::uint8_t, InstructionAddressingTotal>, InstructionModifierTotal>,
        InstructionCodeTotal>
        mInstructionCodeModifierAddressingAAddressingBCount{};
    Row<std::uint8_t, InstructionCodeTotal> mInstructionCodeEnabled{};
    Row<Row<std::uint8_t, InstructionModifierTotal>, InstructionCodeTotal>
        mInstructionCodeModifierEnabled{};
    Row<Row<Row<std::uint8_t, InstructionAddressingTotal>, InstructionModifierTotal>,
        InstructionCodeTotal>
        mInstructionCodeModifierAddressingAEnabled{};
};
