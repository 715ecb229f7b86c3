#include "mainwindow/core_picture_layout.h"

#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Largest pitch (cell plus gap) of the core picture: beyond it a small core would
// become a few huge squares.
constexpr int LargestCellPitch = 24;
// 3 x 3 cells: the smallest that show a mark's shape.
constexpr int SmallestCellPitch = 4;
constexpr int CellSpacing = 1;

} // namespace

void FitCorePicture(TSimulatorCoreVisualizer& ParaFrame, int ParaWidth, int ParaHeight) {
    const std::int32_t cells = std::max(ParaFrame.CoreSize(), 1);
    int pitch = SmallestCellPitch;
    std::int32_t columns = 128;
    bool fits = false;
    for (int candidate = LargestCellPitch; candidate >= SmallestCellPitch; --candidate) {
        const std::int32_t fitting =
            std::min<std::int32_t>((ParaWidth - CellSpacing) / candidate, cells);
        if (fitting < 1) {
            continue;
        }
        const std::int32_t rows = (cells + fitting - 1) / fitting;
        if (CellSpacing + rows * candidate <= ParaHeight) {
            pitch = candidate;
            columns = fitting;
            fits = true;
            break;
        }
    }
    if (!fits) {
        // Nothing fits at whole pixels: keep the proportions of the area.
        const double aspect = ParaHeight > 0 ? static_cast<double>(ParaWidth) / ParaHeight : 2.0;
        columns = std::clamp<std::int32_t>(
            static_cast<std::int32_t>(std::ceil(std::sqrt(cells * std::max(aspect, 0.1)))), 1,
            cells);
    }
    const std::int32_t rows = (cells + columns - 1) / columns;
    ParaFrame.SetCellSpacingWidth(CellSpacing);
    ParaFrame.SetCellSpacingHeight(CellSpacing);
    ParaFrame.SetCellWidth(pitch - CellSpacing);
    ParaFrame.SetCellHeight(pitch - CellSpacing);
    ParaFrame.SetInstructionPointerWidth(pitch);
    ParaFrame.SetInstructionPointerHeight(pitch);
    ParaFrame.SetCoreWidth(columns);
    ParaFrame.SetCoreHeight(rows);
    if (ParaFrame.DisplayWidth() != ParaFrame.MinDisplayWidth() ||
        ParaFrame.DisplayHeight() != ParaFrame.MinDisplayHeight()) {
        ParaFrame.SetDisplayWidth(ParaFrame.MinDisplayWidth());
        ParaFrame.SetDisplayHeight(ParaFrame.MinDisplayHeight());
    }
}
