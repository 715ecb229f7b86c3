#pragma once

// Where the warriors of a battle start, round by round. Every battle of a run has a
// placement stream of its own, and every round of it a draw of its own, derived
// from the run's seed, the stream and the round alone. So any round of any battle
// can be placed by whichever job (or machine) fights it, in any order, without
// drawing the rounds before it: a run's results do not depend on how it is shared
// out, a stretch of rounds can be fought on its own, and every candidate of an
// optimisation meets an opponent at the same places.
//
// The draws follow the simulator's own placement rules (TRandomWarriorPositionGenerator):
// every warrior gets MaxWarriorSize cells of its own, fixed starts are taken out first.

#include <cstdint>
#include <memory>
#include <vector>

class TBattlePlacer {
public:
    TBattlePlacer(std::int32_t ParaCoreSize, std::int32_t ParaMaxWarriorSize);
    ~TBattlePlacer();
    TBattlePlacer(const TBattlePlacer&) = delete;
    TBattlePlacer& operator=(const TBattlePlacer&) = delete;

    // The starts of round ParaRound (from 0) of the battle with placement stream
    // ParaStream: ParaWarriorCount of them, in battle order, -1 for one that finds no
    // room. In round 0 the first warriors start at ParaFirstRoundStarts.
    std::vector<std::int32_t> PlaceRound(std::uint64_t ParaSeed, std::uint64_t ParaStream,
                                         std::int64_t ParaRound, std::int32_t ParaWarriorCount,
                                         const std::vector<std::int32_t>& ParaFirstRoundStarts);

private:
    class TStreamGenerator;
    std::unique_ptr<TStreamGenerator> mGenerator;
};
