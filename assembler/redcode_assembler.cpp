/*
 * Drives a whole assembly. It checks the settings, then runs the passes in a fixed order, each
 * taking the previous pass's output: line splitting, section trimming, tokenizing, FOR expansion,
 * EQU substitution, label collection, directive extraction and instruction building. It finishes
 * with the start, PIN, assertion and length checks. All passes share one message list and one
 * register set. TEvaluation bundles the labels, settings, registers and messages so that the late
 * checks evaluate expressions the same way. It also turns a finished assembly into a binary-file
 * warrior and into a text listing.
 */
#include "assembler/redcode_assembler.h"

#include "assembler/redcode_builder.h"
#include "assembler/redcode_directives.h"
#include "assembler/redcode_equ_substitution.h"
#include "assembler/redcode_for_expansion.h"
#include "assembler/redcode_label_collection.h"
#include "assembler/redcode_lexer.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/unit_Tinstruction_version_001.h"

#include <limits>

namespace {

// Everything the passes after label collection evaluate against.
struct TEvaluation {
    // Holds references only, so a TEvaluation must not outlive the labels, settings, registers and
    // message list it is built from; in AssembleRedcode all of them are locals declared before it.
    const TRedcodeLabels& mLabels;
    const TAssemblerSettings& mSettings;
    TRedcodeRegisters& mRegisters;
    TAssemblerMessageList& mMessages;

    // Labels count from the first instruction here; CURLINE is ParaIndex, the number
    // of instructions before the line.
    std::optional<std::int64_t> Value(std::span<const TRedcodeToken> ParaTokens, int ParaIndex,
                                      int ParaLine) const {
        // An origin of 0 makes a label's value its index from the first instruction, where
        // operands count from their own instruction; a label on the fourth instruction gives 3
        // here.
        return EvaluateRedcodeOperand(mLabels, mSettings, mRegisters, ParaTokens,
                                      TRedcodePlace{0, ParaIndex, ParaLine}, mMessages);
    }
};

void CheckAssertions(const std::vector<TRedcodeStatement>& ParaStatements,
                     const TRedcodeHeader& ParaHeader, const TEvaluation& ParaEvaluation) {
    // Only a warning, so a source without any ;assert can still assemble.
    if (ParaHeader.mAssertions.empty())
        ParaEvaluation.mMessages.Warning(0, "no ;assert line: nothing checks that the warrior "
                                            "suits these settings");
    for (const TRedcodeStatement& assertion : ParaStatements) {
        // Skips every statement that is not an assertion, and any assertion already marked faulty.
        if (assertion.mKind != rsk_assert || assertion.mFaulty)
            continue;
        if (assertion.mTokens.empty()) {
            ParaEvaluation.mMessages.Warning(assertion.mLine, ";assert without an expression");
            continue;
        }
        // Evaluated at the assertion's own instruction index, so CURLINE inside it is the number
        // of instructions before it.
        const std::optional<std::int64_t> value =
            ParaEvaluation.Value(assertion.mTokens, assertion.mIndex, assertion.mLine);
        // Only a value of exactly 0 fails; any other value passes. An expression with no value has
        // already had its error reported by Value.
        if (value && *value == 0)
            ParaEvaluation.mMessages.Error(assertion.mLine, "assertion failed: " + assertion.mText);
    }
}

// The start offset from ORG or END; ORG wins when both give one, as on the hills.
int ResolveStart(const TRedcodeDirectives& ParaDirectives, const TEvaluation& ParaEvaluation,
                 int ParaLength) {
    // Binds to whichever optional is chosen, so when ORG is present, END's expression is never
    // evaluated.
    const std::optional<TRedcodeDirective>& directive =
        ParaDirectives.mOrg ? ParaDirectives.mOrg : ParaDirectives.mEnd;
    if (!directive)
        return 0;
    const std::optional<std::int64_t> value =
        ParaEvaluation.Value(directive->mExpression, directive->mIndex, directive->mLine);
    if (!value)
        return 0;
    // Folding comes first, so a negative start wraps around: with a core of 8000, ORG -1 gives
    // 7999, which then fails the next test for any warrior shorter than that.
    const std::int32_t start = FoldIntoCore(*value, ParaEvaluation.mSettings.mCoreSize);
    // With no instructions any start passes here; CheckLength reports the empty warrior instead.
    if (start >= ParaLength && ParaLength > 0) {
        ParaEvaluation.mMessages.Error(directive->mLine, "start " + std::to_string(start) +
                                                             " lies outside the warrior");
        return 0;
    }
    return start;
}

std::optional<int> ResolvePin(const TRedcodeDirectives& ParaDirectives,
                              const TEvaluation& ParaEvaluation) {
    if (!ParaDirectives.mPin)
        return std::nullopt;
    const TRedcodeDirective& pin = *ParaDirectives.mPin;
    const std::optional<std::int64_t> value =
        ParaEvaluation.Value(pin.mExpression, pin.mIndex, pin.mLine);
    if (!value)
        return std::nullopt;
    // The range is tested before the cast so that an out-of-range value is reported instead of
    // being narrowed; 2147483648 is one past the 32-bit maximum and gets this error.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        ParaEvaluation.mMessages.Error(pin.mLine,
                                       "PIN " + std::to_string(*value) + " is beyond 32 bits");
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// The error names the line of the first instruction beyond the maximum length.
void CheckLength(const std::vector<TRedcodeStatement>& ParaStatements,
                 const TAssemblerSettings& ParaSettings, TAssemblerMessageList& ParaMessages) {
    // mMaxLength is at least 1 once CheckAssemblerSettings has passed, so the cast never sees a
    // negative value.
    const auto maximum = static_cast<std::size_t>(ParaSettings.mMaxLength);
    std::size_t length = 0;
    int line_beyond = 0;
    for (const TRedcodeStatement& statement : ParaStatements) {
        if (statement.mKind != rsk_instruction)
            continue;
        // The instruction seen while length equals the maximum is the first one beyond it: with a
        // maximum of 100, this keeps the 101st instruction's line.
        if (length == maximum)
            line_beyond = statement.mLine;
        ++length;
    }
    if (length == 0)
        ParaMessages.Error(0, "no instructions");
    else if (length > maximum)
        ParaMessages.Error(line_beyond, "warrior has " + std::to_string(length) +
                                            " instructions, more than the maximum length " +
                                            std::to_string(maximum));
}

} // namespace

