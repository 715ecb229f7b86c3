#include "authoring/unit_TGUIWarriorManager_version_001.h"

#include "authoring/UnitEditorMain.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

void TGUIWarriorManager::Add() {
    mWarrior.push_back(std::make_unique<TGUIWarrior>());
    if (mBattleSettings != nullptr)
        mWarrior.back()->Editor()->SetBattleSettings(mBattleSettings);
    ListChanged();
}

void TGUIWarriorManager::Delete(std::int32_t ParaIndex) {
    if (ParaIndex < 0 || ParaIndex >= WarriorCount()) {
        return;
    }
    mWarrior.erase(mWarrior.begin() + ParaIndex);
    ListChanged();
}

TGUIWarrior* TGUIWarriorManager::GetWarrior(std::int32_t ParaIndex) const {
    if (ParaIndex < 0 || ParaIndex >= WarriorCount()) {
        return nullptr;
    }
    return mWarrior[static_cast<std::size_t>(ParaIndex)].get();
}

void TGUIWarriorManager::RecompileAll(const TsimulatorSettings& ParaSettings) {
    mBattleSettings = &ParaSettings;
    for (const auto& warrior : mWarrior) {
        TFormEditorMain* editor = warrior->Editor();
        editor->SetBattleSettings(mBattleSettings);
        if (!editor->SynEditMain()->text().isEmpty())
            editor->StartCompile(TFormEditorMain::ecr_settings);
    }
}

bool TGUIWarriorManager::Compiling() const {
    return std::any_of(mWarrior.begin(), mWarrior.end(), [](const auto& ParaWarrior) {
        return ParaWarrior->Editor()->IsCompiling();
    });
}

void TGUIWarriorManager::ListChanged() {
    for (const auto& warrior : mWarrior) {
        TFormEditorMain* editor = warrior->Editor();
        editor->SetListedWarriors(WarriorCount());
        editor->FollowBattleChange();
    }
}
