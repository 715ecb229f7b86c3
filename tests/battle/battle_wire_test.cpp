// The messages of an MPI run: a run, works and results come out of their bytes as
// they went in, a work fought from a decoded run ends as it does from the original,
// and damaged bytes are refused, never read past.

#include "battle/battle_wire.h"

#include "battle/battle_work_simulator.h"
#include "battle_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace battle_test;

// Each field the run carries is set here, including a negative fixed position and a seed that uses
// all 64 bits. A decode that lost a field, narrowed it or dropped its sign would then show in the
// comparisons below.
class BattleWire : public testing::Test {
protected:
    TBattleSetup mSetup;
    // Order matters: the tests rely on index 0 being the imp carrying PIN 7, and the works below
    // name warriors by these indices.
    std::vector<TLoadedWarrior> mRoster; // imp (PIN 7), dwarf, P-space reader

    void SetUp() override {
        mSetup.mSettings.SetCoreSize(800);
        mSetup.mSettings.SetMaxWarriorSize(20);
        mSetup.mSettings.SetMaxCycles(3000);
        mSetup.mSettings.SetScoringType(sst_survivors);
        mSetup.mSeed = 0xFEDCBA9876543210u;
        mSetup.mFixedPosition = -50;
        // Only the first round's starts are given. Later rounds take their placements from the
        // seed, which is why a work starting after round 0 is also fought below.
        mSetup.mFirstRoundStarts = {0, 750};
        mSetup.mAssemblerSettings.mCoreSize = 800;
        const std::string pinnedImp = std::string(ImpSource) + "pin 7\n";
        for (const std::string& source :
             {pinnedImp, std::string(DwarfSource), std::string(PSpaceReaderSource)}) {
            TLoadedWarrior warrior;
            std::string error;
            ASSERT_TRUE(
                AssembleBattleWarrior("w.red", source, mSetup.mAssemblerSettings, warrior, error))
                << error;
            mRoster.push_back(std::move(warrior));
        }
    }

    // Builds a new simulator for each call, so the fight on the original run and the fight on the
    // decoded run share no state.
    static TBattleWorkResult Fight(const TBattleSetup& ParaSetup,
                                   const std::vector<TLoadedWarrior>& ParaRoster,
                                   const TBattleWork& ParaWork) {
        TBattleWorkSimulator simulator(ParaSetup);
        return simulator.Fight(ParaRoster, ParaWork, nullptr);
    }
};

TEST_F(BattleWire, RunComesBackAsItWentAndFightsTheSame) {
    TBattleSetup setup;
    std::vector<TLoadedWarrior> roster;
    std::string error;
    // Encodes and decodes in one step. The decoded setup and roster are new objects, compared
    // field by field with the fixture's.
    ASSERT_TRUE(DecodeBattleRun(EncodeBattleRun(mSetup, mRoster), setup, roster, error)) << error;
    EXPECT_EQ(setup.mSettings.CoreSize(), 800);
    EXPECT_EQ(setup.mSettings.MaxWarriorSize(), 20);
    EXPECT_EQ(setup.mSettings.ScoringType(), sst_survivors);
    EXPECT_EQ(setup.mSeed, mSetup.mSeed);
    EXPECT_EQ(setup.mFixedPosition, mSetup.mFixedPosition);
    EXPECT_EQ(setup.mFirstRoundStarts, mSetup.mFirstRoundStarts);
    ASSERT_EQ(roster.size(), mRoster.size());
    for (std::size_t i = 0; i < roster.size(); ++i) {
        EXPECT_EQ(roster[i].mWarrior.Instructions(), mRoster[i].mWarrior.Instructions());
        EXPECT_EQ(roster[i].mWarrior.InstructionStart(), mRoster[i].mWarrior.InstructionStart());
        EXPECT_EQ(roster[i].mPin, mRoster[i].mPin);
        EXPECT_EQ(roster[i].mFile, "") << "no file travels";
    }
    EXPECT_EQ(roster[0].mPin, 7);
    // Works fought with the decoded run end as with the original, a stretch after
    // round 0 included (its placements come from the seed).
    for (const TBattleWork& work : {TBattleWork{{1, 0}, 3, 0, 12}, TBattleWork{{2, 0}, 8, 5, 9}}) {
        const TBattleWorkResult here = Fight(mSetup, mRoster, work);
        const TBattleWorkResult there = Fight(setup, roster, work);
        // Cycles and each warrior's points and wins are compared, not the whole result.
        EXPECT_EQ(there.mStatistics.mCycles, here.mStatistics.mCycles);
        ASSERT_EQ(there.mWarriors.size(), here.mWarriors.size());
        for (std::size_t k = 0; k < here.mWarriors.size(); ++k) {
            EXPECT_EQ(there.mWarriors[k].mPoints, here.mWarriors[k].mPoints);
            EXPECT_EQ(there.mWarriors[k].mWins, here.mWarriors[k].mWins);
        }
    }
}

