#include "authoring/redcode_warrior_source.h"

#include "assembler/redcode_assembler.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/unit_TByteStream_version_001.h"

namespace {

// A header line's text ends at its line: a name or author with a line break in it
// would otherwise start a line of code.
std::string OneLine(const std::string& ParaText) {
    std::string line = ParaText;
    for (char& character : line) {
        if (character == '\n' || character == '\r') {
            character = ' ';
        }
    }
    return line;
}

} // namespace

std::string RedcodeSourceOfWarrior(const TRedcodeWarrior& ParaWarrior) {
    std::string source = ";redcode-94\n;name " + OneLine(ParaWarrior.Name()) + "\n;author " +
                         OneLine(ParaWarrior.Author()) + "\n";
    if (ParaWarrior.PSpacePin()) {
        source += "        PIN " + std::to_string(*ParaWarrior.PSpacePin()) + "\n";
    }
    source += "        ORG " + std::to_string(ParaWarrior.InstructionStart()) + "\n";
    for (const TRedcodeInstruction& instruction : ParaWarrior.Instructions()) {
        source += "        " + FormatRedcodeInstruction(instruction) + "\n";
    }
    source += "        END\n";
    return source;
}

bool LoadWholeWarriorFile(const std::string& ParaFileName, TRedcodeWarrior& ParaWarrior) {
    TFileStream stream(ParaFileName, TFileStream::fsm_read);
    return stream.IsOpen() && ParaWarrior.LoadFromStream(stream) &&
           stream.Position() == stream.Size();
}
