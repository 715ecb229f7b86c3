/*
 * Turns instruction statements into core instructions. BuildRedcodeInstructions runs one
 * TInstructionBuilder over the statements. For each statement the builder reads the opcode and
 * optional modifier from the head tokens and splits the operand tokens at commas outside
 * parentheses. It takes an optional addressing-mode sign from each operand and evaluates the rest
 * through EvaluateRedcodeOperand. That function resolves a name first as a label, relative to an
 * origin, and then as a predefined constant. Missing operands, modes and modifiers get defaults,
 * an optional ICWS '88 check may reject the instruction, and both values are folded into the core.
 */
#include "assembler/redcode_builder.h"

#include "assembler/redcode_expression.h"
#include "assembler/redcode_icws88.h"
#include "assembler/redcode_keywords.h"
#include "assembler/redcode_lexer.h"
#include "core/unit_Tinstruction_version_001.h"

#include <string>

std::uint8_t DefaultRedcodeModifier(std::uint8_t ParaCode, std::uint8_t ParaModeA,
                                    std::uint8_t ParaModeB) {
    // Only immediate modes steer the choice: MOV #5, 0 gets AB, ADD 1, #2 gets B, and MOV 1, 2
    // gets I.
    const bool immediate_a = ParaModeA == ia_immediate;
    const bool immediate_b = ParaModeB == ia_immediate;
    switch (ParaCode) {
    case ic_dat:
    case ic_nop:
        return im_f;
    case ic_mov:
    case ic_seq:
    case ic_sne:
        // An immediate A operand is tested first, so when both operands are immediate the result
        // is AB.
        return immediate_a ? im_ab : immediate_b ? im_b : im_i;
    case ic_add:
    case ic_sub:
    case ic_mul:
    case ic_div:
    case ic_mod:
        return immediate_a ? im_ab : immediate_b ? im_b : im_f;
    case ic_slt:
    case ic_ldp:
    case ic_stp:
        return immediate_a ? im_ab : im_b;
    default: // JMP, JMZ, JMN, DJN, SPL
        return im_b;
    }
}

std::int32_t FoldIntoCore(std::int64_t ParaValue, int ParaCoreSize) {
    // The % operator truncates toward zero, so a negative value leaves a negative remainder, which
    // is lifted by one core size: -1 % 8000 is -1, giving 7999; 8001 gives 1. ParaCoreSize must be
    // positive, which AssembleRedcode ensures through CheckAssemblerSettings.
    std::int64_t folded = ParaValue % ParaCoreSize;
    if (folded < 0)
        folded += ParaCoreSize;
    return static_cast<std::int32_t>(folded);
}

std::optional<std::int64_t>
EvaluateRedcodeOperand(const TRedcodeLabels& ParaLabels, const TAssemblerSettings& ParaSettings,
                       TRedcodeRegisters& ParaRegisters, std::span<const TRedcodeToken> ParaTokens,
                       const TRedcodePlace& ParaPlace, TAssemblerMessageList& ParaMessages) {
    const TRedcodeExpressionResult result = EvaluateRedcodeExpression(
        ParaTokens,
        [&](std::string_view ParaName) -> std::optional<std::int32_t> {
            // Labels are looked up before the predefined constants, so a label with the same name
            // would hide one of them.
            auto label = ParaLabels.find(ParaName);
            if (label != ParaLabels.end())
                return label->second - ParaPlace.mOrigin;
            return PredefinedRedcodeConstant(ParaName, ParaSettings, ParaPlace.mCurrentLine);
        },
        &ParaRegisters);
    // A warning is reported even when evaluation then fails, and it comes before the error.
    if (!result.mWarning.empty())
        ParaMessages.Warning(ParaPlace.mLine, result.mWarning);
    if (!result.mOk) {
        ParaMessages.Error(ParaPlace.mLine, result.mError);
        return std::nullopt;
    }
    return result.mValue;
}

