// The assembler end to end, one table row per language rule: source in, listing form
// of every instruction (and the start) out; and one table of faulty sources with the
// error and line each must report.

#include "assembler/redcode_assembler.h"
#include "assembler/redcode_for_expansion.h"

#include "authoring/unit_TRedcodeWarrior_version_001.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "OPC.MOD Ma, Mb" lines joined by '|', the start line marked with '>'.
std::string Shape(const TRedcodeAssembly& ParaAssembly) {
    // The shape is built from every instruction in order. A '|' goes before every instruction but
    // the first, so the shape never starts or ends with one. A '>' goes before the instruction
    // whose index equals mStart, so a start of 1 gives "DAT.F $0, $0|>JMP.B $0, $0". A start that
    // matches no index leaves no '>' at all.
    std::string shape;
    for (std::size_t i = 0; i < ParaAssembly.mInstructions.size(); ++i) {
        if (i > 0)
            shape += '|';
        // The index is cast so that it is compared with mStart as an int.
        if (static_cast<int>(i) == ParaAssembly.mStart)
            shape += '>';
        shape += FormatRedcodeInstruction(ParaAssembly.mInstructions[i]);
    }
    // An assembly with no instructions gives the empty string.
    return shape;
}

// Each message becomes "line: text" on its own line, kept in the order the assembly stores them.
// The tests stream this string after a failed check, so every message shows. They also compare it
// with "" to prove that no message of any severity was produced.
std::string AllMessages(const TRedcodeAssembly& ParaAssembly) {
    std::string text;
    for (const TAssemblerMessage& message : ParaAssembly.mMessages)
        text += std::to_string(message.mLine) + ": " + message.mText + "\n";
    return text;
}

// One row of the table of rules: the source to assemble and its expected shape.
struct TAssemblyCase {
    const char* mRule;
    const char* mSource;
    const char* mShape;
};

// The fixture holds no state of its own, so each row runs as a separate test with its parameter.
class AssemblesTo : public testing::TestWithParam<TAssemblyCase> {};

// Default settings apply here, which is why the rows fold numbers into a core of 8000.
TEST_P(AssemblesTo, TheExpectedInstructions) {
    const TRedcodeAssembly assembly = AssembleRedcode(GetParam().mSource, TAssemblerSettings{});
    // The ASSERT stops the test on failure, so a rejected source reports its messages instead of
    // comparing an empty shape.
    ASSERT_TRUE(assembly.mSuccess) << AllMessages(assembly);
    EXPECT_EQ(Shape(assembly), GetParam().mShape);
}

