#include "battle/battle_loading.h"

#include "assembler/redcode_assembler.h"
#include "core/unit_TByteStream_version_001.h"
#include "core/unit_Tinstruction_version_001.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Far beyond any warrior source or binary file; a larger file is not read into memory.
constexpr std::uintmax_t MaxWarriorFileBytes = 16u * 1024u * 1024u;

bool CodesInsideTables(const TRedcodeInstruction& ParaInstruction) {
    return ParaInstruction.mCode < InstructionCodeTotal &&
           ParaInstruction.mModifier < InstructionModifierTotal &&
           ParaInstruction.mAddressingModeA < InstructionAddressingTotal &&
           ParaInstruction.mAddressingModeB < InstructionAddressingTotal;
}

// The text lengths at the front of the file, which LoadFromStream would accept
// negative; a well-formed file has none.
bool TextLengthsNotNegative(const std::vector<std::uint8_t>& ParaBytes) {
    TMemoryStream stream(ParaBytes);
    for (int text = 0; text < 2; ++text) {
        std::int16_t length = 0;
        if (!ReadLittleEndian(stream, length) || length < 0)
            return false;
        stream.SetPosition(stream.Position() + static_cast<std::uint64_t>(length));
    }
    return true;
}

// A binary warrior shown in the listing form of an assembled one.
std::string ListBinaryWarrior(const TRedcodeWarrior& ParaWarrior) {
    TRedcodeAssembly assembly;
    assembly.mSuccess = true;
    assembly.mInstructions = ParaWarrior.Instructions();
    assembly.mStart = ParaWarrior.InstructionStart();
    assembly.mHeader.mName = ParaWarrior.Name();
    assembly.mHeader.mAuthor = ParaWarrior.Author();
    return WriteRedcodeListing(assembly);
}

bool WithinMaximumLength(const std::string& ParaFile, const TLoadedWarrior& ParaWarrior,
                         const TAssemblerSettings& ParaSettings, std::string& ParaError) {
    if (ParaWarrior.mWarrior.Size() <= ParaSettings.mMaxLength)
        return true;
    ParaError = ParaFile + ": the warrior has " + std::to_string(ParaWarrior.mWarrior.Size()) +
                " instructions, more than the maximum length of " +
                std::to_string(ParaSettings.mMaxLength);
    return false;
}

bool IsWarriorFileName(const fs::path& ParaPath) {
    std::string extension = ParaPath.extension().string();
    std::transform(
        extension.begin(), extension.end(), extension.begin(),
        [](unsigned char ParaChar) { return static_cast<char>(std::tolower(ParaChar)); });
    return extension == ".red" || extension == ".rc" || extension == ".bin";
}