TRedcodeAssembly AssembleRedcode(std::string_view ParaSource,
                                 const TAssemblerSettings& ParaSettings) {
    TRedcodeAssembly assembly;
    TAssemblerMessageList messages;
    // Bad settings end the assembly before any source is read. The single message needs no
    // sorting.
    if (const std::optional<std::string_view> problem = CheckAssemblerSettings(ParaSettings)) {
        messages.Error(0, std::string(*problem));
        assembly.mMessages = messages.Messages();
        return assembly;
    }
    std::vector<TRedcodeSourceLine> text_lines = SplitRedcodeLines(ParaSource, messages);
    KeepFirstRedcodeSection(text_lines);
    // Kept rather than moved, because CollectRedcodeHeader reads these same lines again further
    // down.
    const std::vector<TRedcodeLine> lines = TokenizeRedcodeLines(text_lines);
    // One register set is shared by FOR expansion, instruction building and the late evaluations.
    TRedcodeRegisters registers;
    TRedcodeForExpansion expansion =
        ExpandRedcodeForBlocks(lines, ParaSettings, registers, messages);
    TRedcodeEquateSubstitution substitution =
        SubstituteRedcodeEquates(std::move(expansion.mStatements), messages);
    TRedcodeLabelCollection labelled = CollectRedcodeLabels(
        std::move(substitution.mStatements), substitution.mEquates, expansion.mCounters, messages);
    const TRedcodeDirectives directives =
        TakeRedcodeDirectives(std::move(labelled.mStatements), ParaSettings, messages);
    // The header is read from the tokenized lines up to END's line, not from the expanded
    // statements.
    assembly.mHeader = CollectRedcodeHeader(lines, directives.mEndLine);
    const TEvaluation evaluation{labelled.mLabels, ParaSettings, registers, messages};
    assembly.mInstructions = BuildRedcodeInstructions(directives.mStatements, labelled.mLabels,
                                                      ParaSettings, registers, messages);
    // Counts the placeholders left by faulty instructions too, so the start check sees every
    // instruction index.
    const int length = static_cast<int>(assembly.mInstructions.size());
    assembly.mStart = ResolveStart(directives, evaluation, length);
    assembly.mPin = ResolvePin(directives, evaluation);
    CheckAssertions(directives.mStatements, assembly.mHeader, evaluation);
    CheckLength(directives.mStatements, ParaSettings, messages);
    assembly.mSuccess = !messages.HasErrors();
    // On failure the instructions and start are dropped, but the header, PIN and messages are kept
    // for the caller.
    if (!assembly.mSuccess) {
        assembly.mInstructions.clear();
        assembly.mStart = 0;
    }
    // Sorting by line makes the final order independent of the order in which the passes ran.
    assembly.mMessages = messages.InLineOrder();
    return assembly;
}

