#pragma once

// The ordered list of warriors behind the main window's warrior list; owns them.

#include "authoring/unit_TGUIWarrior_version_001.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGUIWarriorManager {
public:
    TGUIWarriorManager() = default;
    virtual ~TGUIWarriorManager() = default;

    TGUIWarriorManager(const TGUIWarriorManager&) = delete;
    TGUIWarriorManager& operator=(const TGUIWarriorManager&) = delete;

    std::int32_t WarriorCount() const { return static_cast<std::int32_t>(mWarrior.size()); }

    // Appends a new warrior (with its own hidden editor window).
    void Add();
    // Frees the warrior at ParaIndex and closes the gap; an index outside the list does
    // nothing.
    void Delete(std::int32_t ParaIndex);
    // The warrior at ParaIndex, or null outside the list.
    TGUIWarrior* GetWarrior(std::int32_t ParaIndex) const;

private:
    std::vector<std::unique_ptr<TGUIWarrior>> mWarrior;
};
