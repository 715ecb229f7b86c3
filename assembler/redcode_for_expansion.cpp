#include "assembler/redcode_for_expansion.h"

#include "assembler/redcode_keywords.h"
#include "assembler/redcode_substitution.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace {

// No core is larger, so no warrior can be longer.
constexpr std::size_t MaxInstructions = TsimulatorSettings::MaximumCoreSize;

// Skips a label written as name&counter&counter... (not yet substituted) and an
// optional ':' behind it; returns the index after it.
std::size_t SkipRawLabel(const TRedcodeTokens& ParaTokens, std::size_t ParaIndex) {
    std::size_t index = ParaIndex + 1;
    while (index + 1 < ParaTokens.size() && ParaTokens[index].Is("&") &&
           ParaTokens[index].mJoined && ParaTokens[index + 1].mKind == rtk_identifier &&
           ParaTokens[index + 1].mJoined)
        index += 2;
    if (index < ParaTokens.size() && ParaTokens[index].Is(":"))
        ++index;
    return index;
}

// The pseudo-op of a line, judged before any substitution: used to pair FOR with
// ROF once, up front.
std::optional<TRedcodePseudoOp> RawPseudoOp(const TRedcodeLine& ParaLine) {
    if (ParaLine.mKind != rlk_code)
        return std::nullopt;
    const TRedcodeTokens& tokens = ParaLine.mTokens;
    std::size_t index = 0;
    while (index < tokens.size() && tokens[index].mKind == rtk_identifier) {
        if (IsRedcodeKeyword(tokens[index].mText))
            return RedcodePseudoOp(tokens[index].mText);
        index = SkipRawLabel(tokens, index);
    }
    return std::nullopt;
}

// A run of lines the pass walks: the source itself, or the lines of an EQU text
// that stands for statements (which may hold a FOR block of its own).
struct TLineBlock {
    static constexpr std::size_t NoRof = static_cast<std::size_t>(-1);

    const std::vector<TRedcodeLine>& mLines;
    std::vector<std::size_t> mMatchingRof; // for each FOR line, its ROF line (or NoRof)
    bool mFromEquate = false;

    TLineBlock(const std::vector<TRedcodeLine>& ParaLines, bool ParaFromEquate)
        : mLines(ParaLines), mMatchingRof(PairForWithRof(ParaLines)), mFromEquate(ParaFromEquate) {}

    static std::vector<std::size_t> PairForWithRof(const std::vector<TRedcodeLine>& ParaLines) {
        std::vector<std::size_t> matching(ParaLines.size(), NoRof);
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < ParaLines.size(); ++i) {
            const std::optional<TRedcodePseudoOp> op = RawPseudoOp(ParaLines[i]);
            if (op == rpo_for) {
                open.push_back(i);
            } else if (op == rpo_rof && !open.empty()) {
                matching[open.back()] = i;
                open.pop_back();
            }
        }
        return matching;
    }
};

// The labels at the front of a line and where the rest begins.
struct TLineShape {
    std::vector<TRedcodeName> mLabels;
    std::size_t mWord = 0; // index of the first token after the labels
};

class TForExpander {
public:
    TForExpander(const TAssemblerSettings& ParaSettings, TRedcodeRegisters& ParaRegisters,
                 TAssemblerMessageList& ParaMessages)
        : mSettings(ParaSettings), mRegisters(ParaRegisters), mMessages(ParaMessages),
          mCounters(std::make_shared<const TRedcodeCounters>()) {}

