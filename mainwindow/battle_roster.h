#pragma once

// The warriors of the last battle as they were at its Start: the code each fought
// with. While the battle exists (running, paused or held) the list shows them so,
// whatever has been compiled, loaded or added since; and its results belong only to a
// warrior whose code is still the code that fought.

#include "authoring/unit_TRedcodeWarrior_version_001.h"

#include <vector>

class TBattleRoster {
public:
    void Start(std::vector<TRedcodeWarrior> ParaWarriors) { mWarriors = std::move(ParaWarriors); }
    void Clear() { mWarriors.clear(); }
    // The warrior at ParaIndex left the list; those after it move up.
    void DeleteWarrior(int ParaIndex);

    int Count() const { return static_cast<int>(mWarriors.size()); }
    // The warrior at ParaIndex as it fought, or null when the battle had no such one.
    const TRedcodeWarrior* Warrior(int ParaIndex) const;
    // Whether ParaNow (compiled when ParaCompiled) is the code the warrior at
    // ParaIndex fought with: same name, author, start, PIN and instructions.
    bool SameCode(int ParaIndex, bool ParaCompiled, const TRedcodeWarrior& ParaNow) const;

private:
    std::vector<TRedcodeWarrior> mWarriors;
};
