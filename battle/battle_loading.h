#pragma once

// Warriors for a battle: Redcode sources assembled with our assembler, or binary
// warrior files, read from files or folders of them. Every step reports a refusal as
// text instead of running on anything doubtful.

#include "assembler/assembler_messages.h"
#include "assembler/assembler_settings.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A warrior ready for the roster, with what loading it said.
struct TLoadedWarrior {
    std::string mFile;
    TRedcodeWarrior mWarrior;
    std::string mListing;
    std::vector<TAssemblerMessage> mMessages; // the assembler's, warnings included
    bool mBinary = false;
    // The source's PIN: warriors with the same one share their P-space. A binary
    // warrior file holds none.
    std::optional<std::int32_t> mPin;
};

// ParaBytes as a binary warrior file: true only when they hold exactly one
// well-formed warrior (text lengths and count not negative, every code inside the
// instruction tables) and nothing after it. A Redcode source never reads so.
bool ReadBinaryWarrior(const std::vector<std::uint8_t>& ParaBytes, TRedcodeWarrior& ParaWarrior);

// Reads the whole of ParaFile; false, with the reason, when it cannot be read or is
// far larger than any warrior.
bool ReadWarriorFile(const std::string& ParaFile, std::vector<std::uint8_t>& ParaBytes,
                     std::string& ParaError);

// Assembles ParaSource (called ParaFile in messages) into ParaWarrior. False when it
// does not assemble (ParaError says so; the assembler's messages are in ParaWarrior)
// or is longer than the settings allow.
bool AssembleBattleWarrior(const std::string& ParaFile, std::string_view ParaSource,
                           const TAssemblerSettings& ParaSettings, TLoadedWarrior& ParaWarrior,
                           std::string& ParaError);

// Reads ParaFile and makes a warrior of it: a binary warrior file as it stands,
// anything else assembled as Redcode. False when the file cannot be read or does not
// assemble (ParaError says why; the assembler's messages are in ParaWarrior), or
// when the warrior is longer than the settings allow.
bool LoadBattleWarrior(const std::string& ParaFile, const TAssemblerSettings& ParaSettings,
                       TLoadedWarrior& ParaWarrior, std::string& ParaError);

// The assembler's messages about a warrior, one "FILE:LINE: error: TEXT" line each.
void PrintAssemblerMessages(const TLoadedWarrior& ParaWarrior, std::ostream& ParaErr);

// The warrior files a set names: a folder stands for the Redcode sources (*.red,
// *.rc) and binary warrior files (*.bin) directly inside it, in name order; any
// other path for itself. A folder that cannot be read is reported and adds nothing.
std::vector<std::string> ExpandWarriorSet(const std::vector<std::string>& ParaPaths,
                                          std::ostream& ParaErr);

// Loads every file, reporting on ParaErr and leaving out those that do not load.
std::vector<TLoadedWarrior> LoadWarriorSet(const std::vector<std::string>& ParaFiles,
                                           const TAssemblerSettings& ParaSettings,
                                           std::ostream& ParaErr);
