#include "authoring/unit_execute_command_line_version_001.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a running helper is looked at for a cancel request at the latest.
constexpr milliseconds CancelCheckInterval{10};
// How long standard error is still read after the helper has ended, for output that
// is in flight; a helper's child that escaped its group cannot hold the caller longer.
constexpr milliseconds TrailingOutputWait{200};

// A file descriptor closed when it goes out of scope.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int ParaDescriptor) : mDescriptor(ParaDescriptor) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() { Close(); }

    int Get() const { return mDescriptor; }
    void Close() {
        if (mDescriptor >= 0)
            ::close(mDescriptor);
        mDescriptor = -1;
    }

private:
    int mDescriptor = -1;
};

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
    // the caller has set for itself, and leads a process group of its own so that a
    // kill reaches everything it started.
    bool Prepare(int ParaFolder, int ParaErrorOutput) {
        if (!mActionsReady || !mAttributesReady)
            return false;
        if (posix_spawn_file_actions_addopen(&mActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0)
            return false;
        if (ParaErrorOutput >= 0 &&
            posix_spawn_file_actions_adddup2(&mActions, ParaErrorOutput, STDERR_FILENO) != 0)
            return false;
        if (ParaFolder >= 0 && posix_spawn_file_actions_addfchdir_np(&mActions, ParaFolder) != 0)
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
               posix_spawnattr_setpgroup(&mAttributes, 0) == 0 &&
               posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGMASK |
                                                          POSIX_SPAWN_SETSIGDEF |
                                                          POSIX_SPAWN_SETPGROUP) == 0;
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

// Collects a helper's standard error from the read end of a pipe.
class TErrorOutputReader {
public:
    TErrorOutputReader(int ParaPipe, std::string* ParaTarget, std::size_t ParaLimit)
        : mPipe(ParaPipe), mTarget(ParaTarget), mLimit(ParaLimit) {}

    bool Open() const { return mPipe.Get() >= 0; }
    int Descriptor() const { return mPipe.Get(); }
    bool Cut() const { return mCut; }

    // Takes whatever the pipe holds now; closes it at its end.
    void Drain() {
        char buffer[4096];
        while (Open()) {
            const ssize_t count = ::read(mPipe.Get(), buffer, sizeof buffer);
            if (count > 0) {
                Keep(buffer, static_cast<std::size_t>(count));
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                mPipe.Close(); // end of file, or a pipe that cannot be read any more
            }
        }
    }

    // Reads until the pipe ends or ParaWait has passed.
    void DrainUntilEnd(milliseconds ParaWait) {
        const TClock::time_point deadline = TClock::now() + ParaWait;
        while (Open()) {
            Drain();
            const auto left =
                std::chrono::duration_cast<milliseconds>(deadline - TClock::now()).count();
            if (!Open() || left <= 0)
                return;
            pollfd ready{mPipe.Get(), POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(left));
        }
    }

private:
    void Keep(const char* ParaBytes, std::size_t ParaCount) {
        const std::size_t room = mLimit - std::min(mLimit, mTarget->size());
        mTarget->append(ParaBytes, std::min(room, ParaCount));
        mCut = mCut || ParaCount > room;
    }

    TDescriptor mPipe;
    std::string* mTarget;
    std::size_t mLimit;
    bool mCut = false;
};

// True once the process has ended. It is not reaped, so its number (and with it its
// process group) cannot be given to another process meanwhile.
bool HasEnded(pid_t ParaProcess) {
    siginfo_t info{};
    int result = 0;
    do {
        result =
            ::waitid(P_PID, static_cast<id_t>(ParaProcess), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result != 0 && errno == EINTR);
    return result != 0 || info.si_pid == ParaProcess;
}

void Reap(pid_t ParaProcess, TCommandLineResult& ParaResult) {
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(ParaProcess, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped != ParaProcess) {
        ParaResult.mEnd = cle_lost;
        ParaResult.mError = errno;
        return;
    }
    if (WIFEXITED(status)) {
        ParaResult.mExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ParaResult.mSignal = WTERMSIG(status);
        if (ParaResult.mEnd == cle_exited)
            ParaResult.mEnd = cle_signalled;
    }
}

// A descriptor that becomes readable when the process ends, or -1 on kernels
// without one; the wait then looks at the process in short steps instead.
int ProcessEndDescriptor(pid_t ParaProcess) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, ParaProcess, 0));
#else
    (void)ParaProcess;
    return -1;
