#pragma once

// The one bridge from authoring to simulation: a compiled warrior (as the binary
// warrior file carries it) packed cell by cell into a roster warrior. Every front end
// that starts a battle uses it, so a warrior fights the same whichever of them ran it.

#include "authoring/unit_TRedcodeInstruction_version_001.h"
#include "core/unit_Tinstruction_version_001.h"

#include <cstdint>

class TRedcodeWarrior;
class TSimulatorWarrior;

// One compiled instruction as a core cell. Codes beyond the instruction tables and
// numbers beyond the core are folded back as the cell's own Secure does (codes modulo
// their table sizes, numbers modulo ParaCoreSize into 0..ParaCoreSize-1), so nothing
// out of range ever reaches the core, whatever a file holds. ParaCoreSize must be at
// least 1.
Tinstruction PackRedcodeInstruction(const TRedcodeInstruction& ParaInstruction,
                                    std::int32_t ParaCoreSize);

// Gives ParaTarget the code of ParaSource: its Size (resized only when it differs),
// its InstructionStart and every instruction packed by PackRedcodeInstruction.
// Nothing else of the roster warrior (queue, P-space, score) is touched.
void PackRedcodeWarrior(const TRedcodeWarrior& ParaSource, TSimulatorWarrior& ParaTarget,
                        std::int32_t ParaCoreSize);
