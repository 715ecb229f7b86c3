#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"

#include "authoring/private_compile_folder.h"
#include "authoring/unit_execute_command_line_version_001.h"
#include "core/unit_TByteStream_version_001.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef QUORVANE_INSTALLED_PROGRAMS_DIR
#define QUORVANE_INSTALLED_PROGRAMS_DIR "/usr/local/bin"
#endif

namespace {

constexpr const char* Shell = "/bin/sh";
// The largest listing or binary file read back; tollwick95 reads at most 16 MiB of
// source, and its results are far smaller than that.
constexpr std::size_t ResultFileLimit = 64 * 1024 * 1024;
// Below this many free bytes the working folder's disk counts as full when the
// assembler could not write its results.
constexpr std::uint64_t NearlyFullBytes = 64 * 1024;

bool IsAbsolute(const char* ParaPath) {
    return ParaPath != nullptr && ParaPath[0] == '/';
}

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && IsAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

// The folder as an absolute path without a trailing separator; empty when unknown.
std::filesystem::path AbsoluteFolder(const std::filesystem::path& ParaFolder) {
    if (ParaFolder.empty())
        return {};
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(ParaFolder, error).lexically_normal();
    if (error)
        return {};
    if (!folder.has_filename())
        folder = folder.parent_path();
    return folder;
}

bool IsExecutableFile(const std::filesystem::path& ParaFile) {
    struct stat info {};
    return ::stat(ParaFile.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(ParaFile.c_str(), X_OK) == 0;
}

std::string SignalName(int ParaSignal) {
    const char* name = ::strsignal(ParaSignal);
    return "signal " + std::to_string(ParaSignal) +
           (name != nullptr ? std::string(" (") + name + ")" : "");
}

std::string TimeText(std::chrono::milliseconds ParaTime) {
    const auto count = ParaTime.count();
    if (count % 1000 == 0)
        return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

bool DiskFull(const TPrivateCompileFolder& ParaFolder) {
    const std::optional<std::uint64_t> free = ParaFolder.FreeBytes();
    return free && *free < NearlyFullBytes;
}

// Messages as the failure text quotes them: without the line break at their end.
std::string Trimmed(std::string ParaText) {
    while (!ParaText.empty() && (ParaText.back() == '\n' || ParaText.back() == '\r'))
        ParaText.pop_back();
    return ParaText;
}

} // namespace

// What one compile produced, taken over only when the whole compile worked.
struct TRedcodeCompiler::TCompileResults {
    std::string mOutputText;
    std::string mErrorText;
    std::optional<TRedcodeWarrior> mWarrior;
};

TRedcodeCompiler::TRedcodeCompiler()
    : TRedcodeCompiler(DefaultWorkingFolder(), DefaultAssemblerPath()) {}

TRedcodeCompiler::TRedcodeCompiler(const std::filesystem::path& ParaWorkingFolder,
                                   const std::string& ParaAssemblerPath)
    : mWorkingFolder(AbsoluteFolder(ParaWorkingFolder)), mAssemblerPath(ParaAssemblerPath) {}

std::string TRedcodeCompiler::CommandLine() const {
    const TAssemblerSettings& settings = mAssemblerSettings;
    std::string options =
        " -s " + std::to_string(settings.mCoreSize) + " -p " +
        std::to_string(settings.mMaxProcesses) + " -c " + std::to_string(settings.mMaxCycles) +
        " -l " + std::to_string(settings.mMaxLength) + " -d " +
        std::to_string(settings.mMinDistance) + " -r " + std::to_string(settings.mRounds) + " -w " +
        std::to_string(settings.mWarriors);
    // Without -S the assembler takes a sixteenth of the core, as the settings do.
    if (settings.mPSpaceSize > 0)
        options += " -S " + std::to_string(settings.mPSpaceSize);
    if (settings.mIcws88)
        options += " -8";
    // exec: the assembler takes the shell's place, so its exit code and the signal
    // that may end it come straight back.
    return "exec " + QuoteForShell(mAssemblerPath) + " " + QuoteForShell(mInputFilename) + " -W " +
           QuoteForShell(OutputTextFilename) + " -A " + QuoteForShell(OutputBinaryFilename) +
           options + "\n";
}

bool TRedcodeCompiler::Compile(const std::atomic<bool>* ParaCancel) {
    mFailureText.clear();
    mProducedWarrior = false;
    mCancelled = false;
    if (!CheckBeforeCompiling())
        return false;
    TCompileResults results;
    if (!CompileInFolder(ParaCancel, results))
        return false;
    mOutputText = std::move(results.mOutputText);
    mErrorText = std::move(results.mErrorText);
    if (results.mWarrior) {
        mWarrior = std::move(*results.mWarrior);
        mProducedWarrior = true;
    }
    return true;
}

bool TRedcodeCompiler::Fail(const std::string& ParaWhy) {
    mFailureText = ParaWhy;
    return false;
}

bool TRedcodeCompiler::CheckBeforeCompiling() {
    if (mWorkingFolder.empty())
        return Fail("no working folder: neither XDG_CACHE_HOME nor a home folder is known");
    if (mAssemblerPath.empty())
        return Fail(std::string(AssemblerName) + " was found neither beside the program nor in " +
                    InstalledProgramFolder().string());
    if (!IsAbsolute(mAssemblerPath.c_str()))
        return Fail("the assembler \"" + mAssemblerPath +
                    "\" is not an absolute path; the search path is not used");
    if (!IsExecutableFile(mAssemblerPath))
        return Fail("the assembler \"" + mAssemblerPath + "\" is not an executable file");
    if (const auto fault = CheckAssemblerSettings(mAssemblerSettings))
        return Fail("the battle settings cannot assemble a warrior: " + std::string(*fault));
    return true;
}

bool TRedcodeCompiler::CompileInFolder(const std::atomic<bool>* ParaCancel,
                                       TCompileResults& ParaResults) {
    TPrivateCompileFolder folder;
    std::string why;
    if (!folder.Create(mWorkingFolder, why) ||
        !folder.WriteNewFile(mInputFilename, mInputText, why) ||
        !folder.WriteNewFile(BatchFilename, CommandLine(), why))
        return Fail(why);

    // The script is read by /bin/sh as an argument, so it needs no execute permission;
    // it runs in the compile's folder, where its relative names lead.
    TCommandLineOptions options;
    options.mTimeLimit = mTimeLimit;
    options.mCancel = ParaCancel;
    options.mFolder = folder.Descriptor();
    options.mErrorOutput = &ParaResults.mErrorText;
    const TCommandLineResult run = RunCommandLine({Shell, BatchFilename}, options);
    switch (run.mEnd) {
    case cle_not_started:
        return Fail(std::string("cannot run ") + Shell + ": " + std::strerror(run.mError));
    case cle_lost:
        return Fail(std::string("lost track of ") + AssemblerName + ": " +
                    std::strerror(run.mError));
    case cle_cancelled:
        mCancelled = true;
        return Fail("the compile was cancelled");
    case cle_timed_out:
        return Fail(std::string(AssemblerName) + " did not finish within " + TimeText(mTimeLimit) +
                    " and was stopped");
    case cle_signalled:
        return Fail(std::string(AssemblerName) + " was ended by " + SignalName(run.mSignal));
    case cle_exited:
        break;
    }
    if (run.mErrorOutputCut)
        ParaResults.mErrorText += "\n(further messages left out)\n";

    std::optional<std::string> listing;
    std::optional<std::string> binary;
    if (!folder.ReadFile(OutputTextFilename, ResultFileLimit, listing, why) ||
        !folder.ReadFile(OutputBinaryFilename, ResultFileLimit, binary, why))
        return Fail(why);

    if (run.mExitCode != 0) {
        // The assembler writes its results only for a warrior it assembled, and fails
        // only when it did not assemble one or could not write them.
        if (listing || binary) {
            const std::string reason =
                DiskFull(folder) ? std::strerror(ENOSPC) : Trimmed(ParaResults.mErrorText);
            return Fail(std::string(AssemblerName) + " could not write its results in \"" +
                        folder.Path().string() + "\": " + reason);
        }
        if (ParaResults.mErrorText.empty())
            return Fail(std::string(AssemblerName) + " ended with exit code " +
                        std::to_string(run.mExitCode) + " without a message");
        return true; // the source did not assemble; the messages say why
    }

    ParaResults.mOutputText = listing.value_or(std::string());
    if (binary) {
        TMemoryStream stream(std::vector<std::uint8_t>(binary->begin(), binary->end()));
        // What the file leaves out (an empty name) is kept from the warrior before.
        TRedcodeWarrior loaded = mWarrior;
        if (!loaded.LoadFromStream(stream)) {
            // An assembler that did not notice its write failing leaves a file cut short.
            const std::string file = "\"" + (folder.Path() / OutputBinaryFilename).string() + "\"";
            return Fail(DiskFull(folder) ? "the binary warrior file " + file +
                                               " is cut short: " + std::strerror(ENOSPC)
                                         : "the binary warrior file " + file + " is damaged");
        }
        ParaResults.mWarrior = std::move(loaded);
    }
    return true;
}

std::filesystem::path TRedcodeCompiler::DefaultWorkingFolder() {
    std::filesystem::path cache;
    if (const char* xdgCache = std::getenv("XDG_CACHE_HOME"); IsAbsolute(xdgCache))
        cache = xdgCache;
    else if (const std::filesystem::path home = HomeFolder(); !home.empty())
        cache = home / ".cache";
    else
        return {};
    return cache / "quorvane" / "assembler";
}

std::string TRedcodeCompiler::DefaultAssemblerPath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return FindAssembler(error ? std::filesystem::path() : program.parent_path());
}

std::filesystem::path TRedcodeCompiler::InstalledProgramFolder() {
    return QUORVANE_INSTALLED_PROGRAMS_DIR;
}

std::string TRedcodeCompiler::FindAssembler(const std::filesystem::path& ParaProgramFolder) {
    for (const std::filesystem::path& folder : {ParaProgramFolder, InstalledProgramFolder()}) {
        if (folder.is_absolute() && IsExecutableFile(folder / AssemblerName))
            return (folder / AssemblerName).string();
    }
    return {};
}

std::string TRedcodeCompiler::QuoteForShell(const std::string& ParaText) {
    // Inside single quotes nothing is special but the closing quote itself, so a quote
    // in the text closes the word, adds an escaped quote and opens a new word.
    std::string quoted = "'";
    for (const char character : ParaText) {
        if (character == '\'')
            quoted += "'\\''";
        else
            quoted += character;
    }
    quoted += '\'';
    return quoted;
}
