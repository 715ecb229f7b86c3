// quorvane-battle --sound run as a real process: the WAV file it writes (its rate,
// channels and length), that the placement options decide what is heard, and the
// refusals of options it cannot honour, which write no file.

#include "../support/program_run.h"
#include "battle_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace battle_test;
using testing::HasSubstr;

class BattleSound : public TWarriorFolder {
protected:
    void SetUp() override {
        TWarriorFolder::SetUp();
        mImp = Write("imp.red", ImpSource);
        mDwarf = Write("dwarf.red", DwarfSource);
    }

    program_run::TProgramRun Run(const std::vector<std::string>& ParaArguments) const {
        return program_run::RunProgram(QUORVANE_BATTLE_PATH, ParaArguments, mFolder);
    }

    std::string PathOf(const std::string& ParaName) const { return (mFolder / ParaName).string(); }

    std::string mImp;
    std::string mDwarf;
};

struct TWaveInfo {
    int mRate = 0;
    int mChannels = 0;
    sf_count_t mFrames = 0;
};

TWaveInfo ReadWaveInfo(const std::string& ParaPath) {
    SF_INFO info{};
    SNDFILE* file = sf_open(ParaPath.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    sf_close(file);
    return {info.samplerate, info.channels, info.frames};
}

// A disk that fills up in the middle of the file: the program is run with a file size
// limit (and the signal of going past it ignored, so that the write fails instead),
// the write fails, and what was written of the file is removed.
TEST_F(BattleSound, AFileCutShortIsRemoved) {
    const std::string wave = PathOf("cut.wav");
    std::string command = "ulimit -f 16; trap '' XFSZ; exec '" + std::string(QUORVANE_BATTLE_PATH) +
                          "' --sound '" + wave + "' --seconds 20 '" + mImp + "' '" + mDwarf + "'";
    const program_run::TProgramRun run =
        program_run::RunProgram("/bin/sh", {"-c", command}, mFolder);
    EXPECT_EQ(run.mExitCode, 2) << run.mErr;
    EXPECT_THAT(run.mErr, HasSubstr("cannot write \"" + wave + "\""));
    EXPECT_FALSE(std::filesystem::exists(wave));
}

// 2 s at 100 cycles per second: 200 cycles of the round, then the last note's
// margin and the fade out.
TEST_F(BattleSound, WritesTheFirstRoundAsStereoWave) {
    const std::string wave = PathOf("battle.wav");
    const program_run::TProgramRun run =
        Run({"--sound", wave, "--speed", "100", "--seconds", "2", "--seed", "7", mImp, mDwarf});
    ASSERT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(run.mOut.rfind("Wrote 200 cycles of the first round, 2.", 0), 0u) << run.mOut;
    const TWaveInfo info = ReadWaveInfo(wave);
    EXPECT_EQ(info.mRate, 44100);
    EXPECT_EQ(info.mChannels, 2);
    EXPECT_GE(info.mFrames, 2 * 44100);
    EXPECT_LE(info.mFrames, 2 * 44100 + 44100 / 2);
}

// The battle's settings and placement options decide what is heard: a round cut to
// 50 cycles is heard for 50; the same seed gives the same file byte for byte, another
// seed or -F other starts and so another sound. (A note stands for a thousandth of
// the core, taken modulo the scale, so two starts can sound alike: 7 and 9 do not,
// and 8 cells on is the next note.)
TEST_F(BattleSound, SettingsAndPlacementDecideWhatIsHeard) {
    const auto render = [&](const std::string& ParaName, std::vector<std::string> ParaMore) {
        std::vector<std::string> arguments = {"--sound", PathOf(ParaName), "--speed",
                                              "100",     "--seconds",      "1"};
        arguments.insert(arguments.end(), ParaMore.begin(), ParaMore.end());
        arguments.insert(arguments.end(), {mImp, mDwarf});
        const program_run::TProgramRun run = Run(arguments);
        EXPECT_EQ(run.mExitCode, 0) << run.mErr;
        return run;
    };
    EXPECT_THAT(render("short.wav", {"-c", "50"}).mOut, HasSubstr("Wrote 50 cycles"));
    render("first.wav", {"--seed", "7"});
    render("again.wav", {"--seed", "7"});
    render("other.wav", {"--seed", "9"});
    render("fixed.wav", {"-F", "4000"});
    render("moved.wav", {"-F", "4008"});
    // Compared as truths: a failure would otherwise print a second of samples.
    const std::string first = program_run::ReadWholeFile(PathOf("first.wav"));
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(program_run::ReadWholeFile(PathOf("again.wav")) == first);
    EXPECT_FALSE(program_run::ReadWholeFile(PathOf("other.wav")) == first);
    EXPECT_FALSE(program_run::ReadWholeFile(PathOf("moved.wav")) ==
                 program_run::ReadWholeFile(PathOf("fixed.wav")));
}

TEST_F(BattleSound, RefusesWhatItCannotHonourAndWritesNothing) {
    const std::string wave = PathOf("refused.wav");
    const struct {
        std::vector<std::string> mArguments;
        const char* mMessage;
    } cases[] = {
        {{"--frequency", "0"}, "--frequency 0: the frequency must be 1..1000."},
        {{"--frequency", "1001"}, "--frequency 1001: the frequency must be 1..1000."},
        {{"--panorama", "101"}, "--panorama 101: the panorama must be 0..100."},
        {{"--max-sounds", "0"}, "--max-sounds 0: the most warriors heard at once must be 1..100."},
        {{"--speed", "0"}, "--speed 0: the speed in cycles per second must be 1..80000."},
        {{"--speed", "80001"}, "--speed 80001: the speed in cycles per second must be 1..80000."},
        {{"--seconds", "0"}, "--seconds 0: the length in seconds must be 1..3600."},
        {{"--seconds", "3601"}, "--seconds 3601: the length in seconds must be 1..3600."},
        {{"--round-robin"},
         "Give at most one of --bench, --round-robin, --optimize, --optima "
         "and --sound."},
        {{"--duel"}, "--sound renders one battle of all the warriors"},
        {{"--json"}, "--sound renders one battle of all the warriors"},
        {{"-r", "2000000"}, "-r 2000000: the rounds must be 1..1000000."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--sound", wave};
        arguments.insert(arguments.end(), c.mArguments.begin(), c.mArguments.end());
        arguments.insert(arguments.end(), {mImp, mDwarf});
        const program_run::TProgramRun run = Run(arguments);
        EXPECT_EQ(run.mExitCode, 2) << c.mMessage;
        EXPECT_THAT(run.mErr, HasSubstr(c.mMessage));
        EXPECT_FALSE(std::filesystem::exists(wave)) << c.mMessage;
    }

    const program_run::TProgramRun alone = Run({"--speed", "50", mImp, mDwarf});
    EXPECT_EQ(alone.mExitCode, 2);
    EXPECT_THAT(alone.mErr, HasSubstr("--speed, --frequency, --max-sounds, --panorama and "
                                      "--seconds go with --sound."));
    const program_run::TProgramRun unwritable =
        Run({"--sound", PathOf("no/such/folder.wav"), mImp, mDwarf});
    EXPECT_EQ(unwritable.mExitCode, 2);
    EXPECT_THAT(unwritable.mErr, HasSubstr("cannot write"));
    const program_run::TProgramRun broken =
        Run({"--sound", wave, mImp, Write("bad.red", "jmp nowhere\n")});
    EXPECT_EQ(broken.mExitCode, 2);
    EXPECT_THAT(broken.mErr, HasSubstr("No sound is rendered."));
    EXPECT_FALSE(std::filesystem::exists(wave));
}

} // namespace
