#include "core/unit_TsimulatorWarpAroundFunctions_version_001.h"

#include <gtest/gtest.h>

namespace {

// Every pair of numbers of a small core against the plain modular definition, and
// the extreme pairs of the largest core.
TEST(WarpAroundFunctions, AgreeWithModularArithmetic) {
    for (int coreSize : {1, 2, 7, 8000, 16384, 55440, 65535}) {
        const int step = coreSize > 100 ? coreSize / 37 + 1 : 1;
        for (int a = 0; a < coreSize; a += step) {
            for (int b = 0; b < coreSize; b += step) {
                EXPECT_EQ(WarpAroundSum(a, b, coreSize), (a + b) % coreSize);
                EXPECT_EQ(WarpAroundDifference(a, b, coreSize),
                          ((a - b) % coreSize + coreSize) % coreSize);
                EXPECT_EQ(WarpAroundProduct(a, b, coreSize),
                          static_cast<long long>(a) * b % coreSize);
            }
            EXPECT_EQ(WarpAroundIncrement(a, coreSize), (a + 1) % coreSize);
            EXPECT_EQ(WarpAroundDecrement(a, coreSize), (a - 1 + coreSize) % coreSize);
        }
        const int last = coreSize - 1;
        EXPECT_EQ(WarpAroundSum(last, last, coreSize), coreSize == 1 ? 0 : last - 1);
        EXPECT_EQ(WarpAroundProduct(last, last, coreSize),
                  static_cast<long long>(last) * last % coreSize);
    }
}

// The edges of the large cores: 0, CoreSize - 1 and sums that cross 65535, in the
// width the executor uses (int) and in a machine address.
TEST(WarpAroundFunctions, TheEdgesOfTheLargeCores) {
    struct Case {
        int a, b, coreSize, sum, difference, product;
    };
    const Case cases[] = {
        {0, 0, 55440, 0, 0, 0},
        {55439, 1, 55440, 0, 55438, 55439},
        {0, 55439, 55440, 55439, 1, 0},
        {55439, 55439, 55440, 55438, 0, 1},
        {40000, 30000, 55440, 14560, 10000, 40000LL * 30000 % 55440},
        {32768, 32768, 55440, 10096, 0, 32768LL * 32768 % 55440},
        {65534, 65534, 65535, 65533, 0, 1},
        {65534, 1, 65535, 0, 65533, 65534},
        {1, 65534, 65535, 0, 2, 65534},
        {0, 65534, 65535, 65534, 1, 0},
        {40000, 40000, 65535, 14465, 0, 40000LL * 40000 % 65535},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WarpAroundSum(c.a, c.b, c.coreSize), c.sum) << c.a << "+" << c.b;
        EXPECT_EQ(WarpAroundSum<std::ptrdiff_t>(c.a, c.b, c.coreSize), c.sum) << c.a << "+" << c.b;
        EXPECT_EQ(WarpAroundDifference(c.a, c.b, c.coreSize), c.difference) << c.a << "-" << c.b;
        EXPECT_EQ(WarpAroundProduct(c.a, c.b, c.coreSize), c.product) << c.a << "*" << c.b;
    }
    EXPECT_EQ(WarpAroundIncrement(65534, 65535), 0);
    EXPECT_EQ(WarpAroundDecrement(0, 65535), 65534);
    EXPECT_EQ(WarpAroundIncrement(55439, 55440), 0);
    EXPECT_EQ(WarpAroundDecrement(0, 55440), 55439);
    EXPECT_EQ(WarpAroundNumber(-1, 65535), 65534);
    EXPECT_EQ(WarpAroundNumber(65535, 65535), 0);
    EXPECT_EQ(WarpAroundQuotient(65534, 2), 32767);
    EXPECT_EQ(WarpAroundRemainder(65534, 40000), 25534);
}

TEST(WarpAroundFunctions, CodeFieldsReduceIntoTheirDomains) {
    struct Case {
        int value, code, modifier, addressing;
    };
    const Case cases[] = {
        {0, 0, 0, 0},  {17, 17, 17, 1}, {18, 0, 18, 2}, {26, 8, 26, 2},
        {27, 9, 0, 3}, {-1, 17, 26, 7}, {-18, 0, 9, 6}, {7999, 7999 % 18, 7999 % 27, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WarpAroundCode(c.value), c.code) << c.value;
        EXPECT_EQ(WarpAroundModifier(c.value), c.modifier) << c.value;
        EXPECT_EQ(WarpAroundAddressing(c.value), c.addressing) << c.value;
    }
    EXPECT_EQ(WarpAroundNumber(17, 8000), 17);
    EXPECT_EQ(WarpAroundNumber(-1, 8000), 7999);
    EXPECT_EQ(WarpAroundQuotient(7999, 2), 3999);
    EXPECT_EQ(WarpAroundRemainder(7999, 2), 1);
}

} // namespace
