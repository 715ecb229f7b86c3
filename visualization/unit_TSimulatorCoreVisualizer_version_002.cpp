/*
 * Turns the per-cell marks into pixels. Draw clears the image to the passive background, gives
 * each core cell an active-background square and a shape in its owner's colour, then puts a red
 * box on each warrior's next instruction. DrawCoreViewerLine and DrawBreakpoints paint over that
 * picture, so they belong after Draw. Every position goes through CellOrigin, which lays cells out
 * row by row, mCoreWidth to a row, and GetCoreIndex inverts it. The setters for core size and grid
 * width call GrowGridToHoldCore so that every cell keeps a place in the grid.
 */
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr TPixel InstructionPointerColor{255, 0, 0, 0};
// Away from the red of the instruction pointers and from the main window's warrior
// colours (yellow, cyan, white, green, magenta).
constexpr TPixel ExecutedBreakpointColor{255, 64, 160, 0}; // pink
constexpr TPixel WrittenBreakpointColor{255, 140, 0, 0};   // orange
// The kind bits as the simulator stores them.
constexpr std::uint8_t ExecutedBreakpointBit = 1;
constexpr std::uint8_t WrittenBreakpointBit = 2;

} // namespace

TSimulatorCoreVisualizer::TSimulatorCoreVisualizer() = default;

void TSimulatorCoreVisualizer::SetCoreSize(std::int32_t ParaCoreSize) {
    if (ParaCoreSize < 0)
        return;
    // New cells get owner 0 with scv_cot_none. Draw does not skip owner 0, but DrawCellMark draws
    // nothing for scv_cot_none, so these cells show as empty squares until they are marked or
    // Reset runs.
    mCellWarriorIndex.resize(static_cast<std::size_t>(ParaCoreSize),
                             TSimulatorCoreVisualizerCellOwner{0});
    mCellOperationType.resize(static_cast<std::size_t>(ParaCoreSize), scv_cot_none);
    mCoreSize = ParaCoreSize;
    // The grid grows only after mCoreSize holds the new size, because the row count is computed
    // from it.
    GrowGridToHoldCore();
}

void TSimulatorCoreVisualizer::SetCoreWidth(std::int32_t ParaValue) {
    // Widths below 1 are refused because GrowGridToHoldCore, CellOrigin and GetCoreIndex divide by
    // mCoreWidth or multiply by it.
    if (ParaValue < 1)
        return;
    mCoreWidth = ParaValue;
    GrowGridToHoldCore();
}

void TSimulatorCoreVisualizer::SetCoreHeight(std::int32_t ParaValue) {
    // A height below what the core needs is accepted here and then raised straight back.
    mCoreHeight = ParaValue;
    GrowGridToHoldCore();
}

// Cells beyond the grid would be drawn outside the image; whole rows are added
// instead, and MinDisplayHeight grows with them.
void TSimulatorCoreVisualizer::GrowGridToHoldCore() {
    // This is a ceiling division. With 8000 cells and 128 per row, (8000 + 127) / 128 gives 63
    // rows, the last one partly filled; 8192 cells would need 64.
    const std::int32_t rowsNeeded = (mCoreSize + mCoreWidth - 1) / mCoreWidth;
    mCoreHeight = std::max(mCoreHeight, rowsNeeded);
}

void TSimulatorCoreVisualizer::SetDisplayWidth(std::int32_t ParaWidth) {
    mPixelMap.SetWidth(ParaWidth);
    // The stored width is read back from the pixel map after the change rather than copied from
    // the request.
    mDisplayWidth = mPixelMap.Width();
}

void TSimulatorCoreVisualizer::SetDisplayHeight(std::int32_t ParaHeight) {
    mPixelMap.SetHeight(ParaHeight);
    mDisplayHeight = mPixelMap.Height();
}

std::int32_t TSimulatorCoreVisualizer::MinDisplayWidth() const {
    // With the defaults (cell 3, spacing 1, 128 per row) this gives 1 + 4 * 128 = 513 pixels: one
    // leading gap, then each cell with its trailing gap.
    return mCellSpacingWidth + (mCellWidth + mCellSpacingWidth) * mCoreWidth;
}

std::int32_t TSimulatorCoreVisualizer::MinDisplayHeight() const {
    return mCellSpacingHeight + (mCellHeight + mCellSpacingHeight) * mCoreHeight;
}

void TSimulatorCoreVisualizer::SetWarriorCount(std::int32_t ParaCount) {
    if (ParaCount < 0)
        return;
    // Added warriors start with colour 0 and pointer -1, and Draw skips a pointer of -1.
    mWarriorColor.resize(static_cast<std::size_t>(ParaCount), 0);
    mWarriorInstructionPointer.resize(static_cast<std::size_t>(ParaCount), -1);
    mWarriorCount = ParaCount;
}