std::vector<std::string> FolderWarriors(const std::string& ParaFolder, std::ostream& ParaErr) {
    std::vector<std::string> files;
    std::error_code error;
    fs::directory_iterator entries(ParaFolder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::error_code typeError;
        if (entries->is_regular_file(typeError) && IsWarriorFileName(entries->path()))
            files.push_back(entries->path().string());
    }
    if (error)
        ParaErr << ParaFolder << ": cannot read the folder: " << error.message() << '\n';
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

bool ReadWarriorFile(const std::string& ParaFile, std::vector<std::uint8_t>& ParaBytes,
                     std::string& ParaError) {
    std::ifstream file(ParaFile, std::ios::binary);
    if (!file) {
        ParaError = ParaFile + ": cannot open the file";
        return false;
    }
    ParaBytes.clear();
    char buffer[65536];
    while (file) {
        file.read(buffer, sizeof buffer);
        const auto count = static_cast<std::size_t>(file.gcount());
        if (ParaBytes.size() + count > MaxWarriorFileBytes) {
            ParaError = ParaFile + ": the file is too large to be a warrior";
            return false;
        }
        ParaBytes.insert(ParaBytes.end(), buffer, buffer + count);
    }
    if (file.bad()) {
        ParaError = ParaFile + ": cannot read the file";
        return false;
    }
    return true;
}

bool ReadBinaryWarrior(const std::vector<std::uint8_t>& ParaBytes, TRedcodeWarrior& ParaWarrior) {
    if (!TextLengthsNotNegative(ParaBytes))
        return false;
    TMemoryStream stream(ParaBytes);
    TRedcodeWarrior warrior;
    if (!warrior.LoadFromStream(stream) || stream.Position() != stream.Size())
        return false;
    if (warrior.Size() > 0 &&
        (warrior.InstructionStart() < 0 || warrior.InstructionStart() >= warrior.Size()))
        return false;
    if (!std::all_of(warrior.Instructions().begin(), warrior.Instructions().end(),
                     CodesInsideTables))
        return false;
    ParaWarrior = std::move(warrior);
    return true;
}

bool AssembleBattleWarrior(const std::string& ParaFile, std::string_view ParaSource,
                           const TAssemblerSettings& ParaSettings, TLoadedWarrior& ParaWarrior,
                           std::string& ParaError) {
    ParaWarrior.mFile = ParaFile;
    const TRedcodeAssembly assembly = AssembleRedcode(ParaSource, ParaSettings);
    ParaWarrior.mMessages = assembly.mMessages;
    if (!assembly.mSuccess) {
        ParaError = ParaFile + ": the warrior does not assemble";
        return false;
    }
    FillRedcodeWarrior(assembly, ParaWarrior.mWarrior);
    ParaWarrior.mListing = WriteRedcodeListing(assembly);
    ParaWarrior.mPin = assembly.mPin;
    return WithinMaximumLength(ParaFile, ParaWarrior, ParaSettings, ParaError);
}

bool LoadBattleWarrior(const std::string& ParaFile, const TAssemblerSettings& ParaSettings,
                       TLoadedWarrior& ParaWarrior, std::string& ParaError) {
    ParaWarrior.mFile = ParaFile;
    std::vector<std::uint8_t> bytes;
    if (!ReadWarriorFile(ParaFile, bytes, ParaError))
        return false;
    ParaWarrior.mBinary = ReadBinaryWarrior(bytes, ParaWarrior.mWarrior);
    if (!ParaWarrior.mBinary) {
        const std::string source(bytes.begin(), bytes.end());
        return AssembleBattleWarrior(ParaFile, source, ParaSettings, ParaWarrior, ParaError);
    }
    ParaWarrior.mListing = ListBinaryWarrior(ParaWarrior.mWarrior);
    return WithinMaximumLength(ParaFile, ParaWarrior, ParaSettings, ParaError);
}

void PrintAssemblerMessages(const TLoadedWarrior& ParaWarrior, std::ostream& ParaErr) {
    for (const TAssemblerMessage& message : ParaWarrior.mMessages) {
        ParaErr << ParaWarrior.mFile << ':';
        if (message.mLine > 0)
            ParaErr << message.mLine << ':';
        ParaErr << (message.mSeverity == ams_error ? " error: " : " warning: ") << message.mText
                << '\n';
    }
}

std::vector<std::string> ExpandWarriorSet(const std::vector<std::string>& ParaPaths,
                                          std::ostream& ParaErr) {
    std::vector<std::string> files;
    for (const std::string& path : ParaPaths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            const std::vector<std::string> inside = FolderWarriors(path, ParaErr);
            files.insert(files.end(), inside.begin(), inside.end());
        } else {
            files.push_back(path);
        }
    }
    return files;
}

std::vector<TLoadedWarrior> LoadWarriorSet(const std::vector<std::string>& ParaFiles,
                                           const TAssemblerSettings& ParaSettings,
                                           std::ostream& ParaErr) {
    std::vector<TLoadedWarrior> loaded;
    for (const std::string& file : ParaFiles) {
        TLoadedWarrior warrior;
        std::string error;
        if (LoadBattleWarrior(file, ParaSettings, warrior, error)) {
            loaded.push_back(std::move(warrior));
            continue;
        }
        PrintAssemblerMessages(warrior, ParaErr);
        ParaErr << error << "; left out.\n";
    }
    return loaded;
}