// Each row assembles its source and checks the listing form, using a core of 8000. For example, -1
// folds to 7999 and 16001 to 1. 65536*65536 is 4294967296, which leaves 7296 after removing 536870
// cores. "0==1<2" groups as (0==1)<2, which is 0<2, which is 1. In the FOR row, x02 is the second
// copy, at index 1, and "jmp x02" sits at index 3, so it lists as $7998. "-666z" with z=1 reads as
// -66601, which folds to 5399.
INSTANTIATE_TEST_SUITE_P(
    Rules, AssemblesTo,
    testing::Values(
        TAssemblyCase{"imp", "mov 0, 1", ">MOV.I $0, $1"},
        TAssemblyCase{"case of words", "MoV.aB #1, 2\nCMP 1, 2\nsne.X 1,2",
                      ">MOV.AB #1, $2|SEQ.I $1, $2|SNE.X $1, $2"},
        TAssemblyCase{"extended modifiers", "mov.ca 1, 2\nadd.bz 1, 2\nsub.m 1,2",
                      ">MOV.CA $1, $2|ADD.BZ $1, $2|SUB.M $1, $2"},
        TAssemblyCase{"all modes", "mov #1, $2\nmov @1, <2\nmov >1, *2\nmov {1, }2",
                      ">MOV.AB #1, $2|MOV.I @1, <2|MOV.I >1, *2|MOV.I {1, }2"},
        TAssemblyCase{
            "default modifiers of moves and compares",
            "mov #1, 2\nmov 1, #2\nmov 1, 2\nseq #1, #2\nsne 1, #2\ncmp @1, 2",
            ">MOV.AB #1, $2|MOV.B $1, #2|MOV.I $1, $2|SEQ.AB #1, #2|SNE.B $1, #2|SEQ.I @1, $2"},
        TAssemblyCase{"default modifiers of arithmetic",
                      "add #1, 2\nsub 1, #2\nmul 1, 2\ndiv #1, #2\nmod <1, 2",
                      ">ADD.AB #1, $2|SUB.B $1, #2|MUL.F $1, $2|DIV.AB #1, #2|MOD.F <1, $2"},
        TAssemblyCase{
            "default modifiers of the rest",
            "slt #1, 2\nslt 1, #2\nldp #1, 2\nstp 1, 2\njmp 1\njmz #1, #2\nspl 1\nnop\ndat 1, 2",
            ">SLT.AB #1, $2|SLT.B $1, #2|LDP.AB #1, $2|STP.B $1, $2|JMP.B $1, $0|"
            "JMZ.B #1, #2|SPL.B $1, $0|NOP.F $0, $0|DAT.F $1, $2"},
        TAssemblyCase{"a lone DAT operand is its B operand", "dat 5\ndat #5\ndat <5",
                      ">DAT.F #0, $5|DAT.F #0, #5|DAT.F #0, <5"},
        TAssemblyCase{"numbers folded into the core", "dat -1, 8000\ndat 16001, -8001",
                      ">DAT.F $7999, $0|DAT.F $1, $7999"},
        TAssemblyCase{"products beyond 32 bits fold as the exact product",
                      "dat 100000*100000, 65536*65536", ">DAT.F $0, $7296"},
        TAssemblyCase{"labels count from the current instruction",
                      "top mov top, last\nlast: jmp top\n", ">MOV.I $0, $1|JMP.B $7999, $0"},
        TAssemblyCase{"a label alone names the next instruction; several labels on one line",
                      "a\nb: c d dat 0, 0\njmp a\njmp b\njmp d",
                      ">DAT.F $0, $0|JMP.B $7999, $0|JMP.B $7998, $0|JMP.B $7997, $0"},
        TAssemblyCase{"a label after the last instruction", "jmp past\npast", ">JMP.B $1, $0"},
        TAssemblyCase{"EQU is text", "x equ 1+2\ndat 2*x, (x)*2", ">DAT.F $4, $6"},
        TAssemblyCase{"EQU used before it is defined", "dat far\nfar equ 7", ">DAT.F #0, $7"},
        TAssemblyCase{"a label alone on the line above a name-less EQU names it",
                      "x\n  equ 5\ntop jmp top, x", ">JMP.B $0, $5"},
        TAssemblyCase{"EQU of labels counts at the place of use",
                      "here equ first\nfirst dat 0, 0\ndat here", ">DAT.F $0, $0|DAT.F #0, $7999"},
        TAssemblyCase{"an EQU may name a modifier letter", "i equ 3\nmov.i i, i", ">MOV.I $3, $3"},
        TAssemblyCase{"continued EQU", "pair equ mov 0, 1\n     equ add #1, 2\npair\npair",
                      ">MOV.I $0, $1|ADD.AB #1, $2|MOV.I $0, $1|ADD.AB #1, $2"},
        TAssemblyCase{"FOR with counter and joined names",
                      "i for 3\nx&i dat i, CURLINE\nrof\njmp x02",
                      ">DAT.F $1, $0|DAT.F $2, $1|DAT.F $3, $2|JMP.B $7998, $0"},
        TAssemblyCase{"the label above a FOR is its counter", "n\nfor 2\ndat n\nrof",
                      ">DAT.F #0, $1|DAT.F #0, $2"},
        TAssemblyCase{"nested FOR and an EQU that joins the outer counter",
                      "s01 equ 10\ns02 equ 20\nv equ s&o+i\no for 2\ni for 2\ndat v\nrof\nrof",
                      ">DAT.F #0, $11|DAT.F #0, $12|DAT.F #0, $21|DAT.F #0, $22"},
        TAssemblyCase{"an EQU text may hold a FOR block",
                      "block equ mov 0, 1\n      equ i for 2\n      equ dat i\n      equ rof\n"
                      "top block\njmp top",
                      ">MOV.I $0, $1|DAT.F #0, $1|DAT.F #0, $2|JMP.B $7997, $0"},
        TAssemblyCase{"a counter after digits extends the number with two digits",
                      "z for 2\nspl #-666z, 999z\nrof", ">SPL.B #5399, $3901|SPL.B #5398, $3902"},
        TAssemblyCase{"a block for one hill with its ;assert",
                      "for CORESIZE==55440\n;assert CORESIZE==55440\ndat 1\nrof\n"
                      "for CORESIZE==8000\n;assert CORESIZE==8000\ndat 2\nrof",
                      ">DAT.F #0, $2"},
        TAssemblyCase{"an ;assert in a FOR block sees each repetition's counter",
                      "cnt for 2\n;assert cnt < 3\ndat cnt\nrof", ">DAT.F #0, $1|DAT.F #0, $2"},
        TAssemblyCase{"FOR 0 is a block comment", "for 0\nthis is not redcode\nrof\ndat 1",
                      ">DAT.F #0, $1"},
        TAssemblyCase{"FOR counts from settings and labels",
                      "dat 0, 0\nfor MAXLENGTH-CURLINE-97\ndat 1\nrof",
                      ">DAT.F $0, $0|DAT.F #0, $1|DAT.F #0, $1"},
        TAssemblyCase{"ORG sets the start", "org go\ndat 0, 0\ngo jmp 0",
                      "DAT.F $0, $0|>JMP.B $0, $0"},
        TAssemblyCase{"END sets the start and ends the source",
                      "dat 0, 0\ngo jmp 0\nend go\nnot redcode", "DAT.F $0, $0|>JMP.B $0, $0"},
        TAssemblyCase{"CURLINE in ORG, ;assert and an EQU counts the instructions before it",
                      "dat 0\ndat 0\n;assert CURLINE == 2\nhere equ CURLINE\norg here\ndat 0",
                      "DAT.F #0, $0|DAT.F #0, $0|>DAT.F #0, $0"},
        TAssemblyCase{"ORG wins over END", "org 0\ndat 0, 0\ngo jmp 0\nend go",
                      ">DAT.F $0, $0|JMP.B $0, $0"},
        TAssemblyCase{"predefined constants",
                      "dat CORESIZE-1, MAXPROCESSES+MAXCYCLES+MINDISTANCE\n"
                      "dat PSPACESIZE, ROUNDS+WARRIORS+VERSION",
                      ">DAT.F $7999, $100|DAT.F $500, $198"},
        TAssemblyCase{"registers", "dat (a=5), a*2\ndat b=a+1, b", ">DAT.F $5, $10|DAT.F $6, $6"},
        TAssemblyCase{"PIN is accepted", "pin 7\nmov 0, 1", ">MOV.I $0, $1"},
        TAssemblyCase{"text before ;redcode is dropped", "garbage here\n;redcode-94\nmov 0, 1",
                      ">MOV.I $0, $1"},
        TAssemblyCase{"a second ;redcode line ends the warrior",
                      ";redcode\nmov 0, 1\n;redcode-94\njmp 0\nnot redcode", ">MOV.I $0, $1"},
        TAssemblyCase{"a comment that begins with ;redcode is no second ;redcode line",
                      ";redcode\nmov 0, 1\n;redcoder's note\njmp 0", ">MOV.I $0, $1|JMP.B $0, $0"},
        TAssemblyCase{"comparisons group from the left", "dat 0==1<2, 3>2>1", ">DAT.F $1, $0"},
        TAssemblyCase{"a comma inside parentheses is no operand separator", "dat (1), (2)",
                      ">DAT.F $1, $2"}));

