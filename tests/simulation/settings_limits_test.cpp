// The one table of settings ranges every front checks against, and the faults of
// settings whose numbers are in range but cannot run the warriors given.

#include "simulation/settings_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case gives a field, a value and whether InSettingsRange must accept it; most sit at a
// bound, e.g. a core size of 65535 is accepted and 65536 refused, and a minimum distance of 0
// accepted while -1 is refused.
TEST(SettingsLimits, RangesRefuseWhatCannotRun) {
    struct TCase {
        TSettingsField mField;
        std::int64_t mValue;
        bool mInRange;
    };
    const TCase cases[] = {
        {sf_rounds, 0, false},
        {sf_rounds, 1, true},
        {sf_core_size, 55440, true},
        {sf_core_size, 65535, true},
        {sf_core_size, 65536, false},
        {sf_cycles, 0, false},
        {sf_cycles, 2147483648LL, false},
        {sf_processes, 0, false},
        {sf_max_length, 0, false},
        {sf_min_distance, 0, true},
        {sf_min_distance, -1, false},
        {sf_pspace_size, 0, false},
    };
    // The failure message names the field through its table entry and the value tried.
    for (const TCase& c : cases) {
        EXPECT_EQ(InSettingsRange(c.mField, c.mValue), c.mInRange)
            << SettingsLimit(c.mField).mName << " " << c.mValue;
    }
}

// Walks every field from 0 up to sf_count, so a field added to the enumeration without a table
// entry, getter or setter fails here.
TEST(SettingsLimits, EveryFieldHasItsLimitAndItsValue) {
    const TsimulatorSettings standard;
    TsimulatorSettings settings;
    for (std::uint8_t field = 0; field < sf_count; ++field) {
        const auto each = static_cast<TSettingsField>(field);
        // The table is looked up by field, so entry each must describe field each, which keeps its
        // entries in enumeration order.
        EXPECT_EQ(SettingsLimit(each).mField, each);
        // The standard settings are within every range.
        EXPECT_TRUE(InSettingsRange(each, SettingsFieldValue(standard, each)))
            << SettingsLimit(each).mName;
        // The same number is written to every field and read back, so each field's setter and
        // getter must reach the same member.
        SetSettingsFieldValue(settings, each, 7);
        EXPECT_EQ(SettingsFieldValue(settings, each), 7) << SettingsLimit(each).mName;
    }
}

// A name given as the second argument, such as "-r", replaces the field's own name in the message.
TEST(SettingsLimits, RangeTextNamesTheFieldAsTheFrontShowsIt) {
    EXPECT_EQ(SettingsRangeText(sf_core_size), "core size must be between 1 and 65535");
    EXPECT_EQ(SettingsRangeText(sf_rounds, "-r"), "-r must be between 1 and 1000000");
}

// Each case builds settings and warriors named w1, w2 and so on; SettingsFitFaults must return
// nothing when they fit and otherwise exactly one message. Each warrior takes twice the maximum
// length less one: 2 * 200 - 1 = 399 cells, and 800/399 = 2 places for 3 warriors; with 100,
// 800/199 = 4 places hold 3; a duel in 300 cells has 300/199 = 1 place for its 2.
TEST(SettingsLimits, FitFaultsSayWhyTheWarriorsCannotFight) {
    struct TCase {
        const char* mWhat;
        std::int32_t mCoreSize;
        std::int32_t mPSpaceSize;
        std::int32_t mMaxLength;
        TSimulatorBattleType mType;
        std::vector<std::int32_t> mLengths;
        std::string mFault; // "" when they fit
    };
    const TCase cases[] = {
        {"standard", 8000, 500, 100, sbt_multi, {4, 1, 8}, ""},
        {"P-space beyond the core",
         800,
         900,
         100,
         sbt_multi,
         {4},
         "The P-space size (900) is larger than the core size (800)."},
        {"too long",
         8000,
         500,
         3,
         sbt_multi,
         {4, 1},
         "Warrior 1 (w1) has 4 instructions; the maximum warrior length is 3."},
        {"three in a small core",
         800,
         50,
         200,
         sbt_multi,
         {4, 1, 8},
         "A core of 800 cells has room for 2 warriors of a maximum warrior length of 200 (each "
         "takes 399 cells); the battle has 3."},
        {"three just fit", 800, 50, 100, sbt_multi, {4, 1, 8}, ""},
        {"a duel needs two places",
         300,
         18,
         100,
         sbt_duel,
         {4},
         "A core of 300 cells has room for 1 warrior of a maximum warrior length of 100 (each "
         "takes 199 cells); a duel needs 2."},
    };
    for (const TCase& c : cases) {
        TsimulatorSettings settings;
        settings.SetCoreSize(c.mCoreSize);
        settings.SetPSpaceSize(c.mPSpaceSize);
        settings.SetMaxWarriorSize(c.mMaxLength);
        settings.SetBattleType(c.mType);
        std::vector<TSettingsWarrior> warriors;
        for (std::int32_t length : c.mLengths) {
            warriors.push_back({"w" + std::to_string(warriors.size() + 1), length});
        }
        const std::vector<std::string> faults = SettingsFitFaults(settings, warriors);
        if (c.mFault.empty()) {
            // gtest streams the message only when the expectation fails, so faults.front() is read
            // only when faults is not empty.
            EXPECT_TRUE(faults.empty()) << c.mWhat << ": " << faults.front();
        } else {
            // A wrong count ends the whole test here, before faults.front() is read.
            ASSERT_EQ(faults.size(), 1u) << c.mWhat;
            EXPECT_EQ(faults.front(), c.mFault) << c.mWhat;
        }
    }
}

} // namespace
