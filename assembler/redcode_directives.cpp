/*
 * Pulls the ORG, PIN and END statements out of the statement list into TRedcodeDirectives and
 * keeps every other statement in its order. Each directive keeps its source line, its instruction
 * index and its expression tokens for later evaluation. Under ICWS '88 settings ORG and PIN are
 * refused with an error, while END is still accepted. Scanning stops at the first END, so
 * statements after it are dropped.
 */
#include "assembler/redcode_directives.h"

namespace {

TRedcodeDirective DirectiveOf(TRedcodeStatement& ParaStatement) {
    // The tokens are moved out of the statement. This is safe because directive statements are not
    // kept in the list.
    return TRedcodeDirective{ParaStatement.mLine, ParaStatement.mIndex,
                             std::move(ParaStatement.mTokens)};
}

// True, with an error, when the source must be ICWS '88 Redcode, which has no
// pseudo-op ParaName.
bool RejectedByIcws88(const TAssemblerSettings& ParaSettings, int ParaLine, const char* ParaName,
                      TAssemblerMessageList& ParaMessages) {
    if (!ParaSettings.mIcws88)
        return false;
    ParaMessages.Error(ParaLine, std::string("ICWS '88 Redcode has no ") + ParaName);
    return true;
}

void TakeOrg(TRedcodeStatement& ParaStatement, const TAssemblerSettings& ParaSettings,
             TRedcodeDirectives& ParaDirectives, TAssemblerMessageList& ParaMessages) {
    if (RejectedByIcws88(ParaSettings, ParaStatement.mLine, "ORG", ParaMessages))
        return;
    if (ParaStatement.mTokens.empty()) {
        // A statement already marked faulty gets no second message for its empty start.
        if (!ParaStatement.mFaulty)
            ParaMessages.Warning(ParaStatement.mLine, "ORG without a start; ignored");
        return;
    }
    // A repeated ORG replaces the earlier one.
    if (ParaDirectives.mOrg)
        ParaMessages.Warning(ParaStatement.mLine, "ORG given twice; the last one counts");
    ParaDirectives.mOrg = DirectiveOf(ParaStatement);
}

} // namespace

TRedcodeDirectives TakeRedcodeDirectives(std::vector<TRedcodeStatement> ParaStatements,
                                         const TAssemblerSettings& ParaSettings,
                                         TAssemblerMessageList& ParaMessages) {
    TRedcodeDirectives directives;
    directives.mStatements.reserve(ParaStatements.size());
    for (TRedcodeStatement& statement : ParaStatements) {
        switch (statement.mKind) {
        case rsk_org:
            TakeOrg(statement, ParaSettings, directives, ParaMessages);
            break;
        case rsk_pin:
            // A repeated PIN replaces the earlier one without a message; a faulty PIN is dropped.
            if (!RejectedByIcws88(ParaSettings, statement.mLine, "PIN", ParaMessages) &&
                !statement.mFaulty)
                directives.mPin = DirectiveOf(statement);
            break;
        case rsk_end:
            // END without an expression gives no start, but it still marks the end line.
            if (!statement.mTokens.empty())
                directives.mEnd = DirectiveOf(statement);
            directives.mEndLine = statement.mLine;
            break;
        default:
            directives.mStatements.push_back(std::move(statement));
            break;
        }
        // Stops right after the END statement itself, which is not kept; this relies on END's line
        // being above 0.
        if (directives.mEndLine > 0)
            break;
    }
    // The warning names END's line, since END's start is the one ignored.
    if (directives.mEnd && directives.mOrg)
        ParaMessages.Warning(directives.mEnd->mLine, "END's start ignored: ORG gives the start");
    return directives;
}
