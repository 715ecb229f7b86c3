#pragma once

// What the processes of an MPI run send each other, as bytes: the run (setup and
// roster) from the first process to the others, works the same way, results back.
// Only what fighting needs travels: a warrior's code, start and PIN, never its file,
// name or listing, so the warrior files need not exist where the battles are fought.
// Every reader checks lengths and counts against the bytes it got and refuses
// rather than read past them or allocate on a damaged count.

#include "battle/battle_fighter_pool.h"
#include "battle/battle_loading.h"
#include "battle/battle_plan.h"
#include "battle/battle_setup.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

using TWireBytes = std::vector<std::uint8_t>;

// A work's end as it travels: its number and its result, or nothing when it was
// dropped (a cancel stopped it).
using TNumberedResult = std::pair<std::size_t, std::optional<TBattleWorkResult>>;

// The settings, seed and fixed starts of a run, and its roster.
TWireBytes EncodeBattleRun(const TBattleSetup& ParaSetup,
                           std::span<const TLoadedWarrior> ParaRoster);
bool DecodeBattleRun(const TWireBytes& ParaBytes, TBattleSetup& ParaSetup,
                     std::vector<TLoadedWarrior>& ParaRoster, std::string& ParaError);

// Works for a roster of ParaRosterSize warriors: a work naming a warrior beyond it
// is refused.
TWireBytes EncodeWorks(const std::vector<TNumberedWork>& ParaWorks);
bool DecodeWorks(const TWireBytes& ParaBytes, std::size_t ParaRosterSize,
                 std::vector<TNumberedWork>& ParaWorks, std::string& ParaError);

TWireBytes EncodeResults(const std::vector<TNumberedResult>& ParaResults);
bool DecodeResults(const TWireBytes& ParaBytes, std::vector<TNumberedResult>& ParaResults,
                   std::string& ParaError);
