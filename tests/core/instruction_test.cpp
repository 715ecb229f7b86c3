#include "core/unit_TByteStream_version_001.h"
#include "core/unit_Tinstruction_version_001.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(Tinstruction, EmptyCellPacksAndDecodes) {
    Tinstruction cell;
    cell.xSet(ic_dat, im_f, ia_direct, 0, ia_direct, 0);
    EXPECT_EQ(cell.mCompressed, 265);
    EXPECT_EQ(cell, EmptyInstruction);
    EXPECT_STREQ(InstructionCodeString[cell.Code()], "DAT");
    EXPECT_STREQ(InstructionModifierString[cell.Modifier()], ".F ");
    EXPECT_STREQ(InstructionAddressingString[cell.AddressingA()], "$");
    EXPECT_STREQ(InstructionAddressingString[cell.AddressingB()], "$");
}

TEST(Tinstruction, FieldsRoundTripThroughThePackedWord) {
    Tinstruction cell;
    cell.xSet(ic_stp, im_bz, ia_a_postincrement, 55439, ia_b_predecrement, 123);
    EXPECT_EQ(cell.Code(), ic_stp);
    EXPECT_EQ(cell.Modifier(), im_bz);
    EXPECT_EQ(cell.AddressingA(), ia_a_postincrement);
    EXPECT_EQ(cell.AddressingB(), ia_b_predecrement);
    EXPECT_EQ(cell.mValueA, 55439);
    EXPECT_EQ(cell.mValueB, 123);
    EXPECT_EQ(cell.mCompressed & InstructionCodeModifierMask,
              CompressInstruction(ic_stp, im_bz, 0, 0));

    // Setting one field leaves the other three alone.
    cell.SetModifier(im_x);
    cell.SetAddressingA(ia_immediate);
    EXPECT_EQ(cell.mCompressed, CompressInstruction(ic_stp, im_x, ia_immediate, ia_b_predecrement));
}

TEST(Tinstruction, MnemonicTablesHaveFixedWidths) {
    for (const char* text : InstructionCodeString)
        EXPECT_EQ(std::string(text).size(), 3u) << text;
    for (const char* text : InstructionModifierString)
        EXPECT_EQ(std::string(text).size(), 3u) << text;
    for (const char* text : InstructionAddressingString)
        EXPECT_EQ(std::string(text).size(), 1u) << text;
    EXPECT_STREQ(InstructionCodeString[ic_seq], "SEQ");
    EXPECT_STREQ(InstructionModifierString[im_ya], ".YA");
    EXPECT_STREQ(InstructionAddressingString[ia_a_indirect], "*");
    // Codes that a 5-bit field can hold but that are not instructions.
    EXPECT_STREQ(InstructionCodeText(31), "???");
    EXPECT_STREQ(InstructionModifierText(27), ".??");
    EXPECT_STREQ(InstructionAddressingText(8), "?");
    EXPECT_STREQ(InstructionCodeText(ic_nop), "NOP");
}

TEST(Tinstruction, SecureFoldsCodesAndWrapsNumbers) {
    Tinstruction cell;
    cell.mCompressed = CompressInstruction(20, 30, ia_a_indirect, ia_b_postincrement);
    cell.mValueA = -1;
    cell.mValueB = 8000;
    cell.Secure(8000);
    EXPECT_EQ(cell.Code(), ic_add);
    EXPECT_EQ(cell.Modifier(), im_ba);
    EXPECT_EQ(cell.AddressingA(), ia_a_indirect);
    EXPECT_EQ(cell.AddressingB(), ia_b_postincrement);
    EXPECT_EQ(cell.mValueA, 7999);
    EXPECT_EQ(cell.mValueB, 0);
}

// Secure reads a stored number as the bits it holds: for cores of up to 32768 cells,
// where numbers were once signed, 65535 is -1 as it was; above, the unsigned value.
TEST(Tinstruction, SecureKeepsTheMeaningOfStoredBits) {
    struct Case {
        std::uint16_t bits;
        int coreSize;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {0xFFFF, 8000, 7999}, {0x8000, 8000, 7232},  {7999, 8000, 7999}, {0xFFFF, 32768, 32767},
        {0x8000, 32768, 0},   {40000, 55440, 40000}, {55440, 55440, 0},  {0xFFFF, 55440, 10095},
        {0xFFFF, 65535, 0},   {65534, 65535, 65534}, {0, 65535, 0},
    };
    for (const Case& c : cases) {
        Tinstruction cell;
        cell.mValueA = c.bits;
        cell.mValueB = c.bits;
        cell.Secure(c.coreSize);
        EXPECT_EQ(cell.mValueA, c.expected) << c.bits << " in " << c.coreSize;
        EXPECT_EQ(cell.mValueB, c.expected) << c.bits << " in " << c.coreSize;
    }
}

