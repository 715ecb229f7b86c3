#include "assembler/redcode_substitution.h"

#include <cstdio>

std::string FormatJoinedCounter(int ParaValue) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", ParaValue);
    return text;
}

namespace {

std::optional<int> CounterValue(const TRedcodeCounters* ParaCounters, std::string_view ParaName) {
    if (ParaCounters == nullptr)
        return std::nullopt;
    for (auto counter = ParaCounters->rbegin(); counter != ParaCounters->rend(); ++counter)
        if (counter->first == ParaName)
            return counter->second;
    return std::nullopt;
}

// One walk over tokens that replaces counters, joined counters and (when an EQU table
// is given) EQU names, appending the result.
class TSubstitution {
public:
    TSubstitution(const TRedcodeCounters* ParaCounters,
                  const std::map<std::string, TRedcodeEquate, std::less<>>* ParaEquates)
        : mCounters(ParaCounters), mEquates(ParaEquates) {}

    // ParaJoined: whether the first token joins what ParaOutput already holds.
    bool Run(const TRedcodeTokens& ParaTokens, bool ParaJoined, int ParaDepth,
             TRedcodeTokens& ParaOutput) {
        if (ParaDepth > TRedcodeEquates::MaxDepth)
            return Fail("EQU nested too deeply (a definition that names itself?)");
        bool seam = true; // the next token meets a substitution (or the text around)
        for (std::size_t i = 0; i < ParaTokens.size(); ++i) {
            TRedcodeToken token = ParaTokens[i];
            if (i == 0)
                token.mJoined = ParaJoined;
            const std::size_t last = JoinedNameEnd(ParaTokens, i);
            if (token.mKind != rtk_identifier || IsModifier(ParaTokens, i) ||
                !Replace(ParaTokens, i, last, token.mJoined, ParaDepth, ParaOutput)) {
                Append(ParaOutput, std::move(token), seam);
                seam = false;
            } else {
                if (!mError.empty())
                    return false;
                seam = true;
                i = last;
            }
            if (ParaOutput.size() > TRedcodeEquates::MaxExpandedTokens)
                return Fail("EQU expansion too long");
        }
        return true;
    }

    const std::string& Error() const { return mError; }

private:
    const TRedcodeCounters* mCounters;
    const std::map<std::string, TRedcodeEquate, std::less<>>* mEquates;
    std::string mError;

    bool Fail(std::string ParaText) {
        if (mError.empty())
            mError = std::move(ParaText);
        return false;
    }

    static void Append(TRedcodeTokens& ParaOutput, TRedcodeToken ParaToken, bool ParaSeam) {
        if (ParaSeam)
            AppendJoiningRedcodeToken(ParaOutput, std::move(ParaToken));
        else
            ParaOutput.push_back(std::move(ParaToken));
    }

    // The modifier after "opcode." is never a name to replace.
    static bool IsModifier(const TRedcodeTokens& ParaTokens, std::size_t ParaIndex) {
        return ParaIndex > 0 && ParaTokens[ParaIndex - 1].Is(".") && ParaTokens[ParaIndex].mJoined;
    }

    // The index of the last token of name&counter&counter... starting at ParaIndex.
    std::size_t JoinedNameEnd(const TRedcodeTokens& ParaTokens, std::size_t ParaIndex) const {
        std::size_t last = ParaIndex;
        while (last + 2 < ParaTokens.size() && ParaTokens[last + 1].Is("&") &&
               ParaTokens[last + 1].mJoined && ParaTokens[last + 2].mKind == rtk_identifier &&
               ParaTokens[last + 2].mJoined && CounterValue(mCounters, ParaTokens[last + 2].mText))
            last += 2;
        return last;
    }