    TRedcodeForExpansion Run(const std::vector<TRedcodeLine>& ParaLines) {
        const TLineBlock source(ParaLines, false);
        ProcessRange(source, 0, ParaLines.size());
        if (!mPendingLabels.empty()) {
            TRedcodeStatement& labels = NewStatement(mPendingLabels.front().mLine, rsk_labels);
            labels.mLabels = std::move(mPendingLabels);
        }
        return std::move(mResult);
    }

private:
    const TAssemblerSettings& mSettings;
    TRedcodeRegisters& mRegisters;
    TAssemblerMessageList& mMessages;
    TRedcodeForExpansion mResult;
    TRedcodeCounterScope mCounters;           // the counters in force
    std::vector<TRedcodeName> mPendingLabels; // labels waiting for what they name
    // What is defined so far, for FOR counts and for telling labels from EQU names.
    std::map<std::string, int, std::less<>> mLabelsSoFar;
    TRedcodeEquates mEquatesSoFar;
    std::string mLastEquate; // the EQU a name-less EQU line continues
    int mInstructions = 0;
    std::size_t mExpandedLines = 0;
    std::size_t mExpandedBytes = 0;
    int mEquateBlockDepth = 0; // EQU texts being walked as lines, one inside the other
    int mForDepth = 0;         // FOR blocks being expanded, one inside the other
    bool mStopped = false;

    TRedcodeStatement& NewStatement(int ParaLine, TRedcodeStatementKind ParaKind) {
        TRedcodeStatement& statement = mResult.mStatements.emplace_back();
        statement.mLine = ParaLine;
        statement.mKind = ParaKind;
        statement.mCounters = mCounters;
        return statement;
    }

    void ProcessRange(const TLineBlock& ParaBlock, std::size_t ParaBegin, std::size_t ParaEnd) {
        for (std::size_t i = ParaBegin; i < ParaEnd && !mStopped && !mMessages.Full(); ++i) {
            const TRedcodeLine& line = ParaBlock.mLines[i];
            std::size_t bytes = 1;
            for (const TRedcodeToken& token : line.mTokens)
                bytes += token.mText.size() + 1;
            if (!Spend(line.mNumber, bytes))
                return;
            i = ProcessLine(ParaBlock, i);
        }
    }

    // Counts a line (or a repetition) of ParaBytes against the budget; false, with
    // an error, when the budget is spent.
    bool Spend(int ParaLine, std::size_t ParaBytes) {
        mExpandedBytes += ParaBytes;
        if (++mExpandedLines <= RedcodeMaxExpandedLines &&
            mExpandedBytes <= RedcodeMaxExpandedBytes)
            return true;
        Stop(ParaLine, "source expands to more than " + std::to_string(RedcodeMaxExpandedLines) +
                           " lines or " + std::to_string(RedcodeMaxExpandedBytes) + " bytes");
        return false;
    }

    void Stop(int ParaLine, std::string ParaText) {
        mMessages.Error(ParaLine, std::move(ParaText));
        mStopped = true;
    }

    // Handles line ParaIndex and returns the index of the last line it consumed.
    std::size_t ProcessLine(const TLineBlock& ParaBlock, std::size_t ParaIndex) {
        const TRedcodeLine& line = ParaBlock.mLines[ParaIndex];
        if (line.mKind == rlk_assert) {
            EmitAssertion(line);
            return ParaIndex;
        }
        if (line.mTokens.empty())
            return ParaIndex;
        const bool counted = NamesRedcodeCounter(line.mTokens, *mCounters);
        const TRedcodeTokens substituted =
            counted ? SubstituteRedcodeCounters(line.mTokens, *mCounters) : TRedcodeTokens();
        const TRedcodeTokens& tokens = counted ? substituted : line.mTokens;
        TLineShape shape = ReadLabels(tokens, line.mNumber);
        if (shape.mWord < tokens.size() && tokens[shape.mWord].mKind == rtk_identifier) {
            if (const std::optional<TRedcodePseudoOp> op =
                    RedcodePseudoOp(tokens[shape.mWord].mText)) {
                TRedcodeTokens rest(tokens.begin() + static_cast<std::ptrdiff_t>(shape.mWord) + 1,
                                    tokens.end());
                if (*op == rpo_for)
                    return ExpandFor(ParaBlock, ParaIndex, std::move(shape.mLabels), rest);
                if (ParaBlock.mFromEquate && *op != rpo_rof) {
                    mMessages.Error(line.mNumber, "pseudo-op '" + tokens[shape.mWord].mText +
                                                      "' inside an EQU text");
                    return ParaIndex;
                }
                HandlePseudoOp(*op, line.mNumber, std::move(shape.mLabels), std::move(rest));
                return ParaIndex;
            }
        }
        mLastEquate.clear();
        HandleCode(line.mNumber, std::move(shape.mLabels), tokens, shape.mWord);
        return ParaIndex;
    }

