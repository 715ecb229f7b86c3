#pragma once

// The picture of the core: every cell a small square in a grid, coloured by the
// warrior that touched it last and shaped by what was done to it, with a red box
// on each warrior's next instruction. The simulator writes the marks while a
// battle runs (under its lock); the windows draw them on their timer.

#include "visualization/unit_TPixelMap_version_001.h"

#include <cstdint>
#include <vector>

// What was last done to a cell. Stored as one byte per cell.
enum TSimulatorCoreVisualizerCellOperationType : std::uint8_t {
    scv_cot_none = 0,
    scv_cot_read = 1,
    scv_cot_loaded = 2,
    scv_cot_executed = 3,
    scv_cot_written = 4,
    scv_cot_decrement = 5,
    scv_cot_increment = 6,
};

// Which warrior marked a cell last, one byte per cell. A type of its own rather than
// a plain byte: the executor writes two marks per step, and a store through a
// character type could alias any other object, so the compiler would reload the
// executor's state after every mark.
enum TSimulatorCoreVisualizerCellOwner : std::uint8_t {};

class TSimulatorCoreVisualizer {
public:
    // The owner byte of a cell that no warrior has marked.
    static constexpr std::uint8_t NoWarrior = 255;

    TSimulatorCoreVisualizer();

    std::int32_t CoreSize() const { return mCoreSize; }
    // Resizes the per-cell marks (kept cells keep theirs, new cells are warrior 0,
    // scv_cot_none). Negative sizes are ignored. A core larger than the grid makes
    // the grid grow by whole rows, so every cell has its place in the image.
    void SetCoreSize(std::int32_t ParaCoreSize);

    std::int32_t DisplayWidth() const { return mDisplayWidth; }
    std::int32_t DisplayHeight() const { return mDisplayHeight; }
    void SetDisplayWidth(std::int32_t ParaWidth);
    void SetDisplayHeight(std::int32_t ParaHeight);

    std::int32_t CellWidth() const { return mCellWidth; }
    std::int32_t CellHeight() const { return mCellHeight; }
    void SetCellWidth(std::int32_t ParaValue) { mCellWidth = ParaValue; }
    void SetCellHeight(std::int32_t ParaValue) { mCellHeight = ParaValue; }
    std::int32_t CellSpacingWidth() const { return mCellSpacingWidth; }
    std::int32_t CellSpacingHeight() const { return mCellSpacingHeight; }
    void SetCellSpacingWidth(std::int32_t ParaValue) { mCellSpacingWidth = ParaValue; }
    void SetCellSpacingHeight(std::int32_t ParaValue) { mCellSpacingHeight = ParaValue; }

    // Cells per grid row and grid rows. The width must be at least 1 (other
    // values are ignored); the height never drops below what the core needs.
    std::int32_t CoreWidth() const { return mCoreWidth; }
    std::int32_t CoreHeight() const { return mCoreHeight; }
    void SetCoreWidth(std::int32_t ParaValue);
    void SetCoreHeight(std::int32_t ParaValue);

    std::int32_t InstructionPointerWidth() const { return mInstructionPointerWidth; }
    std::int32_t InstructionPointerHeight() const { return mInstructionPointerHeight; }
    void SetInstructionPointerWidth(std::int32_t ParaValue) {
        mInstructionPointerWidth = ParaValue;
    }
    void SetInstructionPointerHeight(std::int32_t ParaValue) {
        mInstructionPointerHeight = ParaValue;
    }

    // The display size at which the whole grid is shown at 1:1.
    std::int32_t MinDisplayWidth() const;
    std::int32_t MinDisplayHeight() const;

    std::int32_t WarriorCount() const { return mWarriorCount; }
    // Resizes the colours and instruction pointers; negative counts are ignored.
    void SetWarriorCount(std::int32_t ParaCount);

    TPixelMap& PixelMap() { return mPixelMap; }
    const TPixelMap& PixelMap() const { return mPixelMap; }

    TPixel PassiveBackgroundColor() const { return mPassiveBackgroundColor; }
    TPixel ActiveBackgroundColor() const { return mActiveBackgroundColor; }
    void SetPassiveBackgroundColor(TPixel ParaColor) { mPassiveBackgroundColor = ParaColor; }
    void SetActiveBackgroundColor(TPixel ParaColor) { mActiveBackgroundColor = ParaColor; }

