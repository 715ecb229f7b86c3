#pragma once

// The five granularities at which a battle runs metered or is stepped by hand, in the
// order of the controls' rows, and the tags of the two special stepping buttons.

enum TGranularity { g_action, g_warrior, g_process, g_cycle, g_round, g_count };

// A stepping button's tag is a count, or one of these.
inline constexpr int CustomStepTag = -1; // as many as the row's "Custom:" box says
inline constexpr int AllStepTag = -2;    // to the end of what encloses the row's unit
// Counts a step may ask for at once; as many as a round has cycles.
inline constexpr int LargestStepCount = 80000;
