/*
 * Runs a source through the passes that come before the one under test, and turns statements and
 * messages into short strings that tests compare with expected text. LinesOf feeds ExpandedOf,
 * whose result a test then hands to the next pass. KindText is used inside StatementText, which
 * StatementsText repeats over a list; MessagesText writes the message list for failure output.
 */
#pragma once

// Helpers for the tests of the passes: a source run through the passes before the
// one under test, and statements written as short texts that show what a pass did.

#include "assembler/redcode_for_expansion.h"
#include "assembler/redcode_source.h"
#include "assembler/redcode_statement.h"

#include <string>
#include <string_view>
#include <vector>

namespace redcode_test {

inline std::vector<TRedcodeLine> LinesOf(std::string_view ParaSource,
                                         TAssemblerMessageList& ParaMessages) {
    // Splitting reports its line faults into ParaMessages before any tokenizing happens.
    return TokenizeRedcodeLines(SplitRedcodeLines(ParaSource, ParaMessages));
}

inline TRedcodeForExpansion ExpandedOf(std::string_view ParaSource,
                                       TAssemblerMessageList& ParaMessages,
                                       const TAssemblerSettings& ParaSettings = {}) {
    // Each call starts from a new TRedcodeRegisters, so nothing carries over from one test's
    // expansion to the next.
    TRedcodeRegisters registers;
    return ExpandRedcodeForBlocks(LinesOf(ParaSource, ParaMessages), ParaSettings, registers,
                                  ParaMessages);
}

inline const char* KindText(TRedcodeStatementKind ParaKind) {
    switch (ParaKind) {
    case rsk_instruction:
        return "ins";
    case rsk_equ:
        return "equ";
    case rsk_org:
        return "org";
    case rsk_end:
        return "end";
    case rsk_pin:
        return "pin";
    case rsk_assert:
        return "assert";
    case rsk_labels:
        return "labels";
    }
    // Reached only for a value outside the listed kinds.
    return "?";
}

// "LINE KIND [labels] head: tokens", e.g. "3 ins [a b] mov.i: 0, 1"; an EQU that
// continues another shows it as "+name".
inline std::string StatementText(const TRedcodeStatement& ParaStatement) {
    std::string text = std::to_string(ParaStatement.mLine) + " " + KindText(ParaStatement.mKind);
    // Labels are written in brackets, separated by single blanks, in the order the statement holds
    // them.
    if (!ParaStatement.mLabels.empty()) {
        text += " [";
        for (std::size_t i = 0; i < ParaStatement.mLabels.size(); ++i)
            text += (i > 0 ? " " : "") + ParaStatement.mLabels[i].mName;
        text += "]";
    }
    if (ParaStatement.mKind == rsk_equ && ParaStatement.mLabels.empty())
        text += " +" + ParaStatement.mText;
    if (!ParaStatement.mHead.empty())
        text += " " + RedcodeTokensText(ParaStatement.mHead);
    if (!ParaStatement.mTokens.empty())
        text += ": " + RedcodeTokensText(ParaStatement.mTokens);
    return text;
}

inline std::string StatementsText(const std::vector<TRedcodeStatement>& ParaStatements) {
    std::string text;
    for (const TRedcodeStatement& statement : ParaStatements)
        text += (text.empty() ? "" : " | ") + StatementText(statement);
    return text;
}

inline std::string MessagesText(const TAssemblerMessageList& ParaMessages) {
    std::string text;
    for (const TAssemblerMessage& message : ParaMessages.Messages())
        text += std::to_string(message.mLine) +
                (message.mSeverity == ams_error ? ": error: " : ": warning: ") + message.mText +
                "\n";
    return text;
}

} // namespace redcode_test