    // Appends what the identifier at ParaFirst (joined with the counters up to ParaLast)
    // stands for; false when it stands for itself.
    bool Replace(const TRedcodeTokens& ParaTokens, std::size_t ParaFirst, std::size_t ParaLast,
                 bool ParaJoined, int ParaDepth, TRedcodeTokens& ParaOutput) {
        std::string name = ParaTokens[ParaFirst].mText;
        for (std::size_t i = ParaFirst + 2; i <= ParaLast; i += 2)
            name += FormatJoinedCounter(*CounterValue(mCounters, ParaTokens[i].mText));
        if (const std::optional<int> counter = CounterValue(mCounters, name)) {
            // Two digits here too: "666i" on the first pass reads "66601", a number
            // published warriors build on purpose.
            AppendJoiningRedcodeToken(ParaOutput,
                                      {rtk_number, FormatJoinedCounter(*counter), ParaJoined});
            return true;
        }
        if (mEquates != nullptr) {
            auto equate = mEquates->find(name);
            if (equate != mEquates->end()) {
                for (std::size_t line = 0; line < equate->second.mLines.size(); ++line) {
                    if (line > 0)
                        ParaOutput.push_back({rtk_line_break, "\n", false});
                    if (!Run(equate->second.mLines[line], line == 0 && ParaJoined, ParaDepth + 1,
                             ParaOutput))
                        return true;
                }
                return true;
            }
        }
        if (ParaLast == ParaFirst)
            return false;
        AppendJoiningRedcodeToken(ParaOutput, {rtk_identifier, std::move(name), ParaJoined});
        return true;
    }
};

// Whether any token may be replaced, so that the common line with nothing to
// substitute is not copied. Only a counter or an EQU name is replaced (a joined name
// ends in a counter).
bool MayReplace(const TRedcodeTokens& ParaTokens, const TRedcodeCounters* ParaCounters,
                const std::map<std::string, TRedcodeEquate, std::less<>>* ParaEquates) {
    for (const TRedcodeToken& token : ParaTokens) {
        if (token.mKind != rtk_identifier)
            continue;
        if (CounterValue(ParaCounters, token.mText) ||
            (ParaEquates != nullptr && ParaEquates->find(token.mText) != ParaEquates->end()))
            return true;
    }
    return false;
}

} // namespace

bool TRedcodeEquates::Contains(std::string_view ParaName) const {
    return mEquates.find(ParaName) != mEquates.end();
}

const TRedcodeEquate* TRedcodeEquates::Find(std::string_view ParaName) const {
    auto found = mEquates.find(ParaName);
    return found == mEquates.end() ? nullptr : &found->second;
}

bool TRedcodeEquates::Define(const std::string& ParaName, int ParaLine, TRedcodeTokens ParaTokens) {
    if (Contains(ParaName))
        return false;
    TRedcodeEquate& equate = mEquates[ParaName];
    equate.mLine = ParaLine;
    equate.mLines.push_back(std::move(ParaTokens));
    return true;
}

void TRedcodeEquates::AppendLine(const std::string& ParaName, TRedcodeTokens ParaTokens) {
    auto found = mEquates.find(ParaName);
    if (found != mEquates.end())
        found->second.mLines.push_back(std::move(ParaTokens));
}

bool TRedcodeEquates::Expand(TRedcodeTokens& ParaTokens, const TRedcodeCounters* ParaCounters,
                             std::string& ParaError) const {
    if (!MayReplace(ParaTokens, ParaCounters, &mEquates))
        return true;
    if (mExpandedTotal > MaxExpandedTotal) {
        ParaError = "EQU expansions too long in total";
        return false;
    }
    TRedcodeTokens output;
    output.reserve(ParaTokens.size());
    TSubstitution substitution(ParaCounters, &mEquates);
    if (!substitution.Run(ParaTokens, false, 0, output)) {
        ParaError = substitution.Error();
        return false;
    }
    mExpandedTotal += output.size();
    if (mExpandedTotal > MaxExpandedTotal) {
        ParaError = "EQU expansions too long in total";
        return false;
    }
    ParaTokens = std::move(output);
    return true;
}

bool NamesRedcodeCounter(const TRedcodeTokens& ParaTokens, const TRedcodeCounters& ParaCounters) {
    return MayReplace(ParaTokens, &ParaCounters, nullptr);
}

TRedcodeTokens SubstituteRedcodeCounters(const TRedcodeTokens& ParaTokens,
                                         const TRedcodeCounters& ParaCounters) {
    if (!MayReplace(ParaTokens, &ParaCounters, nullptr))
        return ParaTokens;
    TRedcodeTokens output;
    output.reserve(ParaTokens.size());
    TSubstitution substitution(&ParaCounters, nullptr);
    substitution.Run(ParaTokens, false, 0, output); // counters alone cannot fail
    return output;
}
