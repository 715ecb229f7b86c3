/*
 * Checks the table of enabled instruction forms, indexed by code, modifier, A mode and B mode,
 * where 255 means enabled and 0 disabled. SetInstructionSetType fills the table for one dialect
 * and derives the summaries from it: enabled codes, the count at each level and the enabled flags
 * at each level. Single flags set afterwards change only their own cell. Indexes outside the table
 * are ignored on set and read back as 0.
 */
#include "core/unit_TredcodeInstructionSet_version_001.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Visits every index combination by brute force and counts the nonzero flags; for the full dialect
// that is 18 codes × 27 modifiers × 8 × 8 modes = 31104.
int EnabledForms(const TredcodeInstructionSet& ParaSet) {
    int forms = 0;
    for (int code = 0; code < InstructionCodeTotal; ++code)
        for (int modifier = 0; modifier < InstructionModifierTotal; ++modifier)
            for (int a = 0; a < InstructionAddressingTotal; ++a)
                for (int b = 0; b < InstructionAddressingTotal; ++b)
                    if (ParaSet.GetInstructionEnabled(code, modifier, a, b) != 0)
                        ++forms;
    return forms;
}

class InstructionSet : public ::testing::Test {
protected:
    // On the heap, as its owner keeps it: the tables are over 40 kB.
    std::unique_ptr<TredcodeInstructionSet> mSet = std::make_unique<TredcodeInstructionSet>();
};

TEST_F(InstructionSet, StartsEmpty) {
    // A new set already reports the 88 dialect, but its table stays empty until
    // SetInstructionSetType fills it.
    EXPECT_EQ(mSet->InstructionSetType(), rist_standard_88);
    EXPECT_EQ(mSet->InstructionCodeCount(), 0);
    EXPECT_EQ(EnabledForms(*mSet), 0);
}

TEST_F(InstructionSet, Standard88) {
    mSet->SetInstructionSetType(rist_standard_88);
    // The 88 dialect enables 124 of the 31104 forms, spread over 11 codes.
    EXPECT_EQ(EnabledForms(*mSet), 124);
    EXPECT_EQ(mSet->InstructionCodeCount(), 11);

    struct Form {
        int code, modifier, a, b, flag;
    };
    // Pairs of one enabled and one disabled form of the same code, such as DAT.F, which takes a
    // B-predecrement A with an immediate B but not direct with direct.
    const Form forms[] = {
        {ic_dat, im_f, ia_b_predecrement, ia_immediate, 255},
        {ic_dat, im_f, ia_direct, ia_direct, 0},
        {ic_jmp, im_b, ia_direct, ia_immediate, 255},
        {ic_jmp, im_a, ia_direct, ia_direct, 0},
        {ic_mov, im_ab, ia_immediate, ia_b_indirect, 255},
        {ic_mov, im_ab, ia_direct, ia_b_indirect, 0},
        {ic_seq, im_i, ia_b_predecrement, ia_b_predecrement, 255},
        {ic_slt, im_b, ia_b_indirect, ia_direct, 255},
        {ic_spl, im_b, ia_b_postincrement, ia_direct, 0},
    };
    for (const Form& f : forms)
        EXPECT_EQ(mSet->GetInstructionEnabled(f.code, f.modifier, f.a, f.b), f.flag)
            << InstructionCodeString[f.code] << InstructionModifierString[f.modifier];

    // Each level counts what is enabled beneath it: MOV has 2 modifiers, MOV.AB one A mode, and
    // JMZ.B with a B-indirect A operand 4 B modes.
    EXPECT_EQ(mSet->GetInstructionCodeModifierCount(ic_mov), 2);
    EXPECT_EQ(mSet->GetInstructionCodeModifierAddressingACount(ic_mov, im_ab), 1);
    EXPECT_EQ(
        mSet->GetInstructionCodeModifierAddressingAAddressingBCount(ic_jmz, im_b, ia_b_indirect),
        4);
    EXPECT_EQ(mSet->GetInstructionCodeEnabled(ic_sne), 0);
    EXPECT_EQ(mSet->GetInstructionCodeEnabled(ic_djn), 255);
    EXPECT_EQ(mSet->GetInstructionCodeModifierEnabled(ic_add, im_f), 255);
    EXPECT_EQ(mSet->GetInstructionCodeModifierEnabled(ic_add, im_i), 0);
    EXPECT_EQ(mSet->GetInstructionCodeModifierAddressingAEnabled(ic_dat, im_f, ia_immediate), 255);
    EXPECT_EQ(mSet->GetInstructionCodeModifierAddressingAEnabled(ic_dat, im_f, ia_direct), 0);
}

TEST_F(InstructionSet, Standard94EnablesEverything) {
    mSet->SetInstructionSetType(rist_standard_94);
    EXPECT_EQ(EnabledForms(*mSet), 31104);
    EXPECT_EQ(mSet->InstructionCodeCount(), 18);
    for (int code = 0; code < InstructionCodeTotal; ++code) {
        EXPECT_EQ(mSet->GetInstructionCodeModifierCount(code), 27);
        for (int modifier = 0; modifier < InstructionModifierTotal; ++modifier) {
            EXPECT_EQ(mSet->GetInstructionCodeModifierAddressingACount(code, modifier), 8);
            for (int a = 0; a < InstructionAddressingTotal; ++a)
                EXPECT_EQ(
                    mSet->GetInstructionCodeModifierAddressingAAddressingBCount(code, modifier, a),
                    8);
        }
    }
    // Selecting the smaller dialect afterwards starts from a cleared table.
    mSet->SetInstructionSetType(rist_standard_88);
    EXPECT_EQ(EnabledForms(*mSet), 124);
}

TEST_F(InstructionSet, SettingAFlagDoesNotRecount) {
    mSet->SetInstructionSetType(rist_standard_88);
    // The summaries are derived only when a dialect is selected, so one enabled SNE form leaves
    // SNE's code flag at 0 and the code count at 11.
    mSet->SetInstructionEnabled(ic_sne, im_i, ia_direct, ia_direct, 255);
    EXPECT_EQ(mSet->GetInstructionEnabled(ic_sne, im_i, ia_direct, ia_direct), 255);
    EXPECT_EQ(mSet->GetInstructionCodeEnabled(ic_sne), 0);
    EXPECT_EQ(mSet->InstructionCodeCount(), 11);
}

TEST_F(InstructionSet, IllegalIndexesAreHarmless) {
    mSet->SetInstructionSetType(rist_standard_94);
    // Each call uses one past the last index (18 codes, 27 modifiers, 8 modes); an unchanged 31104
    // afterwards shows that none of them wrote into the table.
    mSet->SetInstructionEnabled(18, 0, 0, 0, 255);
    mSet->SetInstructionEnabled(0, 27, 0, 0, 255);
    mSet->SetInstructionEnabled(0, 0, 8, 0, 255);
    EXPECT_EQ(mSet->GetInstructionEnabled(31, 0, 0, 0), 0);
    EXPECT_EQ(mSet->GetInstructionEnabled(0, 0, 0, 8), 0);
    EXPECT_EQ(mSet->GetInstructionCodeModifierCount(200), 0);
    EXPECT_EQ(mSet->GetInstructionCodeModifierAddressingAAddressingBCount(0, 0, 9), 0);
    EXPECT_EQ(mSet->GetInstructionCodeModifierEnabled(0, 31), 0);
    EXPECT_EQ(EnabledForms(*mSet), 31104);
}

} // namespace
