/*
 * Holds the warriors as they fought, answers lookups by roster index with every index
 * range-checked, and compares a warrior's current code against the fought copy.
 */
#include "mainwindow/battle_roster.h"

void TBattleRoster::DeleteWarrior(int ParaIndex) {
    // An index outside the list is ignored.
    if (ParaIndex >= 0 && ParaIndex < Count()) {
        mWarriors.erase(mWarriors.begin() + ParaIndex);
    }
}

const TRedcodeWarrior* TBattleRoster::Warrior(int ParaIndex) const {
    if (ParaIndex < 0 || ParaIndex >= Count()) {
        return nullptr;
    }
    return &mWarriors[static_cast<std::size_t>(ParaIndex)];
}

bool TBattleRoster::SameCode(int ParaIndex, bool ParaCompiled,
                             const TRedcodeWarrior& ParaNow) const {
    const TRedcodeWarrior* fought = Warrior(ParaIndex);
    // A warrior that is not compiled never counts as the same code, whatever its fields hold.
    return fought != nullptr && ParaCompiled && fought->Name() == ParaNow.Name() &&
           fought->Author() == ParaNow.Author() &&
           fought->InstructionStart() == ParaNow.InstructionStart() &&
           fought->PSpacePin() == ParaNow.PSpacePin() &&
           fought->Instructions() == ParaNow.Instructions();
}
