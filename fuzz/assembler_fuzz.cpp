// Feeds arbitrary text to the Redcode assembler. Besides crashes, hangs and unbounded
// memory it checks what a produced warrior promises: a length within the maximum,
// codes within their tables, numbers folded into the core, a start inside the
// warrior, a listing with exactly one line holding the letters START, and a binary
// warrior that saves and loads back unchanged. The first byte picks one of a few core
// sizes so that folding is exercised beyond the default.

#include "assembler/redcode_assembler.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/unit_TByteStream_version_001.h"
#include "core/unit_Tinstruction_version_001.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool ParaCondition) {
    if (!ParaCondition)
        std::abort();
}

TAssemblerSettings PickSettings(std::uint8_t ParaSelector) {
    TAssemblerSettings settings;
    switch (ParaSelector % 4) {
    case 1:
        settings.mCoreSize = 800;
        settings.mMaxLength = 20;
        break;
    case 2:
        settings.mCoreSize = 80;
        settings.mMaxLength = 5;
        break;
    case 3:
        settings.mCoreSize = 1;
        settings.mMaxLength = 1;
        break;
    default:
        break;
    }
    return settings;
}

void RequireSoundWarrior(const TRedcodeAssembly& ParaAssembly,
                         const TAssemblerSettings& ParaSettings) {
    const std::size_t length = ParaAssembly.mInstructions.size();
    Require(length >= 1 && length <= static_cast<std::size_t>(ParaSettings.mMaxLength));
    Require(ParaAssembly.mStart >= 0 && static_cast<std::size_t>(ParaAssembly.mStart) < length);
    for (const TRedcodeInstruction& instruction : ParaAssembly.mInstructions) {
        Require(instruction.mCode < InstructionCodeTotal);
        Require(instruction.mModifier < InstructionModifierTotal);
        Require(instruction.mAddressingModeA < InstructionAddressingTotal);
        Require(instruction.mAddressingModeB < InstructionAddressingTotal);
        Require(instruction.mValueA >= 0 && instruction.mValueA < ParaSettings.mCoreSize);
        Require(instruction.mValueB >= 0 && instruction.mValueB < ParaSettings.mCoreSize);
    }
}

void RequireOneStartLine(const TRedcodeAssembly& ParaAssembly) {
    std::string upper = WriteRedcodeListing(ParaAssembly);
    for (char& character : upper)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    const std::size_t first = upper.find("START");
    Require(first != std::string::npos);
    Require(upper.find("START", first + 1) == std::string::npos);
    // The start line is the instruction line of the start offset.
    std::size_t line = 0;
    for (std::size_t i = 0; i < first; ++i)
        line += upper[i] == '\n' ? 1 : 0;
    Require(line == 3 + static_cast<std::size_t>(ParaAssembly.mStart));
}

void RequireBinaryRoundTrip(const TRedcodeAssembly& ParaAssembly) {
    TRedcodeWarrior warrior;
    FillRedcodeWarrior(ParaAssembly, warrior);
    TMemoryStream stream;
    Require(warrior.SaveToStream(stream));
    Require(stream.SetPosition(0));
    TRedcodeWarrior copy;
    Require(copy.LoadFromStream(stream));
    Require(copy.Name() == ParaAssembly.Name() && copy.Author() == ParaAssembly.Author());
    Require(copy.InstructionStart() == ParaAssembly.mStart);
    Require(copy.Instructions() == ParaAssembly.mInstructions);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* ParaData, std::size_t ParaSize) {
    if (ParaSize == 0)
        return 0;
    const TAssemblerSettings settings = PickSettings(ParaData[0]);
    const std::string_view source(reinterpret_cast<const char*>(ParaData + 1), ParaSize - 1);
    const TRedcodeAssembly assembly = AssembleRedcode(source, settings);
    bool has_error = false;
    for (const TAssemblerMessage& message : assembly.mMessages)
        has_error = has_error || message.mSeverity == ams_error;
    Require(assembly.mSuccess == !has_error);
    if (!assembly.mSuccess) {
        Require(assembly.mInstructions.empty());
        return 0;
    }
    RequireSoundWarrior(assembly, settings);
    RequireOneStartLine(assembly);
    RequireBinaryRoundTrip(assembly);
    return 0;
}
