/*
 * Holds a table of which instruction forms (opcode, modifier, A mode, B mode) are allowed, filled
 * for the ICWS '88 or '94 set. It also holds derived tables that count and flag the enabled
 * choices at each level of that order. SetInstructionSetType rebuilds the whole table and then
 * calls Recount. SetInstructionEnabled changes a single entry without recounting, so the derived
 * counts and flags keep their old values until Recount runs again. Each getter checks its indices
 * against the legal totals and answers disabled or 0 for any that are out of range.
 */
#include "core/unit_TredcodeInstructionSet_version_001.h"

#include <utility>

namespace {

// The legal ranges are those of the packed cell: opcodes below 18, modifiers below 27 and modes
// below 8.
bool LegalCode(unsigned ParaCode) {
    return ParaCode < InstructionCodeTotal;
}
bool LegalModifier(unsigned ParaModifier) {
    return ParaModifier < InstructionModifierTotal;
}
bool LegalAddressing(unsigned ParaAddressing) {
    return ParaAddressing < InstructionAddressingTotal;
}

} // namespace

TredcodeInstructionSet::TredcodeInstructionSet() = default;

void TredcodeInstructionSet::SetInstructionSetType(TredcodeInstructionSetType ParaType) {
    // Every entry is cleared first, so switching sets leaves nothing of the previous one behind.
    mInstructionSetType = ParaType;
    for (PerModifier& perModifier : mInstructionEnabled)
        for (PerA& perA : perModifier)
            for (PerB& perB : perA)
                perB.fill(FlagDisabled);
    // A type outside these two cases leaves the whole table disabled.
    switch (ParaType) {
    case rist_standard_88:
        EnableStandard88();
        break;
    case rist_standard_94:
        // The '94 set allows every combination of legal fields.
        for (PerModifier& perModifier : mInstructionEnabled)
            for (PerA& perA : perModifier)
                for (PerB& perB : perA)
                    perB.fill(FlagEnabled);
        break;
    }
    // Recount must follow any bulk change, because the count getters and the flag getters above
    // the form level read only the derived tables.
    Recount();
}

void TredcodeInstructionSet::EnableForms(
    TInstructionCode ParaCode, TInstructionModifier ParaModifier,
    std::initializer_list<TInstructionAddressing> ParaAddressingA,
    std::initializer_list<TInstructionAddressing> ParaAddressingB) {
    // Enables the cross product: two A modes by three B modes sets six entries. This never
    // disables an entry; entries already enabled stay enabled.
    for (TInstructionAddressing a : ParaAddressingA)
        for (TInstructionAddressing b : ParaAddressingB)
            mInstructionEnabled[ParaCode][ParaModifier][a][b] = FlagEnabled;
}

// The ICWS '88 instruction forms: only the modes #, $, @ and <, and per opcode only the
// one or two modifiers that reproduce the '88 meaning.
void TredcodeInstructionSet::EnableStandard88() {
    // The only decrement mode enabled here is the B-field form "<".
    constexpr TInstructionAddressing immediate = ia_immediate;
    constexpr TInstructionAddressing direct = ia_direct;
    constexpr TInstructionAddressing indirect = ia_b_indirect;
    constexpr TInstructionAddressing predecrement = ia_b_predecrement;

    // DAT takes only immediate or predecrement operands.
    EnableForms(ic_dat, im_f, {immediate, predecrement}, {immediate, predecrement});

    // With an immediate A-operand these opcodes use .AB, and their B-operand is never immediate.
    for (TInstructionCode code : {ic_mov, ic_add, ic_sub, ic_slt, ic_seq})
        EnableForms(code, im_ab, {immediate}, {direct, indirect, predecrement});

    // When both operands are in memory, each opcode gets one modifier. MOV and SEQ use .I (the
    // whole cell), ADD and SUB use .F (both numbers), and SLT uses .B.
    const std::pair<TInstructionCode, TInstructionModifier> memoryForms[] = {
        {ic_mov, im_i}, {ic_add, im_f}, {ic_sub, im_f}, {ic_slt, im_b}, {ic_seq, im_i}};
    for (const auto& [code, modifier] : memoryForms)
        EnableForms(code, modifier, {direct, indirect, predecrement},
                    {direct, indirect, predecrement});

    // Jumps and SPL use .B. Their A-operand is never immediate, and their B-operand may use any of
    // the four modes.
    for (TInstructionCode code : {ic_jmp, ic_jmz, ic_jmn, ic_djn, ic_spl})
        EnableForms(code, im_b, {direct, indirect, predecrement},
                    {immediate, direct, indirect, predecrement});
}