#endif
}

// Waits for the helper while reading its standard error. Returns how the wait ended:
// cle_exited when the helper ended by itself (it is not reaped yet).
TCommandLineEnd WaitWhileReading(pid_t ParaProcess, const TCommandLineOptions& ParaOptions,
                                 TErrorOutputReader& ParaReader) {
    const TDescriptor ended(ProcessEndDescriptor(ParaProcess));
    const TClock::time_point start = TClock::now();
    milliseconds step{1};
    while (!HasEnded(ParaProcess)) {
        if (ParaOptions.mCancel != nullptr && ParaOptions.mCancel->load())
            return cle_cancelled;
        milliseconds wait = CancelCheckInterval;
        if (ParaOptions.mTimeLimit.count() > 0) {
            const auto left = ParaOptions.mTimeLimit -
                              std::chrono::duration_cast<milliseconds>(TClock::now() - start);
            if (left.count() <= 0)
                return cle_timed_out;
            wait = std::min(wait, left);
        }
        if (ended.Get() < 0) {
            wait = std::min(wait, step);
            step = std::min(step * 2, CancelCheckInterval);
        }
        pollfd ready[2];
        nfds_t count = 0;
        if (ParaReader.Open())
            ready[count++] = {ParaReader.Descriptor(), POLLIN, 0};
        if (ended.Get() >= 0)
            ready[count++] = {ended.Get(), POLLIN, 0};
        ::poll(ready, count, static_cast<int>(wait.count()));
        ParaReader.Drain();
    }
    return cle_exited;
}

} // namespace

TCommandLineResult RunCommandLine(const std::vector<std::string>& ParaArguments,
                                  const TCommandLineOptions& ParaOptions) {
    TCommandLineResult result;
    if (ParaArguments.empty() || ParaArguments.front().empty()) {
        result.mError = ENOENT;
        return result;
    }
    // posix_spawn wants writable strings; keep private copies alive until it returns.
    std::vector<std::string> arguments = ParaArguments;
    std::vector<char*> argumentPointers;
    argumentPointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (ParaOptions.mErrorOutput != nullptr && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        result.mError = errno;
        return result;
    }
    TDescriptor writeEnd(pipeEnds[1]);
    TErrorOutputReader reader(pipeEnds[0], ParaOptions.mErrorOutput, ParaOptions.mErrorOutputLimit);
    if (reader.Open())
        ::fcntl(reader.Descriptor(), F_SETFL, O_NONBLOCK);

    TSpawnSettings settings;
    if (!settings.Prepare(ParaOptions.mFolder, writeEnd.Get())) {
        result.mError = errno != 0 ? errno : EINVAL;
        return result;
    }
    pid_t process = 0;
    if (const int error = posix_spawn(&process, argumentPointers[0], settings.Actions(),
                                      settings.Attributes(), argumentPointers.data(), environ);
        error != 0) {
        result.mError = error;
        return result;
    }
    writeEnd.Close(); // the pipe ends when the helper and its children close theirs

    result.mEnd = WaitWhileReading(process, ParaOptions, reader);
    // Whatever the helper started goes with it, also after a normal end: nothing may
    // write into the caller's files once the caller has gone on.
    ::kill(-process, SIGKILL);
    Reap(process, result);
    reader.DrainUntilEnd(TrailingOutputWait);
    result.mErrorOutputCut = reader.Cut();
    return result;
}

bool ExecuteCommandLine(const std::vector<std::string>& ParaArguments, int* ParaExitCode) {
    const TCommandLineResult result = RunCommandLine(ParaArguments, TCommandLineOptions{});
    if (result.mEnd == cle_not_started || result.mEnd == cle_lost)
        return false;
    if (ParaExitCode != nullptr)
        *ParaExitCode = result.mEnd == cle_signalled ? 128 + result.mSignal : result.mExitCode;
    return true;
}
