#pragma once

// Starting a helper program and waiting for it. The program receives its arguments
// exactly as given: no shell ever sees them, so no text in them (a file name with
// blanks, quotes or `$`) can change what runs.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// How a helper is run beyond its arguments.
struct TCommandLineOptions {
    // The helper is killed once it has run this long; zero means no limit.
    std::chrono::milliseconds mTimeLimit{0};
    // Another thread sets this to end the run early: the helper is killed.
    const std::atomic<bool>* mCancel = nullptr;
    // An open folder the helper starts in; -1 keeps the caller's current folder.
    int mFolder = -1;
    // When set, the helper's standard error is collected here instead of going to the
    // caller's; at most mErrorOutputLimit bytes are kept.
    std::string* mErrorOutput = nullptr;
    std::size_t mErrorOutputLimit = 1024 * 1024;
};

enum TCommandLineEnd {
    cle_exited,      // ended by itself: mExitCode holds its exit code
    cle_signalled,   // ended by a signal it did not ask for: mSignal
    cle_not_started, // could not be started: mError holds the system's error number
    cle_timed_out,   // killed when the time limit ran out
    cle_cancelled,   // killed because the cancel flag was set
    cle_lost,        // its end could not be learnt (reaped elsewhere): mError
};

struct TCommandLineResult {
    TCommandLineEnd mEnd = cle_not_started;
    int mExitCode = 0;
    int mSignal = 0;
    int mError = 0;
    bool mErrorOutputCut = false; // more standard error came than the limit keeps
};

// Runs ParaArguments[0] (a path; it is not looked up on the search path) with the
// arguments that follow, in the caller's environment, with standard input read from
// /dev/null and no open files inherited beyond standard output and error. The helper
// leads a process group of its own, and a kill (time limit, cancel) ends the whole
// group, so nothing it started keeps running or writing. Returns once the helper has
// ended and been reaped.
TCommandLineResult RunCommandLine(const std::vector<std::string>& ParaArguments,
                                  const TCommandLineOptions& ParaOptions);

// RunCommandLine without limits, in the caller's folder, keeping the caller's standard
// error. True when the process was started and has ended; false at once when it could
// not be started (missing or not executable). ParaExitCode, when given, receives the
// exit code, or 128 + the signal number when a signal ended the process.
bool ExecuteCommandLine(const std::vector<std::string>& ParaArguments, int* ParaExitCode = nullptr);
