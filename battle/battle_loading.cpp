#include "battle/battle_loading.h"

#include "assembler/redcode_assembler.h"
#include "battle/battle_text.h"
#include "core/blocking_file.h"
#include "core/unit_TByteStream_version_001.h"
#include "core/unit_Tinstruction_version_001.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Whether the file begins as a binary warrior file: a name and an author, each a length
// that is not negative (LoadFromStream would accept one) and that much text inside the
// file. Bytes that do not are no warrior file at all, rather than a damaged one.
bool BeginsAsWarriorFile(const std::vector<std::uint8_t>& ParaBytes) {
    TMemoryStream stream(ParaBytes);
    for (int text = 0; text < 2; ++text) {
        std::int16_t length = 0;
        if (!ReadLittleEndian(stream, length) || length < 0 ||
            static_cast<std::uint64_t>(length) > stream.Size() - stream.Position())
            return false;
        stream.SetPosition(stream.Position() + static_cast<std::uint64_t>(length));
    }
    return true;
}

// The listing as the program prints it: the name and author lines hold no line
// break of the header's, whatever a binary file or a source put there.
std::string PrintableListing(TRedcodeAssembly& ParaAssembly) {
    ParaAssembly.mHeader.mName = PrintableText(ParaAssembly.Name());
    ParaAssembly.mHeader.mAuthor = PrintableText(ParaAssembly.Author());
    return WriteRedcodeListing(ParaAssembly);
}

