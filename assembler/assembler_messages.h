#pragma once

// Every pass of the assembler reports into one list of messages, each tied to the
// source line it is about, so that a front end can print "FILE:LINE: error: TEXT"
// and an editor can jump to the line.

#include <string>
#include <vector>

enum TAssemblerMessageSeverity { ams_warning, ams_error };

struct TAssemblerMessage {
    int mLine = 0; // 1-based source line; 0 when the message concerns the whole source
    TAssemblerMessageSeverity mSeverity = ams_error;
    std::string mText;

    bool operator==(const TAssemblerMessage&) const = default;
};

class TAssemblerMessageList {
public:
    void Error(int ParaLine, std::string ParaText) {
        mMessages.push_back({ParaLine, ams_error, std::move(ParaText)});
    }
    void Warning(int ParaLine, std::string ParaText) {
        mMessages.push_back({ParaLine, ams_warning, std::move(ParaText)});
    }

    bool HasErrors() const {
        for (const TAssemblerMessage& message : mMessages)
            if (message.mSeverity == ams_error)
                return true;
        return false;
    }
    const std::vector<TAssemblerMessage>& Messages() const { return mMessages; }

private:
    std::vector<TAssemblerMessage> mMessages;
};
