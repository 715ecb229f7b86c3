#pragma once

// The battles the sound is judged on, from the shipped warriors: an imp
// against an imp, a dwarf against an imp, and the four of warriors/ together,
// at fixed starts, with their per-cycle values taken from a real round.

#include "assembler/redcode_assembler.h"
#include "audio/battle_sound_render.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sound_battles {

inline TRedcodeWarrior ShippedWarrior(const std::string& ParaName, int ParaWarriors) {
    std::ifstream file(std::string(QUORVANE_SOURCE_DIR) + "/warriors/" + ParaName);
    const std::string source((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    TAssemblerSettings settings;
    settings.mWarriors = ParaWarriors;
    const TRedcodeAssembly assembly = AssembleRedcode(source, settings);
    EXPECT_TRUE(assembly.mSuccess) << ParaName;
    TRedcodeWarrior warrior;
    FillRedcodeWarrior(assembly, warrior);
    return warrior;
}

inline std::vector<TRedcodeWarrior> ShippedWarriors(const std::vector<std::string>& ParaNames) {
    std::vector<TRedcodeWarrior> warriors;
    for (const std::string& name : ParaNames) {
        warriors.push_back(ShippedWarrior(name, static_cast<int>(ParaNames.size())));
    }
    return warriors;
}

// The warriors start a quarter of the core apart.
inline TBattleSoundOptions FixedStarts(double ParaCyclesPerSecond) {
    TBattleSoundOptions options;
    options.mCyclesPerSecond = ParaCyclesPerSecond;
    options.mPositions = {0, 4000, 2000, 6000};
    return options;
}

// The per-cycle values of ParaCycles cycles of the battle of ParaNames.
inline TRoundSignals RoundOf(const std::vector<std::string>& ParaNames, std::int32_t ParaCycles) {
    TRoundSignals signals;
    std::string error;
    EXPECT_TRUE(RunRoundForSound(TsimulatorSettings(), ShippedWarriors(ParaNames),
                                 FixedStarts(25.0), ParaCycles, signals, error))
        << error;
    return signals;
}

} // namespace sound_battles