// CORESIZE itself takes the setting. So -1 folds to 79, and CORESIZE+3, which is 83, folds to 3.
TEST(Assembler, NumbersFoldIntoTheGivenCoreSize) {
    TAssemblerSettings settings;
    settings.mCoreSize = 80;
    settings.mMaxLength = 5;
    const TRedcodeAssembly assembly = AssembleRedcode("dat -1, CORESIZE+3\n", settings);
    ASSERT_TRUE(assembly.mSuccess) << AllMessages(assembly);
    EXPECT_EQ(Shape(assembly), ">DAT.F $79, $3");
}

// A ";name" line with no text and an ";author" line holding only spaces fall back to the defaults,
// exactly as if the lines were absent.
TEST(Assembler, NameAndAuthorComeFromTheHeaderOrDefaults) {
    const TRedcodeAssembly named = AssembleRedcode(";name Imp\n;author me\nmov 0, 1", {});
    EXPECT_EQ(named.Name(), "Imp");
    EXPECT_EQ(named.Author(), "me");
    // Both sources must give "Unknown" and "Anonymous".
    for (const char* source : {"mov 0, 1", ";name\n;author  \nmov 0, 1"}) {
        const TRedcodeAssembly anonymous = AssembleRedcode(source, {});
        EXPECT_EQ(anonymous.Name(), "Unknown");
        EXPECT_EQ(anonymous.Author(), "Anonymous");
    }
}