// A binary warrior shown in the listing form of an assembled one.
std::string ListBinaryWarrior(const TRedcodeWarrior& ParaWarrior) {
    TRedcodeAssembly assembly;
    assembly.mSuccess = true;
    assembly.mInstructions = ParaWarrior.Instructions();
    assembly.mStart = ParaWarrior.InstructionStart();
    assembly.mHeader.mName = ParaWarrior.Name();
    assembly.mHeader.mAuthor = ParaWarrior.Author();
    return PrintableListing(assembly);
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

std::string LowerExtension(const fs::path& ParaPath) {
    std::string extension = ParaPath.extension().string();
    std::transform(
        extension.begin(), extension.end(), extension.begin(),
        [](unsigned char ParaChar) { return static_cast<char>(std::tolower(ParaChar)); });
    return extension;
}

bool IsWarriorFileName(const fs::path& ParaPath) {
    const std::string extension = LowerExtension(ParaPath);
    return extension == ".red" || extension == ".rc" || extension == ".bin";
}

// A file that does not read as a binary warrior file but was meant as one: named so,
// or holding a zero byte, which no Redcode source has. Its damage is reported as
// such, not as the Redcode errors its bytes would give.
bool MeantAsBinary(const std::string& ParaFile, const std::vector<std::uint8_t>& ParaBytes) {
    return LowerExtension(ParaFile) == ".bin" ||
           std::find(ParaBytes.begin(), ParaBytes.end(), std::uint8_t{0}) != ParaBytes.end();
}

// Why a folder entry with a warrior's name is not read as a warrior, or nothing when
// it is a file (or a link to one).
std::optional<std::string> NotAWarriorFile(const fs::directory_entry& ParaEntry) {
    std::error_code error;
    const fs::file_status status = ParaEntry.status(error);
    if (error && status.type() != fs::file_type::not_found)
        return "cannot be read: " + error.message();
    switch (status.type()) {
    case fs::file_type::regular:
        return std::nullopt;
    case fs::file_type::not_found:
        return std::string("a link to nothing");
    case fs::file_type::directory:
        return std::string("a folder");
    case fs::file_type::fifo:
        return std::string("a FIFO");
    case fs::file_type::socket:
        return std::string("a socket");
    case fs::file_type::block:
    case fs::file_type::character:
        return std::string("a device");
    default:
        return std::string("not a file");
    }
}

// The warrior files directly inside ParaFolder, in name order. An entry named as a
// warrior that is no file (a FIFO, a device, a folder, a link that loops or leads
// nowhere) is reported and left out: reading it could block or never end.
std::vector<std::string> FolderWarriors(const std::string& ParaFolder, std::ostream& ParaErr) {
    std::vector<std::string> files;
    std::vector<std::string> refusals;
    std::error_code error;
    fs::directory_iterator entries(ParaFolder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (!IsWarriorFileName(entries->path()))
            continue;
        if (const auto reason = NotAWarriorFile(*entries))
            refusals.push_back(entries->path().string() + ": " + *reason + "; left out.");
        else
            files.push_back(entries->path().string());
    }
    if (error)
        ParaErr << ParaFolder << ": cannot read the folder: " << error.message() << '\n';
    std::sort(refusals.begin(), refusals.end());
    for (const std::string& refusal : refusals)
        ParaErr << refusal << '\n';
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

bool ReadWarriorFile(const std::string& ParaFile, std::vector<std::uint8_t>& ParaBytes,
                     std::string& ParaError) {
    if (NamesABlockingFile(ParaFile)) {
        ParaError = BlockingFileText(ParaFile);
        return false;
    }
    std::ifstream file(ParaFile, std::ios::binary);
    if (!file) {
        ParaError = ParaFile + ": cannot open the file: " + std::strerror(errno);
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

bool ReadBinaryWarrior(const std::vector<std::uint8_t>& ParaBytes, TRedcodeWarrior& ParaWarrior,
                       std::string* ParaReason) {
    const auto refuse = [ParaReason](const std::string& ParaText) {
        if (ParaReason != nullptr)
            *ParaReason = ParaText;
        return false;
    };
    if (ParaBytes.empty())
        return refuse("the file is empty");
    if (!BeginsAsWarriorFile(ParaBytes))
        return refuse(
            "it is not a binary warrior file: its first bytes are not a warrior's name and author");
    TMemoryStream stream(ParaBytes);
    TRedcodeWarrior warrior;
    if (!warrior.LoadFromStream(stream))
        return refuse("it ends before the warrior it describes");
    if (const std::uint64_t after = stream.Size() - stream.Position(); after > 0)
        return refuse(after == 1 ? "a byte follows the warrior"
                                 : std::to_string(after) + " bytes follow the warrior");
    if (warrior.Size() > 0 &&
        (warrior.InstructionStart() < 0 || warrior.InstructionStart() >= warrior.Size()))
        return refuse("its start " + std::to_string(warrior.InstructionStart()) +
                      " lies outside its " + std::to_string(warrior.Size()) + " instructions");
    const auto& instructions = warrior.Instructions();
    const auto outside =
        std::find_if_not(instructions.begin(), instructions.end(), CodesInsideTables);
    if (outside != instructions.end())
        return refuse("instruction " + std::to_string(outside - instructions.begin()) +
                      " holds codes outside the instruction tables");
    ParaWarrior = std::move(warrior);
    return true;
}

bool AssembleBattleWarrior(const std::string& ParaFile, std::string_view ParaSource,
                           const TAssemblerSettings& ParaSettings, TLoadedWarrior& ParaWarrior,
                           std::string& ParaError) {
    ParaWarrior.mFile = ParaFile;
    TRedcodeAssembly assembly = AssembleRedcode(ParaSource, ParaSettings);
    ParaWarrior.mMessages = assembly.mMessages;
    if (!assembly.mSuccess) {
        ParaError = ParaFile + ": the warrior does not assemble";
        return false;
    }
    FillRedcodeWarrior(assembly, ParaWarrior.mWarrior);
    ParaWarrior.mListing = PrintableListing(assembly);
    ParaWarrior.mPin = assembly.mPin;
    return WithinMaximumLength(ParaFile, ParaWarrior, ParaSettings, ParaError);
}

bool LoadBattleWarrior(const std::string& ParaFile, const TAssemblerSettings& ParaSettings,
                       TLoadedWarrior& ParaWarrior, std::string& ParaError) {
    ParaWarrior.mFile = ParaFile;
    std::vector<std::uint8_t> bytes;
    if (!ReadWarriorFile(ParaFile, bytes, ParaError))
        return false;
    std::string damage;
    ParaWarrior.mBinary = ReadBinaryWarrior(bytes, ParaWarrior.mWarrior, &damage);
    if (!ParaWarrior.mBinary) {
        // Bytes that do not even begin as a binary warrior are no warrior file at all,
        // not a damaged one; an empty file is neither Redcode nor binary.
        if (bytes.empty() || (MeantAsBinary(ParaFile, bytes) && !BeginsAsWarriorFile(bytes))) {
            ParaError = ParaFile + ": " + damage;
            return false;
        }
        if (MeantAsBinary(ParaFile, bytes)) {
            ParaError = ParaFile + ": a damaged binary warrior file: " + damage;
            return false;
        }
        const std::string source(bytes.begin(), bytes.end());
        return AssembleBattleWarrior(ParaFile, source, ParaSettings, ParaWarrior, ParaError);
    }
    if (ParaWarrior.mWarrior.Size() == 0) {
        ParaError = ParaFile + ": the warrior has no instructions";
        return false;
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
