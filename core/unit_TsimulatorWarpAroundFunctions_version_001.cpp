#include "core/unit_TsimulatorWarpAroundFunctions_version_001.h"

// The functions are inline; these checks pin the corner cases at compile time so a
// change that breaks one does not build.
static_assert(WarpAroundSum(7999, 7999, 8000) == 7998);
static_assert(WarpAroundSum(16383, 16383, 16384) == 16382);
static_assert(WarpAroundDifference(0, 7999, 8000) == 1);
static_assert(WarpAroundDecrement(0, 8000) == 7999);
static_assert(WarpAroundIncrement(7999, 8000) == 0);
static_assert(WarpAroundProduct(16383, 16383, 16384) == 1);
static_assert(WarpAroundCode(-1) == 17);
static_assert(WarpAroundModifier(27) == 0);
static_assert(WarpAroundAddressing(-9) == 7);
static_assert(WarpAroundNumber(-8001, 8000) == 7999);
static_assert(WarpAroundSum(65534, 65534, 65535) == 65533);
static_assert(WarpAroundDifference(0, 65534, 65535) == 1);
static_assert(WarpAroundProduct(65534, 65534, 65535) == 1);
static_assert(WarpAroundProduct(55439, 55439, 55440) == 1);