void TSimulatorCoreVisualizer::Reset() {
    // Reset uses NoWarrior, unlike SetCoreSize's owner 0, so Draw skips these cells after their
    // background square.
    std::fill(mCellWarriorIndex.begin(), mCellWarriorIndex.end(),
              TSimulatorCoreVisualizerCellOwner{NoWarrior});
    std::fill(mCellOperationType.begin(), mCellOperationType.end(), scv_cot_none);
    std::fill(mWarriorInstructionPointer.begin(), mWarriorInstructionPointer.end(),
              std::int32_t{-1});
}

TSimulatorCoreVisualizer::TCellOrigin
TSimulatorCoreVisualizer::CellOrigin(std::int32_t ParaCell) const {
    // For cell 300 in rows of 128, column is 44 and row is 2, giving an origin of (1 + 44 * 4, 1 +
    // 2 * 4) = (177, 9).
    const std::int32_t column = ParaCell % mCoreWidth;
    const std::int32_t row = ParaCell / mCoreWidth;
    return {mCellSpacingWidth + column * (mCellWidth + mCellSpacingWidth),
            mCellSpacingHeight + row * (mCellHeight + mCellSpacingHeight)};
}

void TSimulatorCoreVisualizer::Draw() {
    // The whole image goes to the passive colour first; with no warriors that is all that is
    // drawn.
    mPixelMap.FilledBox(0, 0, mDisplayWidth - 1, mDisplayHeight - 1, mPassiveBackgroundColor);
    if (mWarriorCount < 1)
        return;
    for (std::int32_t cell = 0; cell < mCoreSize; ++cell) {
        const TCellOrigin origin = CellOrigin(cell);
        // The square takes in the spacing on every side, so neighbouring squares overlap in the
        // shared gaps and the whole grid area reads as active background.
        mPixelMap.FilledBox(origin.mX - mCellSpacingWidth, origin.mY - mCellSpacingHeight,
                            origin.mX + mCellWidth + mCellSpacingWidth - 1,
                            origin.mY + mCellHeight + mCellSpacingHeight - 1,
                            mActiveBackgroundColor);
        const std::uint8_t owner = mCellWarriorIndex[static_cast<std::size_t>(cell)];
        // A mark left by a warrior the visualizer no longer knows draws nothing.
        if (owner == NoWarrior || owner >= mWarriorCount)
            continue;
        const TPixel color = TPixel::FromValue(mWarriorColor[owner]);
        // Only the low seven bits choose the shape; codes 7 to 127 reach DrawCellMark's default
        // and draw nothing.
        const auto operation =
            static_cast<std::uint8_t>(mCellOperationType[static_cast<std::size_t>(cell)] & 0x7Fu);
        DrawCellMark(origin, operation, color);
    }
    // Pointers come after every cell mark so the red boxes lie on top. Each box runs inclusively
    // to origin plus cell size, one pixel beyond the cell into the gap on the right and below.
    for (std::int32_t warrior = 0; warrior < mWarriorCount; ++warrior) {
        const std::int32_t pointer = mWarriorInstructionPointer[static_cast<std::size_t>(warrior)];
        if (pointer < 0 || pointer >= mCoreSize)
            continue;
        const TCellOrigin origin = CellOrigin(pointer);
        mPixelMap.FilledBox(origin.mX, origin.mY, origin.mX + mCellWidth, origin.mY + mCellHeight,
                            InstructionPointerColor);
    }
}

void TSimulatorCoreVisualizer::DrawCellMark(TCellOrigin ParaOrigin, std::uint8_t ParaOperation,
                                            TPixel ParaColor) {
    const std::int32_t x = ParaOrigin.mX;
    const std::int32_t y = ParaOrigin.mY;
    const std::int32_t w = mCellWidth;
    const std::int32_t h = mCellHeight;
    // The shapes are a centre dot for read, a filled square for loaded or executed, a cross for
    // written, a minus for decrement and a plus for increment.
    switch (ParaOperation) {
    case scv_cot_read:
        mPixelMap.PutPixel(x + w / 2, y + h / 2, ParaColor);
        break;
    case scv_cot_loaded:
    case scv_cot_executed:
        mPixelMap.FilledBox(x, y, x + w - 1, y + h - 1, ParaColor);
        break;
    case scv_cot_written:
        mPixelMap.DiagonalLine(x, y, x + w - 1, y + h - 1, ParaColor);
        mPixelMap.DiagonalLine(x + w - 1, y, x, y + h - 1, ParaColor);
        break;
    case scv_cot_decrement:
        mPixelMap.HorizontalLine(x, x + w - 1, y + h / 2, ParaColor);
        break;
    case scv_cot_increment:
        mPixelMap.HorizontalLine(x, x + w - 1, y + h / 2, ParaColor);
        mPixelMap.VerticalLine(x + w / 2, y, y + h - 1, ParaColor);
        break;
    default: // scv_cot_none and codes beyond the enumeration
        break;
    }
}