struct TErrorCase {
    const char* mFault;
    const char* mSource;
    int mLine;
    const char* mTextPart;
};

class Rejects : public testing::TestWithParam<TErrorCase> {};

// Any error message with the right line and text passes the test. Other messages, of either
// severity, may appear beside it.
TEST_P(Rejects, WithItsLine) {
    TAssemblerSettings settings;
    settings.mMaxLength = 3;
    const TRedcodeAssembly assembly = AssembleRedcode(GetParam().mSource, settings);
    EXPECT_FALSE(assembly.mSuccess);
    // A rejected source keeps no instructions, so its half-assembled code cannot be used.
    EXPECT_TRUE(assembly.mInstructions.empty());
    bool found = false;
    // The loop keeps `found` true once a match is seen. The message's severity, line and text part
    // must all match.
    for (const TAssemblerMessage& message : assembly.mMessages)
        found = found || (message.mSeverity == ams_error && message.mLine == GetParam().mLine &&
                          message.mText.find(GetParam().mTextPart) != std::string::npos);
    EXPECT_TRUE(found) << AllMessages(assembly);
}

// Notes on some rows. 4294967296*4294967296 is 2^64, one past 64 bits. In the failing repetition,
// the counter 3 appears as "03", its two-digit form. The self-naming EQUs are reported on the line
// that uses them, not on the line that defines them. In the exploding EQUs, each name holds four
// of the next, so "a" expands to 4^8 = 65536 ones. The three nested FORs of 60000 would give
// 60000^3 copies of "dat 0".
INSTANTIATE_TEST_SUITE_P(
    Faults, Rejects,
    testing::Values(
        TErrorCase{"unknown opcode", "dat 0\nmvo 0, 1", 2, "unknown opcode 'mvo'"},
        TErrorCase{"unknown modifier", "mov.q 0, 1", 1, "unknown modifier 'q'"},
        TErrorCase{"label defined twice", "a dat 0\na dat 1", 2, "'a' defined twice"},
        TErrorCase{"label hiding a predefined constant", "dat 0\nCORESIZE dat 5", 2,
                   "'CORESIZE' is a predefined constant"},
        TErrorCase{"EQU named like a label", "a dat 0\na equ 1", 2, "'a' defined twice"},
        TErrorCase{"EQU defined twice", "a equ 0\na equ 1\ndat a", 2, "'a' defined twice"},
        TErrorCase{"undefined label", "jmp nowhere", 1, "undefined label 'nowhere'"},
        TErrorCase{"division by zero", "\ndat 1/0", 2, "division by zero"},
        TErrorCase{"a value beyond 64 bits", "dat 0\ndat 4294967296*4294967296", 2,
                   "beyond 64 bits"},
        TErrorCase{"a PIN beyond 32 bits", "pin 4294967296\ndat 0", 1, "beyond 32 bits"},
        TErrorCase{"missing operand", "mov 0,", 1, "missing operand"},
        TErrorCase{"no operand", "mov", 1, "missing operand"},
        TErrorCase{"too many operands", "mov 0, 1, 2", 1, "too many operands"},
        TErrorCase{"malformed expression", "mov (0, 1", 1, "missing ')'"},
        TErrorCase{"stray symbol", "mov 0 ? 1, 1", 1, "unexpected '?'"},
        TErrorCase{"too long", "dat 0\ndat 0\n\ndat 0\ndat 0", 5, "more than the maximum length 3"},
        TErrorCase{"empty", "; nothing\n", 0, "no instructions"},
        TErrorCase{"failed assertion", ";assert CORESIZE == 800\ndat 0", 1, "assertion failed"},
        TErrorCase{"assertion without value", ";assert nothing\ndat 0", 1, "undefined label"},
        TErrorCase{"assertion failing in one repetition", "cnt for 3\n;assert cnt < 3\ndat 0\nrof",
                   2, "assertion failed: 03 < 3"},
        TErrorCase{"start outside", "org 5\ndat 0", 1, "outside the warrior"},
        TErrorCase{"FOR without ROF", "dat 0\nfor 2\ndat 1", 2, "FOR without ROF"},
        TErrorCase{"ROF without FOR", "dat 0\nrof", 2, "ROF without FOR"},
        TErrorCase{"FOR count too large", "for 100000000\nrof\ndat 0", 1, "FOR count"},
        TErrorCase{"self-naming EQU", "x equ x+1\ndat x", 2, "nested too deeply"},
        TErrorCase{"mutually naming EQUs", "x equ y\ny equ x\ndat x", 3, "nested too deeply"},
        TErrorCase{"exploding EQUs",
                   "a equ b b b b\nb equ c c c c\nc equ d d d d\nd equ e e e e\ne equ f f f f\n"
                   "f equ g g g g\ng equ h h h h\nh equ 1 1 1 1\ndat a",
                   9, "too long"},
        TErrorCase{"nested FORs that never end",
                   "for 60000\nfor 60000\nfor 60000\ndat 0\nrof\nrof\nrof", 4, "more than"},
        TErrorCase{"empty FOR blocks inside one another",
                   "i for 65536\nj for 65536\nrof\nrof\ndat 0", 2, "expands to more than"},
        TErrorCase{"EQU without a name", "equ 5\ndat 0", 1, "EQU without a name"},
        TErrorCase{"ORG inside an EQU text", "x equ org 0\nx\ndat 0", 2,
                   "pseudo-op 'org' inside an EQU text"},
        TErrorCase{"EQU text that leads back to itself through a counter",
                   "x01 equ i for 1\n    equ x&i\n    equ rof\nx01", 4, "nested too deeply"}));