void TredcodeInstructionSet::Recount() {
    // Counts are rebuilt from the bottom up: the B modes enabled for each A mode, then the A modes
    // that have at least one B mode, then the modifiers that have at least one A mode, then the
    // opcodes that have at least one modifier.
    mInstructionCodeCount = 0;
    for (std::size_t code = 0; code < InstructionCodeTotal; ++code) {
        std::uint8_t modifierCount = 0;
        for (std::size_t modifier = 0; modifier < InstructionModifierTotal; ++modifier) {
            std::uint8_t addressingACount = 0;
            for (std::size_t a = 0; a < InstructionAddressingTotal; ++a) {
                std::uint8_t addressingBCount = 0;
                // Any stored value other than FlagDisabled counts as enabled.
                for (std::uint8_t flag : mInstructionEnabled[code][modifier][a])
                    if (flag != FlagDisabled)
                        ++addressingBCount;
                // Example: in the '88 set, JMP.B with A mode $ has 4 B modes, so this entry is 4
                // and its A-mode flag is enabled.
                mInstructionCodeModifierAddressingAAddressingBCount[code][modifier][a] =
                    addressingBCount;
                mInstructionCodeModifierAddressingAEnabled[code][modifier][a] =
                    addressingBCount > 0 ? FlagEnabled : FlagDisabled;
                if (addressingBCount > 0)
                    ++addressingACount;
            }
            // For JMP.B in the '88 set, three A modes ($, @ and <) qualify, so the count here is
            // 3.
            mInstructionCodeModifierAddressingACount[code][modifier] = addressingACount;
            mInstructionCodeModifierEnabled[code][modifier] =
                addressingACount > 0 ? FlagEnabled : FlagDisabled;
            if (addressingACount > 0)
                ++modifierCount;
        }
        // In the '88 set MOV has two modifiers, .AB and .I, while DAT has only .F.
        mInstructionCodeModifierCount[code] = modifierCount;
        mInstructionCodeEnabled[code] = modifierCount > 0 ? FlagEnabled : FlagDisabled;
        // mInstructionCodeCount counts opcodes that have at least one enabled form, at most 18.
        if (modifierCount > 0)
            ++mInstructionCodeCount;
    }
}

std::uint8_t TredcodeInstructionSet::GetInstructionEnabled(std::uint8_t ParaCode,
                                                           std::uint8_t ParaModifier,
                                                           std::uint8_t ParaAddressingA,
                                                           std::uint8_t ParaAddressingB) const {
    // Out-of-range codes, such as the spare values a five-bit field can hold, read as disabled
    // instead of indexing past the table.
    if (!LegalCode(ParaCode) || !LegalModifier(ParaModifier) || !LegalAddressing(ParaAddressingA) ||
        !LegalAddressing(ParaAddressingB))
        return FlagDisabled;
    return mInstructionEnabled[ParaCode][ParaModifier][ParaAddressingA][ParaAddressingB];
}

void TredcodeInstructionSet::SetInstructionEnabled(std::uint8_t ParaCode, std::uint8_t ParaModifier,
                                                   std::uint8_t ParaAddressingA,
                                                   std::uint8_t ParaAddressingB,
                                                   std::uint8_t ParaFlag) {
    // An out-of-range form is ignored without notice. The flag is stored as given, and the derived
    // counts reflect it only after Recount.
    if (!LegalCode(ParaCode) || !LegalModifier(ParaModifier) || !LegalAddressing(ParaAddressingA) ||
        !LegalAddressing(ParaAddressingB))
        return;
    mInstructionEnabled[ParaCode][ParaModifier][ParaAddressingA][ParaAddressingB] = ParaFlag;
}

std::uint8_t TredcodeInstructionSet::GetInstructionCodeModifierCount(std::uint8_t ParaCode) const {
    // This count is the one from the last Recount.
    return LegalCode(ParaCode) ? mInstructionCodeModifierCount[ParaCode] : 0;
}

std::uint8_t TredcodeInstructionSet::GetInstructionCodeModifierAddressingACount(
    std::uint8_t ParaCode, std::uint8_t ParaModifier) const {
    if (!LegalCode(ParaCode) || !LegalModifier(ParaModifier))
        return 0;
    return mInstructionCodeModifierAddressingACount[ParaCode][ParaModifier];
}

std::uint8_t TredcodeInstructionSet::GetInstructionCodeModifierAddressingAAddressingBCount(
    std::uint8_t ParaCode, std::uint8_t ParaModifier, std::uint8_t ParaAddressingA) const {
    if (!LegalCode(ParaCode) || !LegalModifier(ParaModifier) || !LegalAddressing(ParaAddressingA))
        return 0;
    return mInstructionCodeModifierAddressingAAddressingBCount[ParaCode][ParaModifier]
                                                              [ParaAddressingA];
}

std::uint8_t TredcodeInstructionSet::GetInstructionCodeEnabled(std::uint8_t ParaCode) const {
    // This flag, like the other derived flags below, comes from the last Recount.
    return LegalCode(ParaCode) ? mInstructionCodeEnabled[ParaCode] : FlagDisabled;
}

std::uint8_t
TredcodeInstructionSet::GetInstructionCodeModifierEnabled(std::uint8_t ParaCode,
                                                          std::uint8_t ParaModifier) const {
    if (!LegalCode(ParaCode) || !LegalModifier(ParaModifier))
        return FlagDisabled;
    return mInstructionCodeModifierEnabled[ParaCode][ParaModifier];
}

std::uint8_t TredcodeInstructionSet::GetInstructionCodeModifierAddressingAEnabled(
    std::uint8_t ParaCode, std::uint8_t ParaModifier, std::uint8_t ParaAddressingA) const {
    if (!LegalCode(ParaCode) || !LegalModifier(ParaModifier) || !LegalAddressing(ParaAddressingA))
        return FlagDisabled;
    return mInstructionCodeModifierAddressingAEnabled[ParaCode][ParaModifier][ParaAddressingA];
}