void TSimulatorCoreVisualizer::DrawCoreViewerLine(std::int32_t ParaCellStart,
                                                  std::int32_t ParaCellStop, TPixel ParaLineColor) {
    if (mCoreSize <= 0)
        return;
    const auto isCell = [this](std::int32_t ParaCell) {
        return ParaCell >= 0 && ParaCell < mCoreSize;
    };
    if (!isCell(ParaCellStart) || !isCell(ParaCellStop))
        return;
    // When the range wraps, it covers the tail of the core and then the head. For a core of 8000,
    // start 7990 and stop 5 give 8000 - 7990 + 5 + 1 = 16 cells.
    const std::int32_t length = ParaCellStop >= ParaCellStart
                                    ? ParaCellStop - ParaCellStart + 1
                                    : mCoreSize - ParaCellStart + ParaCellStop + 1;
    std::int32_t cell = ParaCellStart;
    for (std::int32_t i = 0; i < length; ++i) {
        const TCellOrigin origin = CellOrigin(cell);
        // The underline sits on y = origin + cell height, which is the first gap row below the
        // cell.
        mPixelMap.HorizontalLine(origin.mX, origin.mX + mCellWidth, origin.mY + mCellHeight,
                                 ParaLineColor);
        cell = cell + 1 == mCoreSize ? 0 : cell + 1;
    }
}

void TSimulatorCoreVisualizer::DrawBreakpoints(const std::vector<std::uint8_t>& ParaKinds) {
    // Only cells inside both the vector and the core are visited; a negative core size counts as
    // zero.
    const std::size_t cells =
        std::min(ParaKinds.size(), static_cast<std::size_t>(std::max(mCoreSize, 0)));
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::uint8_t kinds = ParaKinds[cell];
        const bool executed = (kinds & ExecutedBreakpointBit) != 0;
        const bool written = (kinds & WrittenBreakpointBit) != 0;
        if (!executed && !written)
            continue;
        // The outline runs in the gaps, so the cell's own mark and pointer box stay
        // readable inside it.
        const TCellOrigin origin = CellOrigin(static_cast<std::int32_t>(cell));
        const std::int32_t left = origin.mX - mCellSpacingWidth;
        const std::int32_t top = origin.mY - mCellSpacingHeight;
        const std::int32_t right = origin.mX + mCellWidth + mCellSpacingWidth - 1;
        const std::int32_t bottom = origin.mY + mCellHeight + mCellSpacingHeight - 1;
        // With both kinds, the top and left edges are pink and the bottom and right edges orange.
        // With only one kind, all four edges share that kind's colour.
        const TPixel leading = executed ? ExecutedBreakpointColor : WrittenBreakpointColor;
        const TPixel trailing = written ? WrittenBreakpointColor : ExecutedBreakpointColor;
        mPixelMap.HorizontalLine(left, right, top, leading);
        mPixelMap.VerticalLine(left, top, bottom, leading);
        mPixelMap.HorizontalLine(left, right, bottom, trailing);
        mPixelMap.VerticalLine(right, top, bottom, trailing);
    }
}

std::int32_t TSimulatorCoreVisualizer::GetCoreIndex(std::int32_t ParaX, std::int32_t ParaY) const {
    const std::int32_t columnPitch = mCellSpacingWidth + mCellWidth;
    const std::int32_t rowPitch = mCellSpacingHeight + mCellHeight;
    if (mCoreSize <= 0 || columnPitch <= 0 || rowPitch <= 0)
        return -1;
    // 64-bit so that a point far outside the image cannot overflow on its way to
    // being clamped.
    const std::int64_t column = (std::int64_t{ParaX} - mCellSpacingWidth) / columnPitch;
    const std::int64_t row = (std::int64_t{ParaY} - mCellSpacingHeight) / rowPitch;
    // This inverts CellOrigin. Point (177, 9) gives column 176 / 4 = 44 and row 8 / 4 = 2, so
    // index 44 + 2 * 128 = 300.
    const std::int64_t index = column + row * mCoreWidth;
    // Points before the first cell map to 0 and points past the last cell map to mCoreSize - 1.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, mCoreSize - 1));
}
