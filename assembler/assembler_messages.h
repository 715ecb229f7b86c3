#pragma once

// Every pass of the assembler reports into one list of messages, each tied to the
// source line it is about, so that a front end can print "FILE:LINE: error: TEXT"
// and an editor can jump to the line.

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

enum TAssemblerMessageSeverity { ams_warning, ams_error };

struct TAssemblerMessage {
    int mLine = 0; // 1-based source line; 0 when the message concerns the whole source
    TAssemblerMessageSeverity mSeverity = ams_error;
    std::string mText;

    bool operator==(const TAssemblerMessage&) const = default;
};

// A line inside a FOR block is seen once per pass; its message is kept once. The
// list is bounded so that a faulty source cannot flood it: after MaxErrors errors a
// last one says so and the list is Full (the passes then stop early); warnings
// beyond MaxWarnings are dropped, and never make a good source fail.
class TAssemblerMessageList {
public:
    static constexpr std::size_t MaxErrors = 100;
    static constexpr std::size_t MaxWarnings = 100;

    void Error(int ParaLine, std::string ParaText) {
        Add({ParaLine, ams_error, std::move(ParaText)});
    }
    void Warning(int ParaLine, std::string ParaText) {
        Add({ParaLine, ams_warning, std::move(ParaText)});
    }
    bool Full() const { return mErrors >= MaxErrors; }

    bool HasErrors() const { return mErrors > 0; }
    // In the order the passes reported them.
    const std::vector<TAssemblerMessage>& Messages() const { return mMessages; }

    // In the order of their lines, those about the whole source last; a last word
    // that the list is full stays last.
    std::vector<TAssemblerMessage> InLineOrder() const {
        std::vector<TAssemblerMessage> messages = mMessages;
        const auto end = Full() ? messages.end() - 1 : messages.end();
        std::stable_sort(messages.begin(), end, [](const auto& ParaLeft, const auto& ParaRight) {
            return SortKey(ParaLeft) < SortKey(ParaRight);
        });
        return messages;
    }

private:
    std::vector<TAssemblerMessage> mMessages;
    std::set<std::pair<int, std::string>> mSeen;
    std::size_t mErrors = 0;
    std::size_t mWarnings = 0;

    static unsigned SortKey(const TAssemblerMessage& ParaMessage) {
        return ParaMessage.mLine > 0 ? static_cast<unsigned>(ParaMessage.mLine)
                                     : static_cast<unsigned>(-1);
    }

    void Add(TAssemblerMessage ParaMessage) {
        if (Full() || !mSeen.emplace(ParaMessage.mLine, ParaMessage.mText).second)
            return;
        if (ParaMessage.mSeverity == ams_warning) {
            if (mWarnings < MaxWarnings) {
                ++mWarnings;
                mMessages.push_back(std::move(ParaMessage));
            }
            return;
        }
        const int line = ParaMessage.mLine;
        mMessages.push_back(std::move(ParaMessage));
        if (++mErrors == MaxErrors)
            mMessages.push_back({line, ams_error, "too many errors; stopping"});
    }
};