// Warnings leave the warrior standing.
struct TWarningCase {
    // mLine is 0 for a warning about the whole source, such as a missing ;assert.
    const char* mRule;
    const char* mSource;
    int mLine;
    const char* mTextPart;
};

class Warns : public testing::TestWithParam<TWarningCase> {};

// Default settings apply. The warning must be found while the assembly still succeeds.
TEST_P(Warns, AndStillAssembles) {
    const TRedcodeAssembly assembly = AssembleRedcode(GetParam().mSource, {});
    // mSuccess stays true even though a warning was produced.
    EXPECT_TRUE(assembly.mSuccess) << AllMessages(assembly);
    bool found = false;
    for (const TAssemblerMessage& message : assembly.mMessages)
        found = found || (message.mSeverity == ams_warning && message.mLine == GetParam().mLine &&
                          message.mText.find(GetParam().mTextPart) != std::string::npos);
    EXPECT_TRUE(found) << AllMessages(assembly);
}

INSTANTIATE_TEST_SUITE_P(
    Doubts, Warns,
    testing::Values(
        TWarningCase{"no ;assert", "mov 0, 1", 0, "no ;assert"},
        TWarningCase{"ORG and END both give a start", ";assert 1\norg 0\ndat 0, 0\nend 1", 4,
                     "END's start ignored"},
        TWarningCase{"ORG without a start", ";assert 1\norg\ndat 0, 0", 2, "ORG without a start"},
        TWarningCase{"a lone operand where two are expected", ";assert 1\nmov 5", 2,
                     "only one operand: the B operand is $0"},
        TWarningCase{"a bare NOP", ";assert 1\ndat 0\nnop", 3, "NOP without operands"},
        TWarningCase{"FOR counter with a label's name", ";assert 1\nx dat 0\nx for 2\ndat x\nrof",
                     3, "FOR counter 'x' has the name of the label on line 2"}));

