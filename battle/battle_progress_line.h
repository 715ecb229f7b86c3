#pragma once

// A line of progress on a terminal, drawn over itself at most a few times a second,
// from whichever thread has news.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

class TProgressLine {
public:
    explicit TProgressLine(std::ostream& ParaErr);

    // Draws ParaText, unless the line was drawn less than a fifth of a second ago
    // and ParaForce is false.
    void Draw(const std::string& ParaText, bool ParaForce = false);
    // "elapsed E s, remaining about R s" when ParaDone of ParaTotal units of work are
    // done and the rest take as long each.
    std::string Timing(double ParaDone, double ParaTotal) const;
    // Clears the line so that what follows starts on a clean one.
    void Finish();

private:
    std::ostream& mErr;
    std::chrono::steady_clock::time_point mStarted;
    std::chrono::steady_clock::time_point mLastDrawn{};
    std::mutex mMutex;
};
