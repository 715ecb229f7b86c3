// tollwick95: assembles one Redcode source file.
//
//   tollwick95 SOURCE [-W LISTING] [-A BINARY] [-s CORESIZE] [-p PROCESSES] [-c CYCLES]
//              [-l MAXLENGTH] [-d MINDISTANCE] [-S PSPACESIZE] [-r ROUNDS] [-w WARRIORS] [-8]
//
// Messages go to standard error as "FILE:LINE: error: TEXT". The listing (-W) and the
// binary warrior file (-A) are written only when a warrior was produced, and only then
// is the exit code 0.

#include "assembler/redcode_assembler.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/blocking_file.h"
#include "core/quorvane_version.h"
#include "simulation/settings_limits.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Larger sources are refused rather than read into memory.
constexpr std::streamsize MaxSourceBytes = 16 * 1024 * 1024;

struct TOptions {
    std::string mSource;
    std::string mListing;
    std::string mBinary;
    TAssemblerSettings mSettings;
};

std::optional<std::string> ReadWholeFile(const std::string& ParaFileName, std::string& ParaError) {
    if (NamesABlockingFile(ParaFileName)) {
        ParaError = "a FIFO or socket, not a file; it is not opened";
        return std::nullopt;
    }
    std::ifstream file(ParaFileName, std::ios::binary);
    if (!file) {
        ParaError = std::string("cannot open the file: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (static_cast<std::streamsize>(text.size()) > MaxSourceBytes) {
            ParaError = "file larger than " + std::to_string(MaxSourceBytes) + " bytes";
            return std::nullopt;
        }
    }
    if (file.bad()) {
        ParaError = "cannot read the file";
        return std::nullopt;
    }
    return text;
}

bool WriteWholeFile(const std::string& ParaFileName, const std::string& ParaText) {
    std::ofstream file(ParaFileName, std::ios::binary | std::ios::trunc);
    file.write(ParaText.data(), static_cast<std::streamsize>(ParaText.size()));
    file.close();
    return static_cast<bool>(file);
}

void PrintMessage(const std::string& ParaFile, const TAssemblerMessage& ParaMessage) {
    std::string text = ParaFile + ":";
    if (ParaMessage.mLine > 0)
        text += std::to_string(ParaMessage.mLine) + ":";
    text += ParaMessage.mSeverity == ams_error ? " error: " : " warning: ";
    text += ParaMessage.mText;
    std::cerr << text << '\n';
}

void PrintError(const std::string& ParaFile, const std::string& ParaText) {
    PrintMessage(ParaFile, TAssemblerMessage{0, ams_error, ParaText});
}

int Run(const TOptions& ParaOptions) {
    std::string error;
    const std::optional<std::string> source = ReadWholeFile(ParaOptions.mSource, error);
    if (!source) {
        PrintError(ParaOptions.mSource, error);
        return 1;
    }
    const TRedcodeAssembly assembly = AssembleRedcode(*source, ParaOptions.mSettings);
    for (const TAssemblerMessage& message : assembly.mMessages)
        PrintMessage(ParaOptions.mSource, message);
    if (!assembly.mSuccess)
        return 1;
    bool written = true;
    if (!ParaOptions.mListing.empty() &&
        !WriteWholeFile(ParaOptions.mListing, WriteRedcodeListing(assembly))) {
        PrintError(ParaOptions.mListing, "cannot write the listing");
        written = false;
    }
    if (!ParaOptions.mBinary.empty()) {
        TRedcodeWarrior warrior;
        FillRedcodeWarrior(assembly, warrior);
        if (!warrior.SaveToFile(ParaOptions.mBinary)) {
            PrintError(ParaOptions.mBinary, "cannot write the binary warrior file");
            written = false;
        }
    }
    return written ? 0 : 1;
}

constexpr int Largest = std::numeric_limits<int>::max();

// Accepts a whole number from ParaLowest to ParaHighest for ParaWhat. The refusal
// names the range as one types it; CLI11 puts the option's name before it.
CLI::Validator WholeNumber(const std::string& ParaWhat, int ParaLowest, int ParaHighest) {
    const std::string range = std::to_string(ParaLowest) + " to " + std::to_string(ParaHighest);
    return CLI::Validator(
        [=](std::string& ParaText) -> std::string {
            long long value = 0;
            const char* end = ParaText.data() + ParaText.size();
            const auto [stop, fault] = std::from_chars(ParaText.data(), end, value);
            if (fault == std::errc() && stop == end && value >= ParaLowest && value <= ParaHighest)
                return "";
            return ParaWhat + " must be a whole number from " + range + ", not '" + ParaText + "'";
        },
        range);
}

void AddSetting(CLI::App& ParaApp, const std::string& ParaOption, int& ParaValue,
                const std::string& ParaWhat, int ParaLowest, int ParaHighest) {
    ParaApp.add_option(ParaOption, ParaValue, ParaWhat)
        ->capture_default_str()
        ->check(WholeNumber("the " + ParaWhat, ParaLowest, ParaHighest));
}

// A battle setting, in the range of the engine's limits table.
void AddSetting(CLI::App& ParaApp, const std::string& ParaOption, int& ParaValue,
                TSettingsField ParaField, const std::string& ParaWhat = {}) {
    const TSettingsLimit& limit = SettingsLimit(ParaField);
    AddSetting(ParaApp, ParaOption, ParaValue, ParaWhat.empty() ? limit.mName : ParaWhat,
               limit.mMinimum, limit.mMaximum);
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    TAssemblerSettings& settings = options.mSettings;
    CLI::App app{"tollwick95: Redcode assembler"};
    app.add_option("source", options.mSource, "Redcode source file")->required();
    app.add_option("-W", options.mListing, "write the listing (a load file) to this file");
    app.add_option("-A", options.mBinary, "write the binary warrior file to this file");
    // The battle settings take the ranges the engine runs, as quorvane-battle and the
    // windows do: a source checked here against settings no battle can have is no help.
    AddSetting(app, "-s", settings.mCoreSize, sf_core_size);
    AddSetting(app, "-p", settings.mMaxProcesses, sf_processes);
    AddSetting(app, "-c", settings.mMaxCycles, sf_cycles);
    AddSetting(app, "-l", settings.mMaxLength, sf_max_length);
    AddSetting(app, "-d", settings.mMinDistance, sf_min_distance,
               "minimum distance between warriors");
    const TSettingsLimit& pspace = SettingsLimit(sf_pspace_size);
    app.add_option("-S", settings.mPSpaceSize, "P-space size (default: core size / 16)")
        ->check(WholeNumber("the P-space size", pspace.mMinimum, pspace.mMaximum));
    AddSetting(app, "-r", settings.mRounds, sf_rounds);
    AddSetting(app, "-w", settings.mWarriors, "warriors in a battle", 1, Largest);
    app.add_flag("-8", settings.mIcws88,
                 "accept only ICWS '88 Redcode: its opcodes and modes, no modifiers");
    app.set_version_flag("--version", std::string("tollwick95 ") + QuorvaneVersion());
    CLI11_PARSE(app, argc, argv);
    if (settings.mMaxLength > settings.mCoreSize)
        return app.exit(CLI::ValidationError(
            "-l", "the maximum warrior length must not exceed the core size (" +
                      std::to_string(settings.mCoreSize) + "), not '" +
                      std::to_string(settings.mMaxLength) + "'"));
    return Run(options);
}
