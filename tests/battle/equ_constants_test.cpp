// The constants a source defines with EQU, and the source with other values for
// them: every use of a constant (other EQUs, FOR counts, operands) follows its new
// value once assembled, and everything else of the source stays as it was.

#include "battle/equ_constants.h"

#include "assembler/redcode_assembler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

TEST(FindEquConstants, ReadsTheDefinitionsTheAssemblerSees) {
    const std::string source = "mail header: x equ 1\n"
                               ";redcode-94\n"
                               ";name Sample\n"
                               "step  equ 5      ; the bomb step\n"
                               "gap:  EQU step*2\r\n"
                               "far   equ -12\r"
                               "text  equ mov 0, 1\n"
                               "      equ add 1, 2\n"
                               "start jmp start\n"
                               "      end start\n"
                               "late  equ 9\n";
    const std::vector<TEquConstant> constants = FindEquConstants(source);
    const struct {
        const char* mName;
        int mLine;
        const char* mText;
        std::optional<std::int64_t> mValue;
        bool mSeveralLines;
    } expected[] = {
        {"step", 4, "5", 5, false},
        {"gap", 5, "step*2", std::nullopt, false},
        {"far", 6, "-12", -12, false},
        {"text", 7, "mov 0, 1", std::nullopt, true},
    };
    ASSERT_EQ(constants.size(), std::size(expected));
    for (std::size_t i = 0; i < constants.size(); ++i) {
        EXPECT_EQ(constants[i].mName, expected[i].mName);
        EXPECT_EQ(constants[i].mLine, expected[i].mLine) << expected[i].mName;
        EXPECT_EQ(constants[i].mText, expected[i].mText) << expected[i].mName;
        EXPECT_EQ(constants[i].mValue, expected[i].mValue) << expected[i].mName;
        EXPECT_EQ(constants[i].mSeveralLines, expected[i].mSeveralLines) << expected[i].mName;
    }
}

TRedcodeAssembly Assemble(const std::string& ParaSource) {
    return AssembleRedcode(ParaSource, TAssemblerSettings{});
}

// The values reach the instructions through every road the assembler offers: the
// constant itself, an EQU built on it (textually, so a negative value must stay
// one term), a FOR count and an ;assert.
TEST(ReplaceEquConstants, NewValuesReachEveryUse) {
    const std::string source = ";redcode\n"
                               ";assert count < 5\n"
                               "step  equ 5 ; bomb step\n"
                               "gap   equ step*2\n"
                               "count equ 3\n"
                               "      for count\n"
                               "      dat #step, #gap\n"
                               "      rof\n";
    const struct {
        std::vector<TConstantValue> mValues;
        std::size_t mInstructions;
        int mA;
        int mB;
    } cases[] = {
        {{}, 3, 5, 10},
        {{{"step", 7}}, 3, 7, 14},
        {{{"count", 2}, {"step", 7}}, 2, 7, 14},
        {{{"step", -3}}, 3, 8000 - 3, 8000 - 6},
    };
    for (const auto& c : cases) {
        std::string replaced;
        std::string error;
        ASSERT_TRUE(ReplaceEquConstants(source, c.mValues, replaced, error)) << error;
        const TRedcodeAssembly assembly = Assemble(replaced);
        ASSERT_TRUE(assembly.mSuccess) << replaced;
        ASSERT_EQ(assembly.mInstructions.size(), c.mInstructions) << replaced;
        for (const TRedcodeInstruction& instruction : assembly.mInstructions) {
            EXPECT_EQ(instruction.mValueA, c.mA) << replaced;
            EXPECT_EQ(instruction.mValueB, c.mB) << replaced;
        }
    }
    // The comment after the value, and every other line, are left as they were.
    std::string replaced;
    std::string error;
    ASSERT_TRUE(ReplaceEquConstants(source, {{"step", 42}}, replaced, error));
    std::string expected = source;
    expected.replace(expected.find("equ 5 "), 6, "equ 42 ");
    EXPECT_EQ(replaced, expected);
    // A value that breaks the ;assert makes a source that does not assemble.
    ASSERT_TRUE(ReplaceEquConstants(source, {{"count", 5}}, replaced, error));
    EXPECT_FALSE(Assemble(replaced).mSuccess);
}

TEST(ReplaceEquConstants, RefusesWhatCannotBeGivenAValue) {
    const std::string source = ";redcode\n"
                               "step equ 5\n"
                               "a b  equ 7\n"
                               "text equ mov 0, 1\n"
                               "     equ add 1, 2\n"
                               "start jmp start\n"
                               "     end\n"
                               "late equ 3\n";
    const struct {
        std::vector<TConstantValue> mValues;
        const char* mMessage;
    } cases[] = {
        {{{"gap", 1}}, "no EQU defines 'gap'"},
        {{{"start", 1}}, "no EQU defines 'start'"}, // a label, not a constant
        {{{"late", 1}}, "no EQU defines 'late'"},   // after END, not part of the warrior
        {{{"STEP", 1}}, "no EQU defines 'STEP'"},   // names are case-sensitive
        {{{"text", 1}}, "'text' is defined over several lines"},
        {{{"a", 1}, {"b", 2}}, "'a' and 'b' are defined by one EQU"},
    };
    for (const auto& c : cases) {
        std::string replaced = "untouched";
        std::string error;
        EXPECT_FALSE(ReplaceEquConstants(source, c.mValues, replaced, error)) << c.mMessage;
        EXPECT_THAT(error, HasSubstr(c.mMessage));
    }
}

} // namespace
