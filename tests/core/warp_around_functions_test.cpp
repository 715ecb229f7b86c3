#include "core/unit_TsimulatorWarpAroundFunctions_version_001.h"

#include <gtest/gtest.h>

namespace {

// Every pair of numbers of a small core against the plain modular definition, and
// the extreme pairs of the largest core.
TEST(WarpAroundFunctions, AgreeWithModularArithmetic) {
    for (int coreSize : {1, 2, 7, 8000, 16384}) {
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
