/*
 * Checks how TSimulatorCoreVisualizer lays out and draws the core. Cells run 128 to a row on a
 * 4-pixel pitch after a 1-pixel margin, so cell n's 3 x 3 square starts at x 1 + (n % 128) * 4, y
 * 1 + (n / 128) * 4. The gap pixels to the right of and below each square belong to that cell. On
 * this grid the tests check marks in the warrior's colour, red pointer boxes, the wrapping
 * underline, breakpoint outlines, clipping, and mapping a point back to a cell.
 */
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr TPixel Grey{128, 128, 128, 0};
constexpr TPixel Black{0, 0, 0, 0};
constexpr TPixel Red{255, 0, 0, 0};
// TColor values use the same packing as TPixel::Value, red in the low byte, so these are pure
// green and pure blue and compare directly with Value() in CellPicture.
constexpr TColor Green = 0x0000FF00u;
constexpr TColor Blue = 0x00FF0000u;

// A visualizer sized like the main window sizes it.
class CoreVisualizerTest : public testing::Test {
protected:
    // The minimum display sizes grow with the core size, so the core size is set before the
    // display is sized from them.
    void SetUpCore(int ParaCoreSize, int ParaWarriors) {
        mVisualizer.SetCoreSize(ParaCoreSize);
        mVisualizer.SetDisplayWidth(mVisualizer.MinDisplayWidth());
        mVisualizer.SetDisplayHeight(mVisualizer.MinDisplayHeight());
        mVisualizer.SetWarriorCount(ParaWarriors);
        if (ParaWarriors > 0)
            mVisualizer.SetWarriorColor(0, Green);
        if (ParaWarriors > 1)
            mVisualizer.SetWarriorColor(1, Blue);
        mVisualizer.Reset();
    }

    TPixel At(int ParaX, int ParaY) const { return mVisualizer.PixelMap().PixelAt(ParaX, ParaY); }