// Published warriors scan with a block whose counter shares its name with a label
// further down: inside the block the name is the counter, outside it the label.
TEST(Assembler, AForCounterNamedLikeALabelIsTheCounterInsideItsBlock) {
    // Inside the block, s1 is the counter 1, then 2. The "jmp s1" at index 2 refers to the label
    // s1 at index 3, so it lists as $1.
    const TRedcodeAssembly assembly =
        AssembleRedcode(";assert 1\ns1 for 2\ndat s1, 0\nrof\njmp s1\ns1 dat 0", {});
    ASSERT_TRUE(assembly.mSuccess) << AllMessages(assembly);
    EXPECT_EQ(Shape(assembly), ">DAT.F $1, $0|DAT.F $2, $0|JMP.B $1, $0|DAT.F #0, $0");
}

// Comparing with "" shows that a source with an ;assert and no faults produces neither a warning
// nor an error.
TEST(AssemblerMessages, AnAssertedPlainSourceGetsNoMessage) {
    const TRedcodeAssembly assembly = AssembleRedcode(";assert CORESIZE == 8000\nmov 0, 1", {});
    EXPECT_TRUE(assembly.mSuccess);
    EXPECT_EQ(AllMessages(assembly), "");
}

// Under ICWS '88 rules (-8) every '94 addition is an error on its line.
class Icws88Rejects : public testing::TestWithParam<TErrorCase> {};

TEST_P(Icws88Rejects, WithItsLine) {
    TAssemblerSettings settings;
    settings.mIcws88 = true;
    const TRedcodeAssembly assembly =
        AssembleRedcode(std::string(";assert 1\ndat #0\n") + GetParam().mSource, settings);
    // Unlike Rejects, this fixture does not check that the instructions are empty.
    EXPECT_FALSE(assembly.mSuccess);
    bool found = false;
    for (const TAssemblerMessage& message : assembly.mMessages)
        found = found || (message.mSeverity == ams_error && message.mLine == GetParam().mLine &&
                          message.mText.find(GetParam().mTextPart) != std::string::npos);
    EXPECT_TRUE(found) << AllMessages(assembly);
    // The same source is '94 Redcode.
    EXPECT_TRUE(
        AssembleRedcode(std::string(";assert 1\ndat #0\n") + GetParam().mSource, {}).mSuccess);
}

