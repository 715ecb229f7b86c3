#pragma once

// The colours warriors show in: in the core picture, the Core Views, the warrior list,
// the process and P-space pictures alike. The first eight are fixed and told apart at
// a glance (and none is the red of the instruction pointers or the pink and orange of
// the breakpoint outlines); from the ninth on each warrior keeps its own light colour.

#include "visualization/unit_TPixelMap_version_001.h"

#include <array>
#include <cstdint>

// TColor values: red in the low byte.
inline constexpr std::array<TColor, 8> FixedWarriorColors = {
    0x00FFFF, // yellow
    0xFFFF00, // aqua
    0xFFFFFF, // white
    0x00FF00, // lime
    0xFF00FF, // fuchsia
    0xFF901E, // dodger blue (30, 144, 255)
    0xFF64B4, // violet (180, 100, 255)
    0x3070B0, // brown (176, 112, 48)
};

inline TColor WarriorDisplayColor(std::int32_t ParaIndex, TColor ParaOwnColor) {
    if (ParaIndex >= 0 && ParaIndex < static_cast<std::int32_t>(FixedWarriorColors.size())) {
        return FixedWarriorColors[static_cast<std::size_t>(ParaIndex)];
    }
    return ParaOwnColor;
}