namespace {

struct TOperand {
    std::uint8_t mMode = ia_direct;
    std::int64_t mValue = 0;
};

using TTokenSpan = std::span<const TRedcodeToken>;

// Opcodes written with one operand as a matter of course: DAT (whose lone operand is
// its B operand), the jumps JMP and SPL, and NOP. A lone operand of any other opcode
// is more likely a slip.
bool TakesOneOperand(std::uint8_t ParaCode) {
    return ParaCode == ic_dat || ParaCode == ic_jmp || ParaCode == ic_spl || ParaCode == ic_nop;
}

// Operands split at the commas outside parentheses.
std::vector<TTokenSpan> SplitOperands(TTokenSpan ParaTokens) {
    std::vector<TTokenSpan> operands;
    // Empty tokens give no operands. Any other input gives at least one operand, possibly an empty
    // span: "1," gives two operands, and ReadOperand reports the empty second one as missing.
    if (ParaTokens.empty())
        return operands;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < ParaTokens.size(); ++i) {
        // A stray ')' at depth 0 leaves the depth at 0, so later commas still split operands.
        if (ParaTokens[i].Is("("))
            ++depth;
        else if (ParaTokens[i].Is(")") && depth > 0)
            --depth;
        else if (ParaTokens[i].Is(",") && depth == 0) {
            operands.push_back(ParaTokens.subspan(start, i - start));
            start = i + 1;
        }
    }
    operands.push_back(ParaTokens.subspan(start));
    return operands;
}

class TInstructionBuilder {
public:
    TInstructionBuilder(const TRedcodeLabels& ParaLabels, const TAssemblerSettings& ParaSettings,
                        TRedcodeRegisters& ParaRegisters, TAssemblerMessageList& ParaMessages)
        : mLabels(ParaLabels), mSettings(ParaSettings), mRegisters(ParaRegisters),
          mMessages(ParaMessages) {}

    std::optional<TRedcodeInstruction> Build(const TRedcodeStatement& ParaStatement) {
        // Recorded before the faulty test, so Fail and ReadOperand name this statement's line and
        // index.
        mLine = ParaStatement.mLine;
        mIndex = ParaStatement.mIndex;
        if (ParaStatement.mFaulty)
            return std::nullopt;
        const TRedcodeTokens& head = ParaStatement.mHead;
        const std::optional<std::uint8_t> code = RedcodeOpcodeNumber(head.at(0).mText);
        if (!code)
            return Fail("unknown opcode '" + head[0].mText + "'");
        std::optional<std::uint8_t> modifier;
        std::string_view modifier_text;
        // The head is the opcode alone, or the opcode, '.' and a modifier; a size of 2 is a dot
        // with nothing after it.
        if (head.size() > 1) {
            if (head.size() < 3)
                return Fail("missing modifier after '.'");
            modifier_text = head[2].mText;
            modifier = RedcodeModifierNumber(modifier_text);
            if (!modifier)
                return Fail("unknown modifier '" + head[2].mText + "'");
        }
        const std::vector<TTokenSpan> operands = SplitOperands(ParaStatement.mTokens);
        // More than two operands fails before any of them is evaluated, so none of their own
        // errors is reported.
        if (operands.size() > 2)
            return Fail("too many operands");
        std::optional<TOperand> a;
        std::optional<TOperand> b;
        if (operands.empty()) {
            if (*code != ic_nop)
                return Fail("missing operand");
            mMessages.Warning(mLine, "NOP without operands: both are $0");
            a = TOperand{};
            b = TOperand{};
        } else {
            // Warns for a slip such as MOV 5; the missing B operand becomes direct 0.
            if (operands.size() == 1 && !TakesOneOperand(*code))
                mMessages.Warning(mLine, "only one operand: the B operand is $0");
            a = ReadOperand(operands[0]);
            b = operands.size() > 1 ? ReadOperand(operands[1])
                                    : std::optional<TOperand>(TOperand{});
        }
        // A failed operand has already had its error reported inside ReadOperand.
        if (!a || !b)
            return std::nullopt;
        // DAT 5 becomes A = #0 and B = 5, with B keeping the mode that was written.
        if (operands.size() == 1 && *code == ic_dat) {
            // A lone DAT operand is the B operand.
            b = a;
            a = TOperand{ia_immediate, 0};
        }
        // The '88 check sees the operands after the DAT swap, and before any default modifier is
        // filled in.
        if (mSettings.mIcws88 && !HoldsToIcws88(head[0].mText, modifier_text, *a, *b))
            return std::nullopt;
        TRedcodeInstruction instruction;
        instruction.mCode = *code;
        // The default is chosen from the final modes, so a lone DAT operand gets the modes of its
        // B operand.
        instruction.mModifier =
            modifier ? *modifier : DefaultRedcodeModifier(*code, a->mMode, b->mMode);
        instruction.mAddressingModeA = a->mMode;
        instruction.mAddressingModeB = b->mMode;
        // The unfolded 64-bit values exist only until here; the instruction holds the folded ones.
        instruction.mValueA = FoldIntoCore(a->mValue, mSettings.mCoreSize);
        instruction.mValueB = FoldIntoCore(b->mValue, mSettings.mCoreSize);
        return instruction;
    }

private:
    const TRedcodeLabels& mLabels;
    const TAssemblerSettings& mSettings;
    TRedcodeRegisters& mRegisters;
    TAssemblerMessageList& mMessages;
    // Set at the start of each Build call and read by Fail and ReadOperand.
    int mLine = 0;
    int mIndex = 0;

