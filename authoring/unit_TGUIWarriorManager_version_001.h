#pragma once

// The ordered list of warriors behind the main window's warrior list; owns them.
// It keeps every warrior compiled for the battle it will fight: the assembler sees
// the battle settings (CORESIZE, ;assert ...) and the number of warriors, so a change
// of either compiles the warriors again.

#include "authoring/unit_TGUIWarrior_version_001.h"

#include <cstdint>
#include <memory>
#include <vector>

class TsimulatorSettings;

class TGUIWarriorManager {
public:
    TGUIWarriorManager() = default;
    virtual ~TGUIWarriorManager() = default;

    TGUIWarriorManager(const TGUIWarriorManager&) = delete;
    TGUIWarriorManager& operator=(const TGUIWarriorManager&) = delete;

    std::int32_t WarriorCount() const { return static_cast<std::int32_t>(mWarrior.size()); }

    // Appends a new warrior (with its own hidden editor window). The warriors already
    // compiled are compiled again when the new count changes what they are assembled
    // for.
    void Add();
    // Frees the warrior at ParaIndex and closes the gap, recompiling the others as Add
    // does; an index outside the list does nothing.
    void Delete(std::int32_t ParaIndex);
    // The warrior at ParaIndex, or null outside the list.
    TGUIWarrior* GetWarrior(std::int32_t ParaIndex) const;

    // The battle settings have changed (ParaSettings, owned by the caller, stays in
    // force from now on): every listed warrior with a source is compiled anew in the
    // background, and one that now fails counts as not compiled.
    void RecompileAll(const TsimulatorSettings& ParaSettings);
    // True while any warrior's compile runs.
    bool Compiling() const;

private:
    void ListChanged();

    std::vector<std::unique_ptr<TGUIWarrior>> mWarrior;
    const TsimulatorSettings* mBattleSettings = nullptr;
};
