#pragma once

// Renders a stretch of consecutive core cells as Redcode text into an off-screen image,
// one cell per line, each line in the colour of the warrior that last touched the cell
// and in red where a warrior's next instruction lies.
//
// Debugging marks sit in a gutter left of the text: a red dot on a cell that breaks
// when executed, an orange square on one that breaks when written, and "A", "B" or
// "AB" on the cells the next step's A and B pointers reach. The line of the instruction
// the next step executes stands on a navy box instead of a black one, so a step shows
// what it will touch before it happens.
//
// Reading the core and rendering the text are two steps: Capture reads the listed cells
// and their colours from the simulator and must run under the simulator's lock; Render
// draws what was captured and needs no lock, so text drawing never holds up the worker.
// Draw does both, for callers that hold the lock anyway.

#include "core/unit_Tinstruction_version_001.h"
#include "visualization/unit_TPixelMap_version_001.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;
class TSimulator;
struct TStepPreview;

class TSimulatorCoreViewer {
public:
    TSimulatorCoreViewer();

    TSimulator* Simulator() const { return mSimulator; }
    void SetSimulator(TSimulator* ParaSimulator) { mSimulator = ParaSimulator; }

    std::int32_t CoreSize() const { return mCoreSize; }
    // Ignored when negative; otherwise rebuilds the number format and measures again.
    void SetCoreSize(std::int32_t ParaCoreSize);

    std::int32_t DisplayWidth() const { return mDisplayWidth; }
    std::int32_t DisplayHeight() const { return mDisplayHeight; }
    void SetDisplayWidth(std::int32_t ParaWidth);
    void SetDisplayHeight(std::int32_t ParaHeight);

    // The gutter of breakpoint and pointer marks, then the text.
    std::int32_t GutterWidth() const { return mGutterWidth; }
    std::int32_t MinDisplayWidth() const {
        return mGutterWidth + mCellWidth + 2 * mCellSpacingWidth;
    }
    std::int32_t MinDisplayHeight() const { return mCellHeight + 2 * mCellSpacingHeight; }
    // Whole lines that fit the display.
    std::int32_t MaxCellCount() const;

    std::int32_t CellRangeStart() const { return mCellRangeStart; }
    void SetCellRangeStart(std::int32_t ParaStart) { mCellRangeStart = ParaStart; }
    std::int32_t CellRangeStop() const { return mCellRangeStop; }
    void SetCellRangeStop(std::int32_t ParaStop) { mCellRangeStop = ParaStop; }

    std::int32_t CellSpacingWidth() const { return mCellSpacingWidth; }
    void SetCellSpacingWidth(std::int32_t ParaWidth) { mCellSpacingWidth = ParaWidth; }
    std::int32_t CellSpacingHeight() const { return mCellSpacingHeight; }
    void SetCellSpacingHeight(std::int32_t ParaHeight) { mCellSpacingHeight = ParaHeight; }
    std::int32_t CellWidth() const { return mCellWidth; }
    std::int32_t CellHeight() const { return mCellHeight; }
    // Kept for symmetry with the visualizer; the listing does not use them.
    std::int32_t CoreWidth() const { return mCoreWidth; }
    std::int32_t CoreHeight() const { return mCoreHeight; }

    TColor BackgroundColor() const { return mBackgroundColor; }
    void SetBackgroundColor(TColor ParaColor) { mBackgroundColor = ParaColor; }

    const QImage& Bitmap() const { return mBitmap; }
    const QFont& Font() const { return mFont; }