void FillRedcodeWarrior(const TRedcodeAssembly& ParaAssembly, TRedcodeWarrior& ParaWarrior) {
    ParaWarrior.SetName(ParaAssembly.Name());
    ParaWarrior.SetAuthor(ParaAssembly.Author());
    // The size is set first, then each instruction is written through its index.
    ParaWarrior.SetSize(static_cast<std::int32_t>(ParaAssembly.mInstructions.size()));
    for (std::size_t i = 0; i < ParaAssembly.mInstructions.size(); ++i)
        *ParaWarrior.GetInstructionPointer(static_cast<std::int32_t>(i)) =
            ParaAssembly.mInstructions[i];
    ParaWarrior.SetInstructionStart(static_cast<std::int16_t>(ParaAssembly.mStart));
    ParaWarrior.SetPSpacePin(ParaAssembly.mPin);
}

std::string FormatRedcodeInstruction(const TRedcodeInstruction& ParaInstruction) {
    std::string text = InstructionCodeText(ParaInstruction.mCode);
    // The modifier text is trimmed of blanks so it joins the opcode directly, as in "MOV.I".
    text += TrimBlanks(InstructionModifierText(ParaInstruction.mModifier));
    text += ' ';
    text += InstructionAddressingText(ParaInstruction.mAddressingModeA);
    // Values are already folded and never negative, so -1 in a core of 8000 is listed as 7999.
    text += std::to_string(ParaInstruction.mValueA);
    text += ", ";
    text += InstructionAddressingText(ParaInstruction.mAddressingModeB);
    text += std::to_string(ParaInstruction.mValueB);
    return text;
}

std::string BreakStartWord(std::string_view ParaText) {
    std::string text;
    for (std::size_t i = 0; i < ParaText.size(); ++i) {
        text += ParaText[i];
        // "START" cannot overlap itself, so breaking each match after "STA" leaves none.
        if (i >= 2 && i + 2 < ParaText.size() &&
            EqualsIgnoringCase(ParaText.substr(i - 2, 5), "START"))
            text += '-';
    }
    return text;
}

std::string WriteRedcodeListing(const TRedcodeAssembly& ParaAssembly) {
    std::string listing = ";redcode\n";
    listing += ";name " + BreakStartWord(ParaAssembly.Name()) + "\n";
    listing += ";author " + BreakStartWord(ParaAssembly.Author()) + "\n";
    for (std::size_t i = 0; i < ParaAssembly.mInstructions.size(); ++i) {
        // Only the instruction whose index equals mStart is marked; an empty warrior gets no START
        // line.
        if (static_cast<int>(i) == ParaAssembly.mStart)
            listing += "START ";
        listing += FormatRedcodeInstruction(ParaAssembly.mInstructions[i]) + "\n";
    }
    return listing;
}