    void EmitAssertion(const TRedcodeLine& ParaLine) {
        TRedcodeStatement& assertion = NewStatement(ParaLine.mNumber, rsk_assert);
        assertion.mTokens = SubstituteRedcodeCounters(ParaLine.mTokens, *mCounters);
        assertion.mText = RedcodeTokensText(assertion.mTokens);
    }

    TLineShape ReadLabels(const TRedcodeTokens& ParaTokens, int ParaLine) const {
        TLineShape shape;
        std::size_t index = 0;
        while (index < ParaTokens.size() && ParaTokens[index].mKind == rtk_identifier &&
               !IsRedcodeKeyword(ParaTokens[index].mText) &&
               (!mEquatesSoFar.Contains(ParaTokens[index].mText) ||
                IsRedefinition(ParaTokens, index))) {
            shape.mLabels.push_back({ParaTokens[index].mText, ParaLine});
            ++index;
            if (index < ParaTokens.size() && ParaTokens[index].Is(":"))
                ++index;
        }
        shape.mWord = index;
        return shape;
    }

    // "name EQU ..." for a name that is already an EQU: the name is read as a label
    // so that the definition can be reported as a second one.
    static bool IsRedefinition(const TRedcodeTokens& ParaTokens, std::size_t ParaIndex) {
        std::size_t next = ParaIndex + 1;
        if (next < ParaTokens.size() && ParaTokens[next].Is(":"))
            ++next;
        return next < ParaTokens.size() && ParaTokens[next].mKind == rtk_identifier &&
               RedcodePseudoOp(ParaTokens[next].mText) == rpo_equ;
    }

    void AddPendingLabels(std::vector<TRedcodeName> ParaLabels) {
        for (TRedcodeName& label : ParaLabels)
            mPendingLabels.push_back(std::move(label));
    }

    // An instruction, labels alone, or a line that begins with an EQU name.
    void HandleCode(int ParaLine, std::vector<TRedcodeName> ParaLabels,
                    const TRedcodeTokens& ParaTokens, std::size_t ParaWord) {
        if (ParaWord >= ParaTokens.size()) {
            AddPendingLabels(std::move(ParaLabels));
            return;
        }
        const TRedcodeToken& word = ParaTokens[ParaWord];
        if (word.mKind == rtk_identifier && RedcodeOpcodeNumber(word.mText)) {
            EmitInstruction(ParaLine, std::move(ParaLabels), ParaTokens, ParaWord);
            return;
        }
        if (word.mKind == rtk_identifier && mEquatesSoFar.Contains(word.mText)) {
            ExpandEquateLine(
                ParaLine, std::move(ParaLabels),
                TRedcodeTokens(ParaTokens.begin() + static_cast<std::ptrdiff_t>(ParaWord),
                               ParaTokens.end()));
            return;
        }
        if (word.mKind == rtk_identifier)
            mMessages.Error(ParaLine, "unknown opcode '" + word.mText + "'");
        else if (!ParaLabels.empty()) // "mvo 0, 1": the misspelt opcode was read as a label
            mMessages.Error(ParaLine, "unknown opcode '" + ParaLabels.back().mName + "'");
        else
            mMessages.Error(ParaLine, "syntax error at '" + word.mText + "'");
    }

    // A line whose statements come from an EQU: its text, one line or several, is
    // walked like source lines of ParaLine, so that it may hold a FOR block.
    void ExpandEquateLine(int ParaLine, std::vector<TRedcodeName> ParaLabels,
                          TRedcodeTokens ParaTokens) {
        std::string error;
        if (!mEquatesSoFar.Expand(ParaTokens, mCounters.get(), error)) {
            mMessages.Error(ParaLine, error);
            return;
        }
        // A counter can join a name into an EQU whose text leads back here.
        if (mEquateBlockDepth >= TRedcodeEquates::MaxDepth) {
            mMessages.Error(ParaLine, "EQU nested too deeply (a definition that names itself?)");
            return;
        }
        std::vector<TRedcodeLine> lines(1);
        for (TRedcodeToken& token : ParaTokens) {
            if (token.mKind == rtk_line_break)
                lines.emplace_back();
            else
                lines.back().mTokens.push_back(std::move(token));
        }
        for (TRedcodeLine& line : lines)
            line.mNumber = ParaLine;
        AddPendingLabels(std::move(ParaLabels));
        ++mEquateBlockDepth;
        ProcessRange(TLineBlock(lines, true), 0, lines.size());
        --mEquateBlockDepth;
    }