    // The 3 x 3 cell whose top-left pixel is (ParaX, ParaY), as rows of characters:
    // '.' black, 'G' green, 'B' blue, 'R' red, '?' anything else.
    std::vector<std::string> CellPicture(int ParaX, int ParaY) const {
        std::vector<std::string> rows;
        for (int y = ParaY; y < ParaY + 3; ++y) {
            std::string row;
            for (int x = ParaX; x < ParaX + 3; ++x) {
                const std::uint32_t value = At(x, y).Value();
                row += value == Black.Value() ? '.'
                       : value == Green       ? 'G'
                       : value == Blue        ? 'B'
                       : value == Red.Value() ? 'R'
                                              : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    TSimulatorCoreVisualizer mVisualizer;
};

} // namespace

// 8000 cells make 62 full rows of 128 and a 63rd row of 64. The grid is therefore 1 + 128 * 4 =
// 513 pixels wide and 1 + 63 * 4 = 253 high.
TEST_F(CoreVisualizerTest, DefaultGridFitsTheStandardCore) {
    SetUpCore(8000, 2);
    EXPECT_EQ(mVisualizer.MinDisplayWidth(), 513);
    EXPECT_EQ(mVisualizer.MinDisplayHeight(), 253);
    EXPECT_EQ(mVisualizer.CoreHeight(), 63);
}

// With no warriors, even the places of the cells are grey.
TEST_F(CoreVisualizerTest, WithoutWarriorsTheImageIsPlainGrey) {
    SetUpCore(8000, 0);
    mVisualizer.Draw();
    EXPECT_EQ(At(1, 1), Grey);
    EXPECT_EQ(At(200, 100), Grey);
}

TEST_F(CoreVisualizerTest, AfterResetTheGridIsBlackAndTheUnusedRowEndGrey) {
    SetUpCore(8000, 2);
    mVisualizer.Draw();
    EXPECT_EQ(At(0, 0), Black);                   // the margin belongs to cell 0's box
    EXPECT_EQ(At(512, 252), Grey);                // right of cell 63 in row 62: no cell
    EXPECT_EQ(At(1 + 63 * 4, 1 + 62 * 4), Black); // cell 7999
    // Column 64 of row 62 would be cell 8000, one past the core, so it stays grey.
    EXPECT_EQ(At(1 + 64 * 4 + 1, 1 + 62 * 4), Grey);
}

TEST_F(CoreVisualizerTest, EachMarkHasItsShape) {
    struct TMarkCase {
        TSimulatorCoreVisualizerCellOperationType mType;
        std::vector<std::string> mPicture;
    };
    const TMarkCase cases[] = {
        {scv_cot_none, {"...", "...", "..."}},      {scv_cot_read, {"...", ".G.", "..."}},
        {scv_cot_loaded, {"GGG", "GGG", "GGG"}},    {scv_cot_executed, {"GGG", "GGG", "GGG"}},
        {scv_cot_written, {"G.G", ".G.", "G.G"}},   {scv_cot_decrement, {"...", "GGG", "..."}},
        {scv_cot_increment, {".G.", "GGG", ".G."}},
    };
    // Cell 5 of a 100-cell core is at x 21, y 1. Every case marks that same cell again, so each
    // mark replaces the previous one.
    SetUpCore(100, 1);
    for (const TMarkCase& c : cases) {
        mVisualizer.MarkCell(5, 0, c.mType);
        mVisualizer.Draw();
        EXPECT_EQ(CellPicture(1 + 5 * 4, 1), c.mPicture) << "type " << int{c.mType};
    }
}

// Warrior 1's full square is overwritten by warrior 0's single read dot, drawn in warrior 0's
// green.
TEST_F(CoreVisualizerTest, LaterMarkReplacesEarlierOneInItsOwnColour) {
    SetUpCore(100, 2);
    mVisualizer.MarkCell(0, 1, scv_cot_executed);
    mVisualizer.MarkCell(0, 0, scv_cot_read);
    mVisualizer.Draw();
    EXPECT_EQ(CellPicture(1, 1), (std::vector<std::string>{"...", ".G.", "..."}));
}

// Both the NoWarrior owner and index 7, beyond the 2 warriors, leave the cells black.
TEST_F(CoreVisualizerTest, UnownedOrUnknownOwnerDrawsNothing) {
    SetUpCore(100, 2);
    mVisualizer.MarkCell(0, TSimulatorCoreVisualizer::NoWarrior, scv_cot_loaded);
    mVisualizer.MarkCell(1, 7, scv_cot_loaded); // warrior 7 does not exist
    mVisualizer.Draw();
    EXPECT_EQ(CellPicture(1, 1), (std::vector<std::string>{"...", "...", "..."}));
    EXPECT_EQ(CellPicture(5, 1), (std::vector<std::string>{"...", "...", "..."}));
}

TEST_F(CoreVisualizerTest, InstructionPointerBoxesCoverCellAndGapsAndLieOnTop) {
    SetUpCore(300, 2);
    // Both boxes are red whatever the warrior's colour, and the box on cell 1 hides warrior 1's
    // loaded mark beneath it.
    mVisualizer.MarkCell(1, 1, scv_cot_loaded);
    mVisualizer.SetWarriorInstructionPointer(0, 0);
    mVisualizer.SetWarriorInstructionPointer(1, 1);
    mVisualizer.Draw();
    // Cell 0's box is x 1..4, cell 1's is x 5..8: they touch without overlapping.
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 4; ++y)
            EXPECT_EQ(At(x, y), Red) << x << "," << y;
    EXPECT_EQ(At(9, 1), Black);
    EXPECT_EQ(At(1, 5), Black);
}

TEST_F(CoreVisualizerTest, CoreViewerLineWrapsPastTheLastCell) {
    SetUpCore(8000, 1);
    mVisualizer.Draw();
    const TPixel ink{1, 2, 3, 4};
    // The range 7990..5 wraps past cell 7999, covering cells 7990 to 7999 and 0 to 5: 16 in all.
    // The line runs along the gap row 3 pixels below each cell's top and spans the cell's 3 pixels
    // plus the gap to its right.
    mVisualizer.DrawCoreViewerLine(7990, 5, ink);
    int cellsUnderlined = 0;
    for (int cell = 0; cell < 8000; ++cell) {
        const int x = 1 + (cell % 128) * 4;
        const int y = 1 + (cell / 128) * 4 + 3;
        if (At(x, y) == ink) {
            ++cellsUnderlined;
            EXPECT_TRUE(cell >= 7990 || cell <= 5) << cell;
            EXPECT_EQ(At(x + 3, y), ink); // one pixel longer than the cell
        }
    }
    EXPECT_EQ(cellsUnderlined, 16);
}

TEST_F(CoreVisualizerTest, CoreViewerLineWithABoundOutsideTheCoreDrawsNothing) {
    SetUpCore(100, 1);
    const TPixel ink{1, 2, 3, 4};
    // Start -1 and stop 100 each lie outside cells 0..99. The image is redrawn first, so each case
    // is checked on its own.
    for (auto [start, stop] : {std::pair{-1, 5}, std::pair{0, 100}}) {
        mVisualizer.Draw();
        mVisualizer.DrawCoreViewerLine(start, stop, ink);
        for (int y = 0; y < mVisualizer.DisplayHeight(); ++y)
            for (int x = 0; x < mVisualizer.DisplayWidth(); ++x)
                ASSERT_NE(At(x, y), ink);
    }
}

TEST_F(CoreVisualizerTest, CoreIndexOfAPoint) {
    SetUpCore(8000, 1);
    struct TPointCase {
        int mX, mY, mCell;
    };
    // A point maps to the cell whose box holds it, margin and gaps included: (4, 1) is cell 0's
    // right gap and (1, 5) is the first cell of row 1. Points before the grid clamp to 0. Points
    // past it clamp to 7999, not to a cell in the point's column, even near the int limit.
    const TPointCase cases[] = {
        {0, 0, 0},
        {5, 1, 1},
        {4, 1, 0} /* gap after cell 0 */,
        {1, 5, 128},
        {100, 10000, 7999} /* below the grid */,
        {-100, -100, 0},
        {2000000000, 2000000000, 7999},
    };
    for (const TPointCase& c : cases)
        EXPECT_EQ(mVisualizer.GetCoreIndex(c.mX, c.mY), c.mCell) << c.mX << "," << c.mY;
    TSimulatorCoreVisualizer empty;
    EXPECT_EQ(empty.GetCoreIndex(0, 0), -1);
}

TEST_F(CoreVisualizerTest, LargeCoreGrowsTheGridByWholeRows) {
    // 16384 cells fill 128 rows of 128, so the grid is 1 + 4 * 128 = 513 pixels high.
    SetUpCore(16384, 2); // 128 rows of 128
    EXPECT_EQ(mVisualizer.CoreHeight(), 128);
    EXPECT_EQ(mVisualizer.MinDisplayHeight(), 1 + 4 * 128);
    mVisualizer.MarkCell(16383, 1, scv_cot_loaded);
    mVisualizer.SetWarriorInstructionPointer(0, 16383);
    mVisualizer.Draw();
    EXPECT_EQ(At(1 + 127 * 4 + 3, 1 + 127 * 4 + 3), Red); // last cell's pointer box
    EXPECT_EQ(mVisualizer.GetCoreIndex(1 + 127 * 4, 1 + 127 * 4), 16383);
}

TEST_F(CoreVisualizerTest, NegativeSizesAreIgnored) {
    SetUpCore(100, 2);
    mVisualizer.SetCoreSize(-1);
    mVisualizer.SetWarriorCount(-1);
    EXPECT_EQ(mVisualizer.CoreSize(), 100);
    EXPECT_EQ(mVisualizer.WarriorCount(), 2);
}

TEST_F(CoreVisualizerTest, DrawingIntoATooSmallDisplayStaysInsideTheMap) {
    SetUpCore(8000, 1);
    mVisualizer.SetDisplayWidth(10);
    mVisualizer.SetDisplayHeight(10);
    // Cell 7999 starts at (253, 249), far outside a 10 x 10 map. (9, 9) is the top-left of cell
    // 258, which stays black.
    mVisualizer.SetWarriorInstructionPointer(0, 7999);
    mVisualizer.Draw(); // would write far past the map without clipping
    EXPECT_EQ(At(9, 9), Black);
}

TEST_F(CoreVisualizerTest, BreakpointsOutlineTheirCellsInTheGapsAndNothingElse) {
    constexpr TPixel Pink{255, 64, 160, 0};
    constexpr TPixel Orange{255, 140, 0, 0};
    SetUpCore(300, 1);
    mVisualizer.MarkCell(5, 0, scv_cot_executed);
    mVisualizer.SetWarriorInstructionPointer(0, 5);
    mVisualizer.Draw();
    const TPixelMap before = mVisualizer.PixelMap();

    std::vector<std::uint8_t> kinds(300, 0);
    kinds[5] = 1;       // executed, on the pointer's cell
    kinds[130] = 2;     // written: row 1, column 2
    kinds[299] = 3;     // both
    kinds.push_back(3); // one beyond the core: ignored
    // Kind 1 outlines in pink, 2 in orange and 3 in both. The fourth entry is index 300, one past
    // the 300-cell core, and is ignored.
    mVisualizer.DrawBreakpoints(kinds);

    struct TOutlineCase {
        int mCell;
        TPixel mTopLeft;
        TPixel mBottomRight;
    };
    // Each outline is the 5 x 5 ring of gap pixels from (col * 4, row * 4) to 4 pixels beyond;
    // cell 130 is row 1, column 2, so left 8, top 4. With both kinds, the top and left edges are
    // pink, and the bottom and right edges are orange, including the corners they touch.
    const TOutlineCase cases[] = {{5, Pink, Pink}, {130, Orange, Orange}, {299, Pink, Orange}};
    // Marks every outline pixel, so that all other pixels can be compared with the image taken
    // before the outlines were drawn.
    std::vector<bool> onOutline(static_cast<std::size_t>(before.Area()), false);
    for (const TOutlineCase& c : cases) {
        const int left = (c.mCell % 128) * 4;
        const int top = (c.mCell / 128) * 4;
        for (int i = 0; i <= 4; ++i) {
            EXPECT_EQ(At(left + i, top), i == 4 ? c.mBottomRight : c.mTopLeft) << c.mCell;
            EXPECT_EQ(At(left, top + i), i == 4 ? c.mBottomRight : c.mTopLeft) << c.mCell;
            EXPECT_EQ(At(left + i, top + 4), c.mBottomRight) << c.mCell;
            EXPECT_EQ(At(left + 4, top + i), c.mBottomRight) << c.mCell;
            for (int j : {0, 4}) {
                onOutline[static_cast<std::size_t>(left + i + (top + j) * before.Width())] = true;
                onOutline[static_cast<std::size_t>(left + j + (top + i) * before.Width())] = true;
            }
        }
    }
    // Inside the outline the cell keeps its mark: cell 5 is still the pointer's red.
    EXPECT_EQ(At(1 + 5 * 4 + 1, 2), Red);
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x)
            if (!onOutline[static_cast<std::size_t>(x + y * before.Width())]) {
                ASSERT_EQ(At(x, y), before.PixelAt(x, y)) << x << "," << y;
            }
}
