#pragma once

// Runs a program of the project as a real process, for the tests of the console
// programs: its standard output and error go to files in a folder of the test's and
// are read back whole.

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace program_run {

struct TProgramRun {
    bool mStarted = false;
    int mExitCode = -1; // -1 when the program did not start or did not exit normally
    std::string mOut;
    std::string mErr;
};

inline std::string ReadWholeFile(const std::filesystem::path& ParaPath) {
    std::ifstream file(ParaPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A new, empty folder under the temporary folder for one test, named after the test
// and this process so that tests running side by side never share one.
inline std::filesystem::path MakeScratchFolder(const std::string& ParaPrefix,
                                               const std::string& ParaTestName) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (ParaPrefix + std::to_string(getpid()) + "_" + ParaTestName);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The full path of a program found on PATH, or empty.
inline std::string FindOnPath(const std::string& ParaName) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / ParaName;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

// Runs ParaProgram with ParaArguments and waits for its end. ParaEnvironment is the
// child's environment, "NAME=value" entries (null: this process's own).
// ParaStandardOutput, when given, is the file standard output goes to instead of one
// that is read back (/dev/full, for a run whose output cannot be written).
inline TProgramRun RunProgram(const std::string& ParaProgram,
                              const std::vector<std::string>& ParaArguments,
                              const std::filesystem::path& ParaFolder,
                              const std::vector<std::string>* ParaEnvironment = nullptr,
                              const std::string& ParaStandardOutput = {}) {
    const std::string out =
        ParaStandardOutput.empty() ? (ParaFolder / "stdout.txt").string() : ParaStandardOutput;
    const std::string err = (ParaFolder / "stderr.txt").string();

    std::vector<std::string> words{ParaProgram};
    words.insert(words.end(), ParaArguments.begin(), ParaArguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> entries;
    std::vector<char*> envp;
    if (ParaEnvironment != nullptr) {
        entries = *ParaEnvironment;
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    TProgramRun run;
    run.mStarted = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                               ParaEnvironment != nullptr ? envp.data() : environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (run.mStarted) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (ParaStandardOutput.empty())
        run.mOut = ReadWholeFile(out);
    run.mErr = ReadWholeFile(err);
    return run;
}

} // namespace program_run
