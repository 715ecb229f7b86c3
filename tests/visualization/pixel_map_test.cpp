/*
 * Checks TPixel's byte packing and TPixelMap's buffer and drawing rules. A new map owns no memory,
 * resizing keeps the word array and zero-fills new words, and negative sizes count as zero. Every
 * primitive clips to the map. Each shape case runs as its own parameterised test on a zero-filled
 * 4 x 4 map and compares the exact set of points holding Ink.
 */
#include "visualization/unit_TPixelMap_version_001.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Non-zero in every byte, so it differs from a new map's zero fill, and PointsOf finds only drawn
// points.
constexpr TPixel Ink{10, 20, 30, 40};

// The set of points of ParaMap that hold ParaColor.
std::set<std::pair<int, int>> PointsOf(const TPixelMap& ParaMap, TPixel ParaColor) {
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < ParaMap.Height(); ++y)
        for (int x = 0; x < ParaMap.Width(); ++x)
            if (ParaMap.PixelAt(x, y) == ParaColor)
                points.insert({x, y});
    return points;
}

TPixelMap MapOf(int ParaWidth, int ParaHeight) {
    TPixelMap map;
    map.SetWidth(ParaWidth);
    map.SetHeight(ParaHeight);
    return map;
}

} // namespace

// Value() packs red in the low byte, then green, blue and alpha, so {1, 2, 3, 4} becomes
// 0x04030201.
TEST(PixelMapTest, PixelValueIsRedInTheLowByte) {
    const TPixel red = TPixel::FromValue(0x000000FFu);
    EXPECT_EQ(red.mRed, 255);
    EXPECT_EQ(red.mGreen, 0);
    EXPECT_EQ(red.mBlue, 0);
    EXPECT_EQ((TPixel{1, 2, 3, 4}.Value()), 0x04030201u);
}

TEST(PixelMapTest, NewMapIsEmptyWithoutMemory) {
    TPixelMap map;
    EXPECT_EQ(map.Width(), 0);
    EXPECT_EQ(map.Height(), 0);
    EXPECT_EQ(map.Memory(), nullptr);
}

TEST(PixelMapTest, GrowingKeepsOldWordsAtTheirArrayPositionsAndZeroFillsTheRest) {
    TPixelMap map = MapOf(2, 2);
    map.PutPixel(1, 1, Ink); // element 3
    // Words are not moved to keep points in place: the word at index 3 is now read as (0, 1), and
    // the new word 5 is zero.
    map.SetWidth(3);         // 3 x 2: element 3 is now (0, 1)
    EXPECT_EQ(map.Area(), 6);
    EXPECT_EQ(map.Memory()[3], Ink);
    EXPECT_EQ(map.Memory()[5], TPixel{});
}

// The generator at the end of the instantiation turns mName into the test's name suffix. It must
// therefore be a valid GoogleTest name: letters, digits and underscores.
struct TShapeCase {
    const char* mName;
    void (*mDraw)(TPixelMap&);
    std::set<std::pair<int, int>> mExpected;
};

class PixelMapShapeTest : public testing::TestWithParam<TShapeCase> {};

TEST_P(PixelMapShapeTest, DrawsExactlyTheExpectedPixels) {
    TPixelMap map = MapOf(4, 4);
    GetParam().mDraw(map);
    EXPECT_EQ(PointsOf(map, Ink), GetParam().mExpected);
}

// Corners and ends may come in either order. A line that is not at 45 degrees draws nothing.
// Shapes are clipped point by point, so the box from (-5, 3) to (10, 9) keeps only row 3.
INSTANTIATE_TEST_SUITE_P(
    Primitives, PixelMapShapeTest,
    testing::Values(
        TShapeCase{"BoxCornersInOrder",
                   [](TPixelMap& m) { m.FilledBox(1, 1, 2, 2, Ink); },
                   {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        TShapeCase{"BoxCornersSwapped",
                   [](TPixelMap& m) { m.FilledBox(2, 2, 1, 1, Ink); },
                   {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        TShapeCase{"BoxOfOnePoint", [](TPixelMap& m) { m.FilledBox(3, 0, 3, 0, Ink); }, {{3, 0}}},
        TShapeCase{"DiagonalDown",
                   [](TPixelMap& m) { m.DiagonalLine(0, 0, 2, 2, Ink); },
                   {{0, 0}, {1, 1}, {2, 2}}},
        TShapeCase{
            "DiagonalNotAt45Degrees", [](TPixelMap& m) { m.DiagonalLine(0, 0, 2, 1, Ink); }, {}},
        TShapeCase{"DiagonalUpRight",
                   [](TPixelMap& m) { m.DiagonalLine(2, 0, 0, 2, Ink); },
                   {{2, 0}, {1, 1}, {0, 2}}},
        TShapeCase{"HorizontalReversed",
                   [](TPixelMap& m) { m.HorizontalLine(2, 0, 3, Ink); },
                   {{0, 3}, {1, 3}, {2, 3}}},
        TShapeCase{"VerticalReversed",
                   [](TPixelMap& m) { m.VerticalLine(1, 3, 2, Ink); },
                   {{1, 2}, {1, 3}}},
        // Out-of-map coordinates are clipped instead of written past the buffer.
        TShapeCase{"BoxClippedAtEveryEdge",
                   [](TPixelMap& m) { m.FilledBox(-5, 3, 10, 9, Ink); },
                   {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
        TShapeCase{"PixelsOutsideIgnored",
                   [](TPixelMap& m) {
                       // x 4 and y 4 are one past the last column and row of the 4 x 4 map.
                       m.PutPixel(-1, 0, Ink);
                       m.PutPixel(4, 0, Ink);
                       m.PutPixel(0, 4, Ink);
                   },
                   {}},
        TShapeCase{"DiagonalPartlyOutside",
                   [](TPixelMap& m) { m.DiagonalLine(-1, -1, 1, 1, Ink); },
                   {{0, 0}, {1, 1}}}),
    [](const testing::TestParamInfo<TShapeCase>& ParaInfo) { return ParaInfo.param.mName; });

TEST(PixelMapTest, DrawingOnAnEmptyMapWritesNothing) {
    TPixelMap map;
    map.FilledBox(0, 0, -1, -1, Ink);
    map.PutPixel(0, 0, Ink);
    // Drawing does not allocate: the map stays without memory.
    EXPECT_EQ(map.Memory(), nullptr);
}

TEST(PixelMapTest, NegativeSizesCountAsZero) {
    TPixelMap map = MapOf(-3, 5);
    EXPECT_EQ(map.Width(), 0);
    EXPECT_EQ(map.Area(), 0);
}