    // Number format of indices and values: "%." + digit count + "d".
    const QString& CellIndexPrecisionSpecifierString() const {
        return mCellIndexPrecisionSpecifierString;
    }
    // One listing line as text, for a cell index and its instruction.
    QString CellText(std::int32_t ParaCellIndex, const Tinstruction& ParaInstruction) const;
    // What the last Capture read: the lines Render draws, their cells and colours.
    std::int32_t CapturedLineCount() const { return static_cast<std::int32_t>(mLines.size()); }
    std::int32_t CapturedCellIndex(std::int32_t ParaLine) const {
        return mLines[static_cast<std::size_t>(ParaLine)].mCellIndex;
    }
    TColor CapturedLineColor(std::int32_t ParaLine) const {
        return mLines[static_cast<std::size_t>(ParaLine)].mColor;
    }
    // Whether the line holds the instruction the next step executes.
    bool CapturedIsNextStep(std::int32_t ParaLine) const {
        return mLines[static_cast<std::size_t>(ParaLine)].mIsNextStep;
    }
    // Which of the next step's pointers reach the line's cell: PointerTagA, PointerTagB.
    std::uint8_t CapturedPointerTags(std::int32_t ParaLine) const {
        return mLines[static_cast<std::size_t>(ParaLine)].mPointerTags;
    }
    // The cell's breakpoint kinds, as the simulator's TBreakpointKind bits.
    std::uint8_t CapturedBreakpointKinds(std::int32_t ParaLine) const {
        return mLines[static_cast<std::size_t>(ParaLine)].mBreakpointKinds;
    }
    static constexpr std::uint8_t PointerTagA = 1;
    static constexpr std::uint8_t PointerTagB = 2;
    // The line under a point of the display, -1 above or below the captured lines;
    // the cell listed there, -1 where there is none.
    std::int32_t LineAt(std::int32_t ParaY) const;
    std::int32_t CellAt(std::int32_t ParaY) const;

    void Reset() {}
    // Reads the listed cells and the simulator's next step; the caller holds the lock.
    void Capture();
    // The same with a preview the caller already asked for under the same hold of the
    // lock, so that one tick asks only once.
    void Capture(const TStepPreview& ParaPreview);
    void Render();
    void Draw() {
        Capture();
        Render();
    }

protected:
    void DrawCell(QPainter& ParaPainter, std::int32_t ParaX, std::int32_t ParaY,
                  const Tinstruction& ParaInstruction, std::int32_t ParaCellIndex, TColor ParaColor,
                  TColor ParaBoxColor = 0x000000);

private:
    struct TCapturedLine {
        std::int32_t mCellIndex;
        Tinstruction mInstruction;
        TColor mColor;
        bool mIsNextStep;
        std::uint8_t mPointerTags;
        std::uint8_t mBreakpointKinds;
    };

    void Measure();
    std::int32_t LineCapacity() const;
    TColor CellColor(std::int32_t ParaCellIndex) const;
    bool CanCapture() const;
    void DrawGutter(QPainter& ParaPainter, std::int32_t ParaY, const TCapturedLine& ParaLine);
    QString FormatNumber(int ParaValue) const;

    TSimulator* mSimulator = nullptr;
    std::int32_t mCellRangeStart = -1;
    std::int32_t mCellRangeStop = -1;
    std::int32_t mCoreSize = 0;
    std::int32_t mDisplayWidth = 0;
    std::int32_t mDisplayHeight = 0;
    std::int32_t mGutterWidth = 0;
    std::int32_t mPointerTagX = 0;
    std::int32_t mCellWidth = 0;
    std::int32_t mCellHeight = 0;
    std::int32_t mCellSpacingWidth = 1;
    std::int32_t mCellSpacingHeight = 1;
    std::int32_t mCoreWidth = 128;
    std::int32_t mCoreHeight = 63;
    std::int32_t mInstructionPointerWidth = 0;
    std::int32_t mInstructionPointerHeight = 0;
    QImage mBitmap;
    QFont mFont;
    std::int32_t mFontAscent = 0;
    TColor mBackgroundColor = 0;
    QString mCellIndexPrecisionSpecifierString;
    int mDigitCount = 1;
    std::vector<TCapturedLine> mLines;
};

// The listing's font: Courier New where it is installed, else the system's monospaced
// font, at 8 points.
QFont CoreViewerFont();
// A TColor ($00BBGGRR) as the toolkit's colour.
QColor ColorFromTColor(TColor ParaColor);