// CMP is accepted under '88 rules and lists as SEQ.I, as the next test shows. Only the spelling
// SEQ is refused.
INSTANTIATE_TEST_SUITE_P(
    Faults, Icws88Rejects,
    testing::Values(
        TErrorCase{"'94 opcode", "sne 1, 2", 3, "'SNE' is not an ICWS '88 opcode"},
        TErrorCase{"SEQ is written CMP", "seq 1, 2", 3, "'SEQ' is not an ICWS '88 opcode"},
        TErrorCase{"opcode from an EQU text", "op equ nop\nop", 4, "'NOP' is not"},
        TErrorCase{"modifier", "mov.i 0, 1", 3, "no modifiers ('.I')"},
        TErrorCase{"'94 mode in A", "mov }1, 2", 3, "no addressing mode '}' (A operand)"},
        TErrorCase{"'94 mode in B", "add 1, *2", 3, "no addressing mode '*' (B operand)"},
        TErrorCase{"direct DAT", "dat 5", 3, "mode '$' in the B operand of DAT"},
        TErrorCase{"indirect DAT A", "dat @1, #1", 3, "mode '@' in the A operand of DAT"},
        TErrorCase{"immediate B of a move", "mov 0, #1", 3, "mode '#' in the B operand of MOV"},
        TErrorCase{"immediate B of a compare", "cmp 0, #1", 3, "mode '#' in the B operand of CMP"},
        TErrorCase{"immediate B of SLT", "slt #0, #1", 3, "mode '#' in the B operand of SLT"},
        TErrorCase{"immediate A of a jump", "jmn #1, 1", 3, "mode '#' in the A operand of JMN"},
        TErrorCase{"immediate A of SPL", "spl #1", 3, "mode '#' in the A operand of SPL"},
        TErrorCase{"ORG", "org 0", 3, "ICWS '88 Redcode has no ORG"},
        TErrorCase{"PIN", "pin 1", 3, "ICWS '88 Redcode has no PIN"}));

// This checks the '88 assembly shape for modes that '88 allows. "end 1" puts the start on the MOV.
// The FOR block still expands under '88 rules and gives two JMPs. A lone SPL operand gets $0 as
// its B operand.
TEST(AssemblerIcws88, AcceptsEveryModeTheTableAllows) {
    TAssemblerSettings settings;
    settings.mIcws88 = true;
    const TRedcodeAssembly assembly = AssembleRedcode(
        ";assert 1\ndat #1, <2\nmov #1, @2\nadd @1, <2\nsub <1, 2\ncmp 1, 2\nslt #1, @2\n"
        "i for 2\njmp @1, #2\nrof\njmz <1, @2\njmn 1, <2\ndjn 1, #2\nspl @1\nend 1",
        settings);
    ASSERT_TRUE(assembly.mSuccess) << AllMessages(assembly);
    // ADD and SUB with no immediate operand get the .F modifier. MOV with an immediate A operand
    // gets .AB.
    EXPECT_EQ(Shape(assembly), "DAT.F #1, <2|>MOV.AB #1, @2|ADD.F @1, <2|SUB.F <1, $2|"
                               "SEQ.I $1, $2|SLT.AB #1, @2|JMP.B @1, #2|JMP.B @1, #2|"
                               "JMZ.B <1, @2|JMN.B $1, <2|DJN.B $1, #2|SPL.B @1, $0");
}

// A deep enough nest of FOR blocks would exhaust the stack; it is an error instead.
TEST(AssemblerMessages, FarTooDeeplyNestedForBlocksAreAnError) {
    // 100000 levels is far beyond RedcodeMaxForNesting, so the limit is reached well before the
    // end of the source.
    std::string source = ";assert 1\n";
    for (int level = 0; level < 100000; ++level)
        source += "for 1\n";
    source += "dat 0\n";
    for (int level = 0; level < 100000; ++level)
        source += "rof\n";
    const TRedcodeAssembly assembly = AssembleRedcode(source, {});
    EXPECT_FALSE(assembly.mSuccess);
    ASSERT_FALSE(assembly.mMessages.empty());
    EXPECT_EQ(assembly.mMessages[0].mLine, 2 + RedcodeMaxForNesting);
    EXPECT_NE(assembly.mMessages[0].mText.find("nested more than"), std::string::npos)
        << AllMessages(assembly);
}

TEST(AssemblerMessages, AFaultInsideAForBlockIsReportedOnce) {
    const TRedcodeAssembly assembly =
        AssembleRedcode(";assert 1\nfor 500\nmvo 0, 1\nrof\ndat 0", {});
    // ASSERT_EQ guards the index into mMessages on the next line.
    ASSERT_EQ(assembly.mMessages.size(), 1u) << AllMessages(assembly);
    EXPECT_EQ(assembly.mMessages[0].mLine, 3);
}

