// The tournament modes in-process: which files a set names, how untrusted names
// and authors are written into JSON and CSV, and results that do not depend on the
// number of jobs; a cancelled run.

#include "battle/battle_tournament.h"
#include "battle_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

using namespace battle_test;
using testing::HasSubstr;

TEST(JsonQuoted, EscapesWhatJsonRequiresAndKeepsTheRestReadable) {
    const struct {
        std::string mText;
        const char* mExpected;
    } cases[] = {
        {"Imp", "\"Imp\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab\r", "\"line\\nbreak\\ttab\\r\""},
        {std::string("nul\0bell\a", 9), "\"nul\\u0000bell\\u0007\""},
        {"esc\x1b[2J", "\"esc\\u001b[2J\""},
        {"Fran\xc3\xa7ois", "\"Fran\xc3\xa7ois\""}, // UTF-8 kept
        {"Fran\xe7ois", "\"Fran\\u00e7ois\""},      // Latin-1 byte
        {"cut \xe2\x82", "\"cut \\u00e2\\u0082\""}, // sequence cut short
        {"over\xc0\xaf", "\"over\\u00c0\\u00af\""}, // overlong form
        {"surrogate\xed\xa0\x80", "\"surrogate\\u00ed\\u00a0\\u0080\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonQuoted(c.mText), c.mExpected) << c.mText;
}

// Names and authors in the text output: nothing a reader could take for the end of a
// line survives; everything else stays as it is.
TEST(PrintableText, LeavesNoLineBreakAndKeepsTheRest) {
    const struct {
        std::string mText;
        const char* mExpected;
    } cases[] = {
        {"Imp", "Imp"},
        {"back\\slash \"quoted\"\ttab", "back\\slash \"quoted\"\ttab"},
        {"line\nbreak\r", "line\\nbreak\\r"},
        {std::string("nul\0bell\a\x1e\x7f", 11), "nul\\x00bell\\x07\\x1e\\x7f"},
        {"Fran\xc3\xa7ois", "Fran\xc3\xa7ois"},  // UTF-8 kept
        {"next\xc2\x85line", "next\\u0085line"}, // C1 control in UTF-8
        {"sep\xe2\x80\xa8"
         "arated",
         "sep\\u2028arated"}, // line separator
        {"evil\xe2\x80\xae"
         "txt.exe",
         "evil\\u202etxt.exe"},                              // right-to-left override
        {"Latin-1 \xe7 and \x85", "Latin-1 \xe7 and \\x85"}, // C1 control as a byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.mText), c.mExpected) << c.mText;
}

// CSV fields: one encoding (UTF-8, Latin-1 bytes converted), control characters
// escaped as in the text output, and a field a spreadsheet would run quoted.
TEST(CsvField, EscapesControlsWritesUtf8AndQuotesFormulas) {
    const struct {
        std::string mText;
        const char* mExpected;
    } cases[] = {
        {"Imp", "Imp"},
        {"a, b", "\"a, b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"clear\x1b[2J", "clear\\x1b[2J"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"line\nbreak", "line\\nbreak"},
        {"Latin-1 \xe7", "Latin-1 \xc3\xa7"},
        {"Fran\xc3\xa7ois", "Fran\xc3\xa7ois"},
        {"=HYPERLINK(1)", "\"=HYPERLINK(1)\""},
        {"+1", "\"+1\""},
        {"-cmd", "\"-cmd\""},
        {"@SUM(A1)", "\"@SUM(A1)\""},
        {"a=b", "a=b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.mText), c.mExpected) << c.mText;
}

class Tournament : public TWarriorFolder {
protected:
    TBattleOptions mOptions;

    void SetUp() override {
        TWarriorFolder::SetUp();
        mOptions.mRounds = 6;
        mOptions.mCycles = 2000;
        mOptions.mSeed = 11;
        mOptions.mScoring = sst_wins_plus_ties;
    }

    int Run(std::string& ParaOut, std::string& ParaErr) const {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunTournamentProgram(mOptions, out, err);
        ParaOut = out.str();
        ParaErr = err.str();
        return status;
    }
};

TEST_F(Tournament, FolderGivesItsWarriorFilesInNameOrder) {
    Write("b.RED", ImpSource);
    Write("a.rc", ImpSource);
    Write("c.bin", "");
    Write("notes.txt", "not a warrior");
    Write("README", "not a warrior");
    fs::create_directories(mFolder / "sub.red");
    Write("sub.red/inner.red", ImpSource);
    const std::string single = Write("single.txt", ImpSource);
    std::ostringstream err;
    const std::vector<std::string> files =
        ExpandWarriorSet({mFolder.string(), single, (mFolder / "missing").string()}, err);
    EXPECT_EQ(files, (std::vector<std::string>{
                         (mFolder / "a.rc").string(), (mFolder / "b.RED").string(),
                         (mFolder / "c.bin").string(), single, (mFolder / "missing").string()}));
    // A folder named as a warrior is no warrior file: said, not passed over.
    EXPECT_EQ(err.str(), (mFolder / "sub.red").string() + ": a folder; left out.\n");
}

TEST_F(Tournament, NamesAndAuthorsAreQuotedInCsv) {
    mOptions.mBench = true;
    mOptions.mCsv = true;
    mOptions.mWarriorFiles = {
        Write("odd.red", ";name Imp, \"the\" first\n;author A\nmov.i $0, $1\n"),
        Write("dat.red", LoneDatSource)};
    std::string out;
    std::string err;
    ASSERT_EQ(Run(out, err), 0) << err;
    // The lone DAT is benchmarked against the imp: it loses every round.
    EXPECT_EQ(out, "file,name,author,wins,losses,ties,score\n" + (mFolder / "odd.red").string() +
                       ",\"Imp, \"\"the\"\" first\",A,0,6,0,0.00\n");
}

// Every job count gives the output of one, in both modes and every form. Ten
// warriors make 45 pairs, more than one stretch of battles drawn at a time.
TEST_F(Tournament, ResultsDoNotDependOnTheNumberOfJobs) {
    std::vector<std::string> set;
    for (const char* copy : {"1", "2", "3"})
        for (const auto& [name, source] :
             {std::pair{"imp", ImpSource}, {"dwarf", DwarfSource}, {"splitter", SplitterSource}})
            set.push_back(Write(name + std::string(copy) + ".red", source));
    set.push_back(Write("dat.red", LoneDatSource));
    for (const bool bench : {true, false}) {
        for (const bool json : {false, true}) {
            mOptions.mBench = bench;
            mOptions.mRoundRobin = !bench;
            mOptions.mJson = json;
            mOptions.mWarriorFiles = set;
            std::string expected;
            std::string err;
            mOptions.mJobs = 1;
            ASSERT_EQ(Run(expected, err), 0) << err;
            for (const std::int32_t jobs : {2, 3, 8}) {
                mOptions.mJobs = jobs;
                std::string out;
                ASSERT_EQ(Run(out, err), 0) << err;
                EXPECT_EQ(out, expected)
                    << "bench " << bench << ", json " << json << ", jobs " << jobs;
            }
        }
    }
}

// A cancel stops battles under way, however long, and starts no more: set before
// the run or during it, the run ends without results and says it was cancelled.
TEST_F(Tournament, CancelStopsThePairBattles) {
    TBattleSetup setup;
    setup.mSettings.SetMaxRounds(100000);
    TLoadedWarrior imp;
    std::string error;
    ASSERT_TRUE(
        LoadBattleWarrior(Write("imp.red", ImpSource), setup.mAssemblerSettings, imp, error))
        << error;
    const std::vector<TLoadedWarrior> roster{imp, imp, imp};
    const std::vector<TBattlePairing> pairings{{0, 1}, {0, 2}, {1, 2}};
    TThreadBattleExecutor executor(2);
    for (const bool setBefore : {true, false}) {
        std::atomic<bool> cancel{setBefore};
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            cancel = true;
        });
        std::size_t heard = 0;
        error.clear();
        const bool ran = RunPairBattles(
            setup, roster, pairings, executor,
            [&heard](std::size_t, const TPairBattleResult&) { ++heard; }, error, &cancel);
        canceller.join();
        EXPECT_FALSE(ran) << "set before: " << setBefore;
        EXPECT_EQ(error, "Cancelled.");
        EXPECT_EQ(heard, 0u);
    }
}

} // namespace
