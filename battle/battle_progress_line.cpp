/*
 * Writes progress to the error stream behind a mutex. Each draw returns to the start of the line
 * with a carriage return, then erases the rest of an older, longer text with the ANSI
 * erase-to-end-of-line sequence. Draws are limited to one per 200 ms unless forced.
 */
#include "battle/battle_progress_line.h"

#include "battle/battle_text.h"

#include <algorithm>

TProgressLine::TProgressLine(std::ostream& ParaErr)
    : mErr(ParaErr), mStarted(std::chrono::steady_clock::now()) {}

void TProgressLine::Draw(const std::string& ParaText, bool ParaForce) {
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto now = std::chrono::steady_clock::now();
    if (!ParaForce && now - mLastDrawn < std::chrono::milliseconds(200))
        return;
    mLastDrawn = now;
    mErr << '\r' << ParaText << "\033[K" << std::flush;
}

std::string TProgressLine::Timing(double ParaDone, double ParaTotal) const {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - mStarted).count();
    std::string text = "elapsed " + FormatNumber(elapsed, 0) + " s, remaining ";
    // Until some work has ended there is nothing to estimate from.
    if (ParaDone <= 0.0)
        return text + "unknown";
    const double left = std::max(ParaTotal - ParaDone, 0.0);
    // The estimate assumes every unit takes as long as the done ones. Example: 30 s for 3 of 12
    // units gives about 30 / 3 × 9 = 90 s.
    return text + "about " + FormatNumber(elapsed / ParaDone * left, 0) + " s";
}

void TProgressLine::Finish() {
    const std::lock_guard<std::mutex> lock(mMutex);
    mErr << "\r\033[K" << std::flush;
}
