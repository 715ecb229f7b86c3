#include "assembler/redcode_label_collection.h"

#include "assembler/assembler_settings.h"

namespace {

class TLabelCollector {
public:
    TLabelCollector(const TRedcodeEquates& ParaEquates, TAssemblerMessageList& ParaMessages)
        : mEquates(ParaEquates), mMessages(ParaMessages) {}

    void Define(const TRedcodeName& ParaLabel, int ParaIndex) {
        if (IsPredefinedRedcodeConstant(ParaLabel.mName)) {
            mMessages.Error(ParaLabel.mLine,
                            "'" + ParaLabel.mName +
                                "' is a predefined constant; it cannot be a label");
            return;
        }
        if (const TRedcodeEquate* equate = mEquates.Find(ParaLabel.mName)) {
            // Reported where the name is given the second time.
            if (equate->mLine >= ParaLabel.mLine)
                mMessages.Error(equate->mLine, RedcodeDefinedTwice(ParaLabel.mName, equate->mLine,
                                                                   ParaLabel.mLine));
            else
                mMessages.Error(
                    ParaLabel.mLine,
                    RedcodeDefinedTwice(ParaLabel.mName, ParaLabel.mLine, equate->mLine));
            return;
        }
        const auto [earlier, added] = mLines.emplace(ParaLabel.mName, ParaLabel.mLine);
        if (!added) {
            mMessages.Error(ParaLabel.mLine,
                            RedcodeDefinedTwice(ParaLabel.mName, ParaLabel.mLine, earlier->second));
            return;
        }
        mLabels.emplace(ParaLabel.mName, ParaIndex);
    }

    // Published warriors name a quick-scan block's counter like a label further on and
    // mean the counter inside the block, as the reference reads them: a warning, not
    // a refusal.
    void CheckCounter(const TRedcodeName& ParaCounter) {
        auto label = mLines.find(ParaCounter.mName);
        if (label != mLines.end())
            mMessages.Warning(ParaCounter.mLine, "FOR counter '" + ParaCounter.mName +
                                                     "' has the name of the label on line " +
                                                     std::to_string(label->second) +
                                                     "; inside its block the name is the counter");
    }

    TRedcodeLabels TakeLabels() { return std::move(mLabels); }

private:
    const TRedcodeEquates& mEquates;
    TAssemblerMessageList& mMessages;
    TRedcodeLabels mLabels;
    std::map<std::string, int, std::less<>> mLines; // label -> line that gives it
};

} // namespace

TRedcodeLabelCollection CollectRedcodeLabels(std::vector<TRedcodeStatement> ParaStatements,
                                             const TRedcodeEquates& ParaEquates,
                                             const std::vector<TRedcodeName>& ParaCounters,
                                             TAssemblerMessageList& ParaMessages) {
    TRedcodeLabelCollection result;
    TLabelCollector collector(ParaEquates, ParaMessages);
    int index = 0;
    result.mStatements.reserve(ParaStatements.size());
    for (TRedcodeStatement& statement : ParaStatements) {
        statement.mIndex = index;
        for (const TRedcodeName& label : statement.mLabels)
            collector.Define(label, index);
        if (statement.mKind == rsk_labels)
            continue;
        if (statement.mKind == rsk_instruction)
            ++index;
        result.mStatements.push_back(std::move(statement));
    }
    for (const TRedcodeName& counter : ParaCounters)
        collector.CheckCounter(counter);
    result.mLabels = collector.TakeLabels();
    return result;
}
