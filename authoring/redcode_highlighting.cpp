#include "authoring/redcode_highlighting.h"

#include "assembler/assembler_settings.h"
#include "assembler/redcode_keywords.h"
#include "assembler/redcode_lexer.h"
#include "assembler/redcode_source.h"

#include <string>

namespace {

// A comment line the assembler reads: the ;redcode marker or a header line.
bool IsHeaderComment(std::string_view ParaLine) {
    if (IsRedcodeMarkerLine(ParaLine))
        return true;
    const TRedcodeHeader header =
        CollectRedcodeHeader(TokenizeRedcodeLines({{1, std::string(ParaLine)}}), 0);
    return header.mName || header.mAuthor || header.mStrategy || header.mVersion || header.mDate ||
           !header.mAssertions.empty();
}

bool IsPredefinedConstant(std::string_view ParaWord) {
    return PredefinedRedcodeConstant(ParaWord, TAssemblerSettings{}, 0).has_value();
}

// Walks the tokens of a line's code part, tracking where in an instruction it is.
class TLineHighlighter {
public:
    explicit TLineHighlighter(std::vector<TRedcodeHighlightSpan>& ParaSpans) : mSpans(ParaSpans) {}

    // ParaOffset: where the token starts in the line.
    void Take(const TRedcodeToken& ParaToken, std::size_t ParaOffset) {
        mOffset = ParaOffset;
        const bool afterOpcode = mAfterOpcode;
        mAfterOpcode = false;
        switch (ParaToken.mKind) {
        case rtk_identifier:
            TakeWord(ParaToken);
            break;
        case rtk_number:
            Add(ParaToken, rh_number);
            mOperandStart = false;
            break;
        case rtk_operator:
            TakeOperator(ParaToken, afterOpcode);
            break;
        case rtk_other:
        case rtk_line_break:
            mOperandStart = false;
            break;
        }
    }

private:
    void TakeWord(const TRedcodeToken& ParaToken) {
        const std::string_view word = ParaToken.mText;
        if (mModifierNext) {
            mModifierNext = false;
            if (RedcodeModifierNumber(word)) {
                Add(ParaToken, rh_modifier);
                mOperandStart = true;
                return;
            }
        }
        if (!mOperationSeen && RedcodeOpcodeNumber(word)) {
            Add(ParaToken, rh_opcode);
            mOperationSeen = true;
            mInstruction = true;
            mOperandStart = true;
            mAfterOpcode = true;
        } else if (!mOperationSeen && RedcodePseudoOp(word)) {
            Add(ParaToken, rh_pseudo_op);
            mOperationSeen = true;
            mOperandStart = true;
        } else {
            Add(ParaToken, IsPredefinedConstant(word) ? rh_constant : rh_label);
            mOperandStart = false;
        }
    }

    void TakeOperator(const TRedcodeToken& ParaToken, bool ParaAfterOpcode) {
        if (ParaAfterOpcode && ParaToken.Is(".")) {
            Add(ParaToken, rh_modifier);
            mModifierNext = true;
            return;
        }
        const bool operandStart = mOperandStart;
        mOperandStart = ParaToken.Is(",") && mInstruction;
        // '<', '*' and the others are also operators inside an expression: only the
        // first symbol of an instruction's operand is its addressing mode.
        if (operandStart && mInstruction && ParaToken.mText.size() == 1 &&
            RedcodeAddressingNumber(ParaToken.mText.front()))
            Add(ParaToken, rh_addressing_mode);
    }

    void Add(const TRedcodeToken& ParaToken, TRedcodeHighlight ParaKind) {
        mSpans.push_back({mOffset, ParaToken.mText.size(), ParaKind});
    }

    std::vector<TRedcodeHighlightSpan>& mSpans;
    std::size_t mOffset = 0;     // where the token being taken starts
    bool mOperationSeen = false; // an opcode or pseudo-op has come; words before it are labels
    bool mInstruction = false;   // the operation is an opcode, so its operands have modes
    bool mOperandStart = false;  // the next token opens an operand
    bool mAfterOpcode = false;   // the last token was the opcode
    bool mModifierNext = false;  // a '.' after the opcode: the modifier's letters follow
};

} // namespace

std::vector<TRedcodeHighlightSpan> HighlightRedcodeLine(std::string_view ParaLine) {
    std::vector<TRedcodeHighlightSpan> spans;
    const std::string_view code = RedcodeCodePart(ParaLine);
    TLineHighlighter highlighter(spans);
    // Tokens are the line's own text with the blanks dropped, so each is found at or
    // after the end of the one before it.
    std::size_t offset = 0;
    for (const TRedcodeToken& token : TokenizeRedcode(code)) {
        offset = code.find(token.mText, offset);
        highlighter.Take(token, offset);
        offset += token.mText.size();
    }
    if (code.size() < ParaLine.size()) {
        const TRedcodeHighlight kind = IsHeaderComment(ParaLine) ? rh_header : rh_comment;
        spans.push_back({code.size(), ParaLine.size() - code.size(), kind});
    }
    return spans;
}
