#pragma once

// Starting a helper program and waiting for it. The program receives its arguments
// exactly as given: no shell ever sees them, so no text in them (a file name with
// blanks, quotes or `$`) can change what runs.

#include <string>
#include <vector>

// Runs ParaArguments[0] (a path; it is not looked up on the search path) with the
// arguments that follow, in the caller's folder and environment, with standard input
// read from /dev/null and no open files inherited beyond standard output and error.
// Waits for its end without a time limit. True when the process was started and has
// ended; false at once when it could not be started (missing or not executable).
// ParaExitCode, when given, receives the exit code, or 128 + the signal number when a
// signal ended the process.
bool ExecuteCommandLine(const std::vector<std::string>& ParaArguments, int* ParaExitCode = nullptr);