    void EmitInstruction(int ParaLine, std::vector<TRedcodeName> ParaLabels,
                         const TRedcodeTokens& ParaTokens, std::size_t ParaWord) {
        if (static_cast<std::size_t>(mInstructions) >= MaxInstructions) {
            Stop(ParaLine, "more than " + std::to_string(MaxInstructions) + " instructions");
            return;
        }
        // The head is the opcode and its modifier, as written; the operands follow.
        std::size_t operands = ParaWord + 1;
        if (operands < ParaTokens.size() && ParaTokens[operands].Is(".")) {
            ++operands;
            if (operands < ParaTokens.size() && ParaTokens[operands].mKind == rtk_identifier)
                ++operands;
        }
        AddPendingLabels(std::move(ParaLabels));
        TRedcodeStatement& instruction = NewStatement(ParaLine, rsk_instruction);
        instruction.mLabels = std::move(mPendingLabels);
        mPendingLabels.clear();
        for (const TRedcodeName& label : instruction.mLabels)
            mLabelsSoFar.emplace(label.mName, mInstructions);
        const auto split = ParaTokens.begin() + static_cast<std::ptrdiff_t>(operands);
        instruction.mHead.assign(ParaTokens.begin() + static_cast<std::ptrdiff_t>(ParaWord), split);
        instruction.mTokens.assign(split, ParaTokens.end());
        ++mInstructions;
    }

    void HandlePseudoOp(TRedcodePseudoOp ParaOp, int ParaLine, std::vector<TRedcodeName> ParaLabels,
                        TRedcodeTokens ParaRest) {
        if (ParaOp == rpo_equ) {
            DefineEquate(ParaLine, std::move(ParaLabels), std::move(ParaRest));
            return;
        }
        mLastEquate.clear();
        AddPendingLabels(std::move(ParaLabels));
        switch (ParaOp) {
        case rpo_rof:
            mMessages.Error(ParaLine, "ROF without FOR");
            break;
        case rpo_org:
            NewStatement(ParaLine, rsk_org).mTokens = std::move(ParaRest);
            break;
        case rpo_pin:
            NewStatement(ParaLine, rsk_pin).mTokens = std::move(ParaRest);
            break;
        case rpo_end:
            NewStatement(ParaLine, rsk_end).mTokens = std::move(ParaRest);
            mStopped = true;
            break;
        case rpo_equ:
        case rpo_for:
            break;
        }
    }

    // An EQU with no name of its own is named by the labels alone on the lines above
    // it, or else continues the EQU on the line above (its statement names that EQU in
    // mText). An EQU with a name of its own leaves those labels to the next instruction.
    void DefineEquate(int ParaLine, std::vector<TRedcodeName> ParaNames, TRedcodeTokens ParaText) {
        if (ParaNames.empty()) {
            ParaNames = std::move(mPendingLabels);
            mPendingLabels.clear();
        }
        TRedcodeStatement& equate = NewStatement(ParaLine, rsk_equ);
        if (ParaNames.empty()) {
            equate.mText = mLastEquate;
            if (!mLastEquate.empty())
                mEquatesSoFar.AppendLine(mLastEquate, ParaText);
        } else {
            for (const TRedcodeName& name : ParaNames)
                mEquatesSoFar.Define(name.mName, ParaLine, ParaText);
            mLastEquate = ParaNames.back().mName;
        }
        equate.mLabels = std::move(ParaNames);
        equate.mTokens = std::move(ParaText);
    }

