#include "assembler/redcode_equ_substitution.h"

#include "assembler/assembler_settings.h"

#include <algorithm>

namespace {

void DefineEquate(const TRedcodeStatement& ParaStatement, TRedcodeEquates& ParaEquates,
                  TAssemblerMessageList& ParaMessages) {
    if (ParaStatement.mLabels.empty()) {
        if (ParaStatement.mText.empty())
            ParaMessages.Error(ParaStatement.mLine, "EQU without a name");
        else
            ParaEquates.AppendLine(ParaStatement.mText, ParaStatement.mTokens);
        return;
    }
    for (const TRedcodeName& name : ParaStatement.mLabels) {
        if (IsPredefinedRedcodeConstant(name.mName)) {
            ParaMessages.Error(name.mLine, "'" + name.mName +
                                               "' is a predefined constant; it cannot be an EQU");
            continue;
        }
        const TRedcodeEquate* earlier = ParaEquates.Find(name.mName);
        if (earlier != nullptr)
            ParaMessages.Error(name.mLine,
                               RedcodeDefinedTwice(name.mName, name.mLine, earlier->mLine));
        else
            ParaEquates.Define(name.mName, name.mLine, ParaStatement.mTokens);
    }
}

void Substitute(TRedcodeStatement& ParaStatement, const TRedcodeEquates& ParaEquates,
                TAssemblerMessageList& ParaMessages) {
    if (ParaStatement.mTokens.empty())
        return;
    std::string error;
    bool expanded = ParaEquates.Expand(ParaStatement.mTokens, ParaStatement.mCounters.get(), error);
    if (expanded && std::any_of(ParaStatement.mTokens.begin(), ParaStatement.mTokens.end(),
                                [](const TRedcodeToken& ParaToken) {
                                    return ParaToken.mKind == rtk_line_break;
                                })) {
        expanded = false;
        error = ParaStatement.mKind == rsk_instruction
                    ? "a multi-line EQU cannot be used in an operand"
                    : "a multi-line EQU cannot be used in an expression";
    }
    if (!expanded) {
        ParaMessages.Error(ParaStatement.mLine, error);
        ParaStatement.mFaulty = true;
        ParaStatement.mTokens.clear();
    }
}

} // namespace

TRedcodeEquateSubstitution SubstituteRedcodeEquates(std::vector<TRedcodeStatement> ParaStatements,
                                                    TAssemblerMessageList& ParaMessages) {
    TRedcodeEquateSubstitution result;
    for (const TRedcodeStatement& statement : ParaStatements)
        if (statement.mKind == rsk_equ)
            DefineEquate(statement, result.mEquates, ParaMessages);
    result.mStatements.reserve(ParaStatements.size());
    for (TRedcodeStatement& statement : ParaStatements) {
        if (statement.mKind == rsk_equ)
            continue;
        if (!ParaMessages.Full())
            Substitute(statement, result.mEquates, ParaMessages);
        result.mStatements.push_back(std::move(statement));
    }
    return result;
}