    // Reports every '88 rule the instruction breaks; true when it breaks none.
    bool HoldsToIcws88(std::string_view ParaOpcode, std::string_view ParaModifier,
                       const TOperand& ParaA, const TOperand& ParaB) {
        const std::vector<std::string> violations =
            Icws88Violations(ParaOpcode, ParaModifier, ParaA.mMode, ParaB.mMode);
        for (const std::string& violation : violations)
            mMessages.Error(mLine, violation);
        return violations.empty();
    }

    // Returning nullopt_t lets one helper serve both optional<TRedcodeInstruction> and
    // optional<TOperand> results.
    std::nullopt_t Fail(std::string ParaText) {
        mMessages.Error(mLine, std::move(ParaText));
        return std::nullopt;
    }

    std::optional<TOperand> ReadOperand(TTokenSpan ParaTokens) {
        if (ParaTokens.empty())
            return Fail("missing operand");
        TOperand operand;
        const TRedcodeToken& first = ParaTokens.front();
        // Only a one-character operator that RedcodeAddressingNumber recognizes is taken as a
        // mode; otherwise the token stays in the expression and the mode remains direct.
        if (first.mKind == rtk_operator && first.mText.size() == 1) {
            if (const std::optional<std::uint8_t> mode = RedcodeAddressingNumber(first.mText[0])) {
                operand.mMode = *mode;
                ParaTokens = ParaTokens.subspan(1);
            }
        }
        const std::optional<std::int64_t> value =
            EvaluateRedcodeOperand(mLabels, mSettings, mRegisters, ParaTokens,
                                   TRedcodePlace{mIndex, mIndex, mLine}, mMessages);
        if (!value)
            return std::nullopt;
        operand.mValue = *value;
        return operand;
    }
};

} // namespace

std::vector<TRedcodeInstruction>
BuildRedcodeInstructions(const std::vector<TRedcodeStatement>& ParaStatements,
                         const TRedcodeLabels& ParaLabels, const TAssemblerSettings& ParaSettings,
                         TRedcodeRegisters& ParaRegisters, TAssemblerMessageList& ParaMessages) {
    std::vector<TRedcodeInstruction> instructions;
    TInstructionBuilder builder(ParaLabels, ParaSettings, ParaRegisters, ParaMessages);
    for (const TRedcodeStatement& statement : ParaStatements) {
        if (statement.mKind != rsk_instruction)
            continue;
        // Once the message list is full, building stops and the later instructions are left out.
        if (ParaMessages.Full())
            break;
        // A placeholder keeps the later instructions at their indices.
        instructions.push_back(builder.Build(statement).value_or(TRedcodeInstruction{}));
    }
    return instructions;
}