    // Expands FOR ... ROF starting at ParaIndex; returns the index of its ROF.
    std::size_t ExpandFor(const TLineBlock& ParaBlock, std::size_t ParaIndex,
                          std::vector<TRedcodeName> ParaLabels, const TRedcodeTokens& ParaCount) {
        mLastEquate.clear();
        const int line = ParaBlock.mLines[ParaIndex].mNumber;
        const std::size_t rof = ParaBlock.mMatchingRof[ParaIndex];
        if (rof == TLineBlock::NoRof) {
            Stop(line, "FOR without ROF");
            return ParaBlock.mLines.size();
        }
        // The last label before FOR, on its line or alone on a line above it, is the
        // counter; any others name the next instruction.
        AddPendingLabels(std::move(ParaLabels));
        std::optional<TRedcodeName> counter;
        if (!mPendingLabels.empty()) {
            counter = TRedcodeName{mPendingLabels.back().mName, line};
            mPendingLabels.pop_back();
            if (IsPredefinedRedcodeConstant(counter->mName)) {
                mMessages.Error(line, "'" + counter->mName +
                                          "' is a predefined constant; it cannot be a FOR counter");
                return rof;
            }
            mResult.mCounters.push_back(*counter);
        }
        const std::optional<std::int64_t> count = EvaluateCount(line, ParaCount);
        if (!count)
            return rof;
        if (*count > RedcodeMaxForCount) {
            mMessages.Error(line, "FOR count " + std::to_string(*count) + " is larger than " +
                                      std::to_string(RedcodeMaxForCount));
            return rof;
        }
        if (mForDepth >= RedcodeMaxForNesting) {
            Stop(line,
                 "FOR blocks nested more than " + std::to_string(RedcodeMaxForNesting) + " deep");
            return rof;
        }
        ++mForDepth;
        const TRedcodeCounterScope outer = mCounters;
        for (int pass = 1; pass <= *count && !mStopped && !mMessages.Full(); ++pass) {
            // A repetition costs a line even when its block is empty, so that empty
            // blocks inside one another cannot run for ever.
            if (!Spend(line, 1))
                break;
            if (counter) {
                auto counters = std::make_shared<TRedcodeCounters>(*outer);
                counters->emplace_back(counter->mName, pass);
                mCounters = std::move(counters);
            }
            ProcessRange(ParaBlock, ParaIndex + 1, rof);
        }
        mCounters = outer;
        --mForDepth;
        return rof;
    }

    // The value of a FOR count, needed at once: labels are those defined so far,
    // counted from the current instruction.
    std::optional<std::int64_t> EvaluateCount(int ParaLine, TRedcodeTokens ParaText) {
        std::string error;
        if (!mEquatesSoFar.Expand(ParaText, mCounters.get(), error)) {
            mMessages.Error(ParaLine, error);
            return std::nullopt;
        }
        if (std::any_of(ParaText.begin(), ParaText.end(), [](const TRedcodeToken& ParaToken) {
                return ParaToken.mKind == rtk_line_break;
            })) {
            mMessages.Error(ParaLine, "a multi-line EQU cannot be used in an expression");
            return std::nullopt;
        }
        const int current = mInstructions;
        const TRedcodeExpressionResult result = EvaluateRedcodeExpression(
            ParaText,
            [&](std::string_view ParaName) -> std::optional<std::int32_t> {
                auto label = mLabelsSoFar.find(ParaName);
                if (label != mLabelsSoFar.end())
                    return label->second - current;
                return PredefinedRedcodeConstant(ParaName, mSettings, current);
            },
            &mRegisters);
        if (!result.mWarning.empty())
            mMessages.Warning(ParaLine, result.mWarning);
        if (!result.mOk) {
            mMessages.Error(ParaLine, result.mError);
            return std::nullopt;
        }
        return result.mValue;
    }
};

} // namespace

TRedcodeForExpansion ExpandRedcodeForBlocks(const std::vector<TRedcodeLine>& ParaLines,
                                            const TAssemblerSettings& ParaSettings,
                                            TRedcodeRegisters& ParaRegisters,
                                            TAssemblerMessageList& ParaMessages) {
    return TForExpander(ParaSettings, ParaRegisters, ParaMessages).Run(ParaLines);
}
