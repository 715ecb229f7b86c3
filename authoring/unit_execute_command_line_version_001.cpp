#include "authoring/unit_execute_command_line_version_001.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// posix_spawn's settings, released however the start ends.
class TSpawnSettings {
public:
    TSpawnSettings() {
        mActionsReady = posix_spawn_file_actions_init(&mActions) == 0;
        mAttributesReady = posix_spawnattr_init(&mAttributes) == 0;
    }
    TSpawnSettings(const TSpawnSettings&) = delete;
    TSpawnSettings& operator=(const TSpawnSettings&) = delete;
    ~TSpawnSettings() {
        if (mActionsReady)
            posix_spawn_file_actions_destroy(&mActions);
        if (mAttributesReady)
            posix_spawnattr_destroy(&mAttributes);
    }

    // The helper must never wait for keyboard input that no one can give, and must
    // not keep the caller's files (sockets, the caller's own open files) alive. It
    // starts with no blocked signals and a broken pipe ending it as usual, whatever
    // the caller has set for itself.
    bool Prepare() {
        if (!mActionsReady || !mAttributesReady)
            return false;
        if (posix_spawn_file_actions_addopen(&mActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0)
            return false;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        if (posix_spawn_file_actions_addclosefrom_np(&mActions, STDERR_FILENO + 1) != 0)
            return false;
#endif
        sigset_t noSignals;
        sigset_t defaultSignals;
        sigemptyset(&noSignals);
        sigemptyset(&defaultSignals);
        sigaddset(&defaultSignals, SIGPIPE);
        return posix_spawnattr_setsigmask(&mAttributes, &noSignals) == 0 &&
               posix_spawnattr_setsigdefault(&mAttributes, &defaultSignals) == 0 &&
               posix_spawnattr_setflags(&mAttributes,
                                        POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    const posix_spawn_file_actions_t* Actions() const {
        return &mActions;
    }
    const posix_spawnattr_t* Attributes() const {
        return &mAttributes;
    }

private:
    posix_spawn_file_actions_t mActions{};
    posix_spawnattr_t mAttributes{};
    bool mActionsReady = false;
    bool mAttributesReady = false;
};

bool WaitForEnd(pid_t ParaProcess, int* ParaExitCode) {
    int status = 0;
    pid_t result = 0;
    do {
        result = waitpid(ParaProcess, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result != ParaProcess)
        return false;
    if (ParaExitCode != nullptr) {
        if (WIFEXITED(status))
            *ParaExitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            *ParaExitCode = 128 + WTERMSIG(status);
    }
    return true;
}

} // namespace

bool ExecuteCommandLine(const std::vector<std::string>& ParaArguments, int* ParaExitCode) {
    if (ParaArguments.empty() || ParaArguments.front().empty())
        return false;
    // posix_spawn wants writable strings; keep private copies alive until it returns.
    std::vector<std::string> arguments = ParaArguments;
    std::vector<char*> argumentPointers;
    argumentPointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);

    TSpawnSettings settings;
    if (!settings.Prepare())
        return false;
    pid_t process = 0;
    if (posix_spawn(&process, argumentPointers[0], settings.Actions(), settings.Attributes(),
                    argumentPointers.data(), environ) != 0)
        return false;
    return WaitForEnd(process, ParaExitCode);
}
