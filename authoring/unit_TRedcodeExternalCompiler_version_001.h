#pragma once

// The assembler driver. It hands the editor's source to the console assembler
// tollwick95 through files: it writes the source and a small /bin/sh script that runs
// the assembler for the battle settings in force, runs the script and waits for it,
// then reads back the listing and the binary warrior file; the assembler's messages
// (its standard error) come back through a pipe, so that a full disk cannot swallow
// them.
//
// Every compile works in a fresh folder of its own inside the user's private working
// folder (under the XDG cache folder; the program's own folder is not writable once
// installed) and removes it at the end: nothing found in the working folder, planted
// there or left from an earlier compile, is ever read, written through or run. Every
// path in the script is single-quoted, so no name can change what the script runs.
//
// A compile may run on any thread, one compile per object at a time; it ends after a
// time limit, or early when its cancel flag is set, and either kills the assembler.
//
// Texts are 8-bit: each char of InputText, OutputText and ErrorText is one byte of
// the files, passed on unchanged (the windows treat them as Latin-1).

#include "assembler/assembler_settings.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

class TRedcodeCompiler {
public:
    // Works in DefaultWorkingFolder() and runs DefaultAssemblerPath().
    TRedcodeCompiler();
    // Works in ParaWorkingFolder (made absolute) and runs the assembler at
    // ParaAssemblerPath, which must be an absolute path: the search path is never used.
    TRedcodeCompiler(const std::filesystem::path& ParaWorkingFolder,
                     const std::string& ParaAssemblerPath);

    const std::string& InputText() const { return mInputText; }
    void SetInputText(const std::string& ParaText) { mInputText = ParaText; }
    const std::string& OutputText() const { return mOutputText; }
    void SetOutputText(const std::string& ParaText) { mOutputText = ParaText; }
    const std::string& ErrorText() const { return mErrorText; }
    // The last warrior the assembler produced; a compilation that produces none, or
    // whose binary file is damaged, leaves it as it was.
    const TRedcodeWarrior& Warrior() const { return mWarrior; }
    // True when the last Compile read a new warrior from the assembler; false when the
    // source did not assemble (Warrior is then the one from before) or Compile failed.
    bool ProducedWarrior() const { return mProducedWarrior; }

    // The battle the warrior is assembled for: ;assert and the predefined constants
    // (CORESIZE, MAXLENGTH, WARRIORS, ...) see these, and numbers fold into the core.
    const TAssemblerSettings& AssemblerSettings() const { return mAssemblerSettings; }
    void SetAssemblerSettings(const TAssemblerSettings& ParaSettings) {
        mAssemblerSettings = ParaSettings;
    }
    // How long the assembler may run before it is killed and the compile fails.
    std::chrono::milliseconds TimeLimit() const { return mTimeLimit; }
    void SetTimeLimit(std::chrono::milliseconds ParaLimit) { mTimeLimit = ParaLimit; }
    const std::string& AssemblerPath() const { return mAssemblerPath; }
    void SetAssemblerPath(const std::string& ParaPath) { mAssemblerPath = ParaPath; }

    // Assembles InputText. True when every step worked; then OutputText, ErrorText
    // and Warrior hold the results. A source that does not assemble still gives True,
    // with the assembler's messages in ErrorText and no new warrior. False when a file
    // could not be written or read, the assembler could not be run, could not write
    // its results, ran out of time or was cancelled (ParaCancel set by another thread),
    // or the binary file is damaged; FailureText then says which, and OutputText,
    // ErrorText and Warrior keep what they held.
    bool Compile(const std::atomic<bool>* ParaCancel = nullptr);
    // Why the last Compile returned False; empty after one that succeeded.
    const std::string& FailureText() const { return mFailureText; }
    // True when the last Compile ended because it was cancelled.
    bool Cancelled() const { return mCancelled; }

    // The folder in which every compile makes its own folder.
    const std::filesystem::path& WorkingFolder() const { return mWorkingFolder; }
    // The name under which the assembler reads the source (in the compile's folder);
    // its messages name the source so.
    const std::string& InputFilename() const { return mInputFilename; }
    // The script's text for the present assembler and settings.
    std::string CommandLine() const;

    // $XDG_CACHE_HOME/quorvane/assembler, or ~/.cache/quorvane/assembler when that
    // variable is unset or not an absolute path (as the XDG rules say). Empty when
    // not even a home folder is known.
    static std::filesystem::path DefaultWorkingFolder();
    // The assembler found by FindAssembler for the running program's folder; empty
    // when there is none.
    static std::string DefaultAssemblerPath();
    // tollwick95 in ParaProgramFolder when it is there and executable, else in the
    // installation's program folder; empty when in neither. Never the search path, so
    // no folder on it (nor the current folder) can supply another program.
    static std::string FindAssembler(const std::filesystem::path& ParaProgramFolder);
    // The installation's program folder, where FindAssembler looks second.
    static std::filesystem::path InstalledProgramFolder();
    // ParaText as one single-quoted word of /bin/sh: every character stands for itself.
    static std::string QuoteForShell(const std::string& ParaText);

    static constexpr const char* AssemblerName = "tollwick95";
    static constexpr const char* OutputTextFilename = "OutputText.red";
    static constexpr const char* OutputBinaryFilename = "OutputBinary.bin";
    static constexpr const char* BatchFilename = "Compile.sh";
    static constexpr std::chrono::milliseconds DefaultTimeLimit{30000};

private:
    struct TCompileResults;
    bool CompileInFolder(const std::atomic<bool>* ParaCancel, TCompileResults& ParaResults);
    bool CheckBeforeCompiling();
    bool Fail(const std::string& ParaWhy);

    std::filesystem::path mWorkingFolder;
    std::string mAssemblerPath;
    std::string mInputFilename = "InputText.red";
    TAssemblerSettings mAssemblerSettings;
    std::chrono::milliseconds mTimeLimit = DefaultTimeLimit;
    std::string mInputText;
    std::string mOutputText;
    std::string mErrorText;
    std::string mFailureText;
    TRedcodeWarrior mWarrior;
    bool mProducedWarrior = false;
    bool mCancelled = false;
};