TEST(Tinstruction, WarpAround) {
    struct Case {
        int value, size, expected;
    };
    const Case cases[] = {
        {-1, 8000, 7999},
        {8000, 8000, 0},
        {16001, 8000, 1},
        {0, 8000, 0},
        {7999, 8000, 7999},
        {-32768, 8000, 7232},
        {32767, 8000, 767},
        {-32768, 32768, 0},
        {32767, 32768, 32767},
        {-1, 32768, 32767},
        {5, 1, 0},
        {-5, 1, 0},
        {123, 0, 0},
        {123, -4, 0},
        {-1, 55440, 55439},
        {110879, 55440, 55439},
        {-1, 65535, 65534},
        {65535, 65535, 0},
        {131069, 65535, 65534},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tinstruction::WarpAround(c.value, c.size), c.expected)
            << c.value << " in " << c.size;
}

TEST(Tinstruction, SavesSixLittleEndianBytes) {
    TMemoryStream stream;
    Tinstruction cell;
    cell.xSet(ic_mov, im_i, ia_direct, 1, ia_b_indirect, -2);
    ASSERT_TRUE(EmptyInstruction.SaveToStream(stream));
    ASSERT_TRUE(cell.SaveToStream(stream));
    const std::vector<std::uint8_t> expected = {0x09, 0x01, 0x00, 0x00, 0x00, 0x00,
                                                0x8A, 0x09, 0x01, 0x00, 0xFE, 0xFF};
    EXPECT_EQ(stream.Bytes(), expected);

    ASSERT_TRUE(stream.SetPosition(6));
    Tinstruction loaded;
    ASSERT_TRUE(loaded.LoadFromStream(stream));
    EXPECT_EQ(loaded, cell);
}

TEST(Tinstruction, ShortTransfersFail) {
    Tinstruction cell;
    cell.xSet(ic_spl, im_b, ia_direct, 7, ia_immediate, 9);
    for (std::size_t limit = 0; limit < 6; ++limit) {
        TMemoryStream out;
        out.SetCapacityLimit(limit);
        EXPECT_FALSE(cell.SaveToStream(out)) << limit;
    }

    // Fewer than six bytes: the fields read whole are new, the short one is kept.
    const Tinstruction old{111, 222, 333};
    for (std::size_t length = 0; length < 6; ++length) {
        TMemoryStream out;
        ASSERT_TRUE(cell.SaveToStream(out));
        std::vector<std::uint8_t> bytes = out.Bytes();
        bytes.resize(length);
        TMemoryStream in(bytes);
        Tinstruction loaded = old;
        EXPECT_FALSE(loaded.LoadFromStream(in)) << length;
        EXPECT_EQ(loaded.mCompressed, length >= 2 ? cell.mCompressed : old.mCompressed);
        EXPECT_EQ(loaded.mValueA, length >= 4 ? cell.mValueA : old.mValueA);
        EXPECT_EQ(loaded.mValueB, old.mValueB);
    }
}

TEST(Tinstruction, SimilarityPercentage) {
    Tinstruction low;
    low.xSet(ic_dat, im_a, ia_immediate, 0, ia_immediate, 0);
    Tinstruction high;
    high.xSet(ic_stp, im_bz, ia_a_postincrement, 7999, ia_a_postincrement, 7999);
    EXPECT_DOUBLE_EQ(low.SimilarityPercentage(low, 8000), 100.0);
    EXPECT_DOUBLE_EQ(high.SimilarityPercentage(high, 8000), 100.0);
    EXPECT_NEAR(low.SimilarityPercentage(high, 8000), 0.0, 1e-9);
    EXPECT_NEAR(high.SimilarityPercentage(low, 8000), 0.0, 1e-9);

    // Only the opcode differs, by the full range: one of six scores is 0.
    Tinstruction other = low;
    other.SetCode(ic_stp);
    EXPECT_NEAR(low.SimilarityPercentage(other, 8000), 500.0 / 6.0, 1e-9);
    // Numbers are compared without wrap-around: 0 and 7999 are as far apart as can be.
    other = low;
    other.mValueB = 7999;
    EXPECT_NEAR(low.SimilarityPercentage(other, 8000), 500.0 / 6.0, 1e-9);
}

} // namespace