TEST_F(BattleWire, WorksAndResultsComeBackAsTheyWent) {
    // The second work uses a number beyond 32 bits, three warriors and the stream 2^40, so any
    // 64-bit field that kept only its low bits would differ.
    const std::vector<TNumberedWork> works = {
        {0, {{1, 0}, 3, 0, 12}}, {123456789012u, {{2, 0, 1}, std::uint64_t{1} << 40, 7, 5}}};
    std::vector<TNumberedWork> decodedWorks;
    std::string error;
    ASSERT_TRUE(DecodeWorks(EncodeWorks(works), mRoster.size(), decodedWorks, error)) << error;
    ASSERT_EQ(decodedWorks.size(), works.size());
    for (std::size_t i = 0; i < works.size(); ++i) {
        EXPECT_EQ(decodedWorks[i].first, works[i].first);
        EXPECT_EQ(decodedWorks[i].second.mWarriors, works[i].second.mWarriors);
        EXPECT_EQ(decodedWorks[i].second.mStream, works[i].second.mStream);
        EXPECT_EQ(decodedWorks[i].second.mFirstRound, works[i].second.mFirstRound);
        EXPECT_EQ(decodedWorks[i].second.mRounds, works[i].second.mRounds);
    }

    TBattleWorkResult fought;
    // The second warrior's -1 points and 5 ties test that signed values and the third field
    // survive.
    fought.mWarriors = {{300, 100, 0}, {-1, 0, 5}};
    // The cycle and instruction counts both exceed 32 bits.
    fought.mStatistics = {100, 1234567890123, 9876543210987};
    fought.mPSpaceRead = true;
    TBattleWorkResult refused;
    refused.mError = "The settings cannot run a battle:\nno.";
    // All three kinds of result travel: a fought one, a dropped one (no value) and a refused one
    // whose error holds a line break.
    const std::vector<TNumberedResult> results = {{4, fought}, {5, std::nullopt}, {6, refused}};
    std::vector<TNumberedResult> decoded;
    ASSERT_TRUE(DecodeResults(EncodeResults(results), decoded, error)) << error;
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0].first, 4u);
    ASSERT_TRUE(decoded[0].second);
    EXPECT_EQ(decoded[0].second->mStatistics.mCycles, 1234567890123);
    EXPECT_EQ(decoded[0].second->mStatistics.mInstructions, 9876543210987);
    EXPECT_TRUE(decoded[0].second->mPSpaceRead);
    ASSERT_EQ(decoded[0].second->mWarriors.size(), 2u);
    EXPECT_EQ(decoded[0].second->mWarriors[1].mPoints, -1);
    EXPECT_EQ(decoded[0].second->mWarriors[1].mTies, 5);
    EXPECT_FALSE(decoded[1].second) << "a dropped work stays dropped";
    ASSERT_TRUE(decoded[2].second);
    EXPECT_EQ(decoded[2].second->mError, refused.mError);
}

// Every message cut short anywhere, or with a byte too many, is refused; so is a work
// that names a warrior the roster lacks.
TEST_F(BattleWire, DamagedMessagesAreRefused) {
    TBattleWorkResult fought;
    fought.mWarriors = {{3, 1, 0}, {0, 0, 0}};
    const TWireBytes run = EncodeBattleRun(mSetup, mRoster);
    const TWireBytes works = EncodeWorks({{0, {{1, 0}, 3, 0, 12}}, {1, {{2, 0}, 4, 0, 12}}});
    const TWireBytes results = EncodeResults({{0, fought}, {1, std::nullopt}});
    // Kind 0 decodes a run, 1 works and 2 results. Each decode must succeed exactly when it leaves
    // the error empty, so no failure goes unreported.
    const auto decodes = [this](const TWireBytes& ParaBytes, int ParaKind) {
        std::string error;
        TBattleSetup setup;
        std::vector<TLoadedWarrior> roster;
        std::vector<TNumberedWork> decodedWorks;
        std::vector<TNumberedResult> decodedResults;
        const bool fine = ParaKind == 0 ? DecodeBattleRun(ParaBytes, setup, roster, error)
                          : ParaKind == 1
                              ? DecodeWorks(ParaBytes, mRoster.size(), decodedWorks, error)
                              : DecodeResults(ParaBytes, decodedResults, error);
        EXPECT_EQ(fine, error.empty());
        return fine;
    };
    const TWireBytes* messages[] = {&run, &works, &results};
    for (int kind = 0; kind < 3; ++kind) {
        const TWireBytes& whole = *messages[kind];
        ASSERT_TRUE(decodes(whole, kind)) << kind;
        // Every prefix, from no bytes up to one byte short, must be refused. Each decoder
        // therefore has to check the length before every read and demand the whole message.
        for (std::size_t length = 0; length < whole.size(); ++length)
            EXPECT_FALSE(decodes(TWireBytes(whole.begin(), whole.begin() + length), kind))
                << "message " << kind << " cut to " << length << " bytes";
        // One trailing zero byte must also be refused: a decoder has to consume the message
        // exactly.
        TWireBytes longer = whole;
        longer.push_back(0);
        EXPECT_FALSE(decodes(longer, kind)) << kind;
    }
    std::vector<TNumberedWork> decoded;
    std::string error;
    // With a roster of two, the second work's warrior 2 is out of range. Above, the same bytes
    // passed against the fixture's roster of three.
    EXPECT_FALSE(DecodeWorks(works, 2, decoded, error)) << "warrior 2 of a roster of two";
    EXPECT_EQ(error, "a message of another process is damaged: a work names a warrior beyond the "
                     "roster");
}

} // namespace
