#include "authoring/unit_TGUIWarriorManager_version_001.h"

void TGUIWarriorManager::Add() {
    mWarrior.push_back(std::make_unique<TGUIWarrior>());
}

void TGUIWarriorManager::Delete(std::int32_t ParaIndex) {
    if (ParaIndex < 0 || ParaIndex >= WarriorCount()) {
        return;
    }
    mWarrior.erase(mWarrior.begin() + ParaIndex);
}

TGUIWarrior* TGUIWarriorManager::GetWarrior(std::int32_t ParaIndex) const {
    if (ParaIndex < 0 || ParaIndex >= WarriorCount()) {
        return nullptr;
    }
    return mWarrior[static_cast<std::size_t>(ParaIndex)].get();
}