// The passes find faults in their own order; they are reported in the order of the
// lines, '88 rules included.
TEST(AssemblerMessages, ComeInLineOrder) {
    TAssemblerSettings settings;
    settings.mIcws88 = true;
    const TRedcodeAssembly assembly = AssembleRedcode(
        "sne 1, 2\norg 0\njmp nowhere\nx equ 1\nx equ 2\npin 1\ndat #0\n", settings);
    std::vector<int> lines;
    for (const TAssemblerMessage& message : assembly.mMessages)
        lines.push_back(message.mLine);
    // The line-0 message concerns the whole source and comes after every numbered line, not before
    // them.
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5, 6, 0})) << AllMessages(assembly);
}

// Each of the 1000 lines names a different undefined label, so each is a separate error.
TEST(AssemblerMessages, AFloodOfFaultsIsCutShortAndStillFails) {
    std::string source;
    for (int line = 0; line < 1000; ++line)
        source += "jmp nowhere" + std::to_string(line) + "\n";
    const TRedcodeAssembly assembly = AssembleRedcode(source, {});
    EXPECT_FALSE(assembly.mSuccess);
    // The list stops at MaxErrors errors and adds one closing message, so its size is MaxErrors +
    // 1.
    ASSERT_EQ(assembly.mMessages.size(), TAssemblerMessageList::MaxErrors + 1);
    EXPECT_EQ(assembly.mMessages.back().mText, "too many errors; stopping");
}

// The filled warrior takes its name, author, size and start from the assembly. "end start" names
// index 0.
TEST(Assembler, FillsABinaryWarrior) {
    const TRedcodeAssembly assembly =
        AssembleRedcode(";name Imp\n;author me\nstart mov 0, 1\nend start", {});
    ASSERT_TRUE(assembly.mSuccess);
    TRedcodeWarrior warrior;
    FillRedcodeWarrior(assembly, warrior);
    EXPECT_EQ(warrior.Name(), "Imp");
    EXPECT_EQ(warrior.Author(), "me");
    ASSERT_EQ(warrior.Size(), 1);
    EXPECT_EQ(warrior.InstructionStart(), 0);
    // The stored instruction must equal the assembled one.
    EXPECT_EQ(*warrior.GetInstructionPointer(0), assembly.mInstructions[0]);
}

// Every "start" in the header text is split by a hyphen in any letter case, so "Restart" becomes
// "Resta-rt". The start instruction is written with a START label in place of "go", and no END
// line is written.
TEST(AssemblerListing, KeepsTheLettersStartOffEveryLineButTheStartLine) {
    const TRedcodeAssembly assembly =
        AssembleRedcode(";name Restart\n;author STARTER start\ndat 0, 0\ngo mov 0, 1\nend go", {});
    ASSERT_TRUE(assembly.mSuccess);
    // The listing opens with ";redcode", then the header lines, then one instruction per line.
    EXPECT_EQ(WriteRedcodeListing(assembly), ";redcode\n"
                                             ";name Resta-rt\n"
                                             ";author STA-RTER sta-rt\n"
                                             "DAT.F $0, $0\n"
                                             "START MOV.I $0, $1\n");
}

// The texts mix letter cases and overlap such as "stastart". The check upper-cases each result, so
// no form of START may remain in any case.
TEST(AssemblerListing, BreakStartWordLeavesNoStartInAnyCase) {
    for (const char* text :
         {"start", "StArTsTaRt", "xSTARTSTARTx", "sstart", "startt", "stastart"}) {
        const std::string broken = BreakStartWord(text);
        std::string upper;
        for (char character : broken)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
        EXPECT_EQ(upper.find("START"), std::string::npos) << broken;
    }
    // A text that holds no "start" comes back unchanged.
    EXPECT_EQ(BreakStartWord("no problem"), "no problem");
}

} // namespace