    // Indexed accessors without bounds checks: the simulator writes them in its
    // innermost loop, within the sizes set before the battle.
    std::uint8_t CellWarriorIndex(std::int32_t ParaIndex) const {
        return mCellWarriorIndex[static_cast<std::size_t>(ParaIndex)];
    }
    TSimulatorCoreVisualizerCellOperationType CellOperationType(std::int32_t ParaIndex) const {
        return mCellOperationType[static_cast<std::size_t>(ParaIndex)];
    }
    void MarkCell(std::int32_t ParaIndex, std::uint8_t ParaWarriorIndex,
                  TSimulatorCoreVisualizerCellOperationType ParaOperation) {
        mCellWarriorIndex[static_cast<std::size_t>(ParaIndex)] =
            TSimulatorCoreVisualizerCellOwner{ParaWarriorIndex};
        mCellOperationType[static_cast<std::size_t>(ParaIndex)] = ParaOperation;
    }
    TColor WarriorColor(std::int32_t ParaIndex) const {
        return mWarriorColor[static_cast<std::size_t>(ParaIndex)];
    }
    void SetWarriorColor(std::int32_t ParaIndex, TColor ParaColor) {
        mWarriorColor[static_cast<std::size_t>(ParaIndex)] = ParaColor;
    }
    std::int32_t WarriorInstructionPointer(std::int32_t ParaIndex) const {
        return mWarriorInstructionPointer[static_cast<std::size_t>(ParaIndex)];
    }
    void SetWarriorInstructionPointer(std::int32_t ParaIndex, std::int32_t ParaCell) {
        mWarriorInstructionPointer[static_cast<std::size_t>(ParaIndex)] = ParaCell;
    }

    // Direct access to the mark arrays, for writers that keep the addresses for a
    // whole battle (the arrays are resized only while no battle runs).
    TSimulatorCoreVisualizerCellOwner* CellWarriorIndexData() { return mCellWarriorIndex.data(); }
    TSimulatorCoreVisualizerCellOperationType* CellOperationTypeData() {
        return mCellOperationType.data();
    }
    std::int32_t* WarriorInstructionPointerData() { return mWarriorInstructionPointer.data(); }

    // Every cell unowned and unmarked, every instruction pointer -1.
    void Reset();
    // Renders the whole image from the marks.
    void Draw();
    // Underlines cells ParaCellStart to ParaCellStop (wrapping past the last cell
    // when the stop lies before the start) in the gap row below them. Draws
    // nothing when either bound is not a cell.
    void DrawCoreViewerLine(std::int32_t ParaCellStart, std::int32_t ParaCellStop,
                            TPixel ParaLineColor);
    // Outlines every cell that holds a breakpoint, in the gaps around it, over what
    // Draw rendered: pink for bk_executed (1), orange for bk_written (2), and for
    // both pink on the top and left, orange on the bottom and right. ParaKinds holds
    // a breakpoint kind mask per cell, as the simulator keeps them; cells beyond either
    // the core or the vector are skipped.
    void DrawBreakpoints(const std::vector<std::uint8_t>& ParaKinds);
    // The cell under a pixel position, clamped to the core; -1 without a core.
    std::int32_t GetCoreIndex(std::int32_t ParaX, std::int32_t ParaY) const;

private:
    struct TCellOrigin {
        std::int32_t mX;
        std::int32_t mY;
    };
    TCellOrigin CellOrigin(std::int32_t ParaCell) const;
    void GrowGridToHoldCore();
    void DrawCellMark(TCellOrigin ParaOrigin, std::uint8_t ParaOperation, TPixel ParaColor);

    std::int32_t mCoreSize = 0;
    std::int32_t mDisplayWidth = 0;
    std::int32_t mDisplayHeight = 0;
    std::int32_t mCellWidth = 3;
    std::int32_t mCellHeight = 3;
    std::int32_t mCellSpacingWidth = 1;
    std::int32_t mCellSpacingHeight = 1;
    std::int32_t mCoreWidth = 128;
    std::int32_t mCoreHeight = 63;
    std::int32_t mInstructionPointerWidth = 4;
    std::int32_t mInstructionPointerHeight = 4;
    std::vector<TColor> mWarriorColor;
    std::vector<std::int32_t> mWarriorInstructionPointer;
    std::int32_t mWarriorCount = 0;
    std::vector<TSimulatorCoreVisualizerCellOwner> mCellWarriorIndex;
    std::vector<TSimulatorCoreVisualizerCellOperationType> mCellOperationType;
    TPixelMap mPixelMap;
    TPixel mPassiveBackgroundColor{128, 128, 128, 0};
    TPixel mActiveBackgroundColor{0, 0, 0, 0};
};
