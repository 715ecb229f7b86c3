// The sound of a battle rendered without the windows into a WAV file.
#include "audio/battle_sound_render.h"

#include "tests/audio/sound_battles.h"
#include "tests/audio/sound_figures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test renders into a folder under the system temporary directory named after the process id,
// so separate test processes do not share files; TearDown removes it and everything in it.
class BattleSoundRender : public testing::Test {
protected:
    void SetUp() override {
        mFolder = fs::temp_directory_path() / ("quorvane-render-" + std::to_string(getpid()));
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    std::string PathOf(const std::string& ParaName) const { return (mFolder / ParaName).string(); }

    // Reads a WAV back: its format, and its samples as floats.
    static sound_figures::TStereo ReadWave(const std::string& ParaPath, SF_INFO& ParaInfo) {
        // sf_open in read mode fills ParaInfo, and libsndfile expects its format field to be zero
        // when reading a WAV, so any earlier contents are cleared.
        ParaInfo = {};
        SNDFILE* file = sf_open(ParaPath.c_str(), SFM_READ, &ParaInfo);
        // EXPECT rather than ASSERT lets the helper return an empty sound, which fails the checks
        // that follow.
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (file == nullptr) {
            return {};
        }
        // The samples are interleaved, so the buffer needs frames times channels floats: 88200
        // stereo frames need 176400.
        sound_figures::TStereo sound(static_cast<std::size_t>(ParaInfo.frames * ParaInfo.channels));
        // sf_readf_float counts in frames, not samples, so it is passed ParaInfo.frames.
        sf_readf_float(file, sound.data(), ParaInfo.frames);
        sf_close(file);
        return sound;
    }

    static std::string Bytes(const std::string& ParaPath) {
        std::ifstream file(ParaPath, std::ios::binary);
        // Reads the whole file into a string, so two renders can be compared byte for byte.
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path mFolder;
};

// Two seconds of the dwarf against the imp at 1000 cycles per second: a
// 44.1 kHz stereo 16-bit WAV, as long as asked for plus the fade at the end,
// sounding from the start, without offset or clipping; the same battle twice
// gives the same file.
TEST_F(BattleSoundRender, WritesTheRoundAsAStereoWave) {
    TBattleSoundOptions options = sound_battles::FixedStarts(1000.0);
    // With 2 seconds at 1000 cycles per second the render covers 2 × 1000 = 2000 cycles, which is
    // checked next.
    options.mMaxSeconds = 2.0;
    const std::vector<TRedcodeWarrior> warriors =
        sound_battles::ShippedWarriors({"dwarf.red", "imp.red"});
    TBattleSoundResult result;
    std::string error;
    ASSERT_TRUE(RenderBattleSound(TsimulatorSettings(), warriors, options, PathOf("first.wav"),
                                  result, error))
        << error;
    EXPECT_EQ(result.mCycles, 2000);

    SF_INFO info;
    const sound_figures::TStereo sound = ReadWave(PathOf("first.wav"), info);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The frame count reported in the result must match what is on disk.
    EXPECT_EQ(info.frames, result.mFrames);
    // The 0.3 s tolerance leaves room for the fade after the requested 2 seconds.
    EXPECT_NEAR(result.mSeconds, 2.0, 0.3);
    // 4410 frames is 0.1 s at 44100 Hz, so the left channel must be sounding within the first
    // tenth of a second.
    EXPECT_LT(sound_figures::FirstSound(sound, 0), 4410U);
    // A mean near zero means the sound carries no constant offset.
    EXPECT_LT(std::fabs(sound_figures::Mean(sound, 0, sound_figures::Whole(sound))), 0.01);
    EXPECT_EQ(sound_figures::FullScaleSamples(sound), 0U);
    EXPECT_EQ(sound[sound.size() - 1], 0.0F) << "the sound fades out at the end";

    ASSERT_TRUE(RenderBattleSound(TsimulatorSettings(), warriors, options, PathOf("second.wav"),
                                  result, error))
        << error;
    // Rendering the same battle twice must give identical bytes, with no timing or randomness in
    // the output.
    EXPECT_EQ(Bytes(PathOf("first.wav")), Bytes(PathOf("second.wav")));
}

// Without a length the whole round is heard, however short the settings make it.
TEST_F(BattleSoundRender, HearsTheWholeRoundByDefault) {
    TsimulatorSettings settings;
    // No mMaxSeconds is set, so the round's 30 cycles decide the length: 30 / 25 = 1.2 seconds.
    settings.SetMaxCycles(30);
    TBattleSoundResult result;
    std::string error;
    ASSERT_TRUE(RenderBattleSound(settings, sound_battles::ShippedWarriors({"imp.red", "imp.red"}),
                                  sound_battles::FixedStarts(25.0), PathOf("round.wav"), result,
                                  error))
        << error;
    EXPECT_EQ(result.mCycles, 30);
    EXPECT_NEAR(result.mSeconds, 30.0 / 25.0, 0.4);
}

// Options out of the controls' ranges, no warriors, a battle the simulator
// refuses and a file that cannot be written: a clear reason, and no file.
TEST_F(BattleSoundRender, RefusesWhatItCannotRender) {
    // Each case spoils exactly one of the four inputs through mSpoil; the generic lambdas below
    // convert to this std::function signature.
    struct TCase {
        const char* mWhat;
        std::function<void(TBattleSoundOptions&, TsimulatorSettings&, std::vector<TRedcodeWarrior>&,
                           std::string&)>
            mSpoil;
        const char* mReason;
    };
    // Numeric cases sit just past a limit, such as frequency 1001 or max sounds 101, so each one
    // tests a boundary.
    const TCase cases[] = {
        {"no speed",
         [](auto& ParaOptions, auto&, auto&, auto&) { ParaOptions.mCyclesPerSecond = 0.0; },
         "speed"},
        {"endless speed",
         [](auto& ParaOptions, auto&, auto&, auto&) {
             ParaOptions.mCyclesPerSecond = std::numeric_limits<double>::infinity();
         },
         "speed"},
        {"frequency 0", [](auto& ParaOptions, auto&, auto&, auto&) { ParaOptions.mFrequency = 0; },
         "frequency"},
        {"frequency 1001",
         [](auto& ParaOptions, auto&, auto&, auto&) { ParaOptions.mFrequency = 1001; },
         "frequency"},
        {"max sounds -1",
         [](auto& ParaOptions, auto&, auto&, auto&) { ParaOptions.mMaxSounds = -1; }, "max sounds"},
        {"max sounds 101",
         [](auto& ParaOptions, auto&, auto&, auto&) { ParaOptions.mMaxSounds = 101; },
         "max sounds"},
        {"panorama 101",
         [](auto& ParaOptions, auto&, auto&, auto&) { ParaOptions.mPanorama = 101; }, "panorama"},
        {"negative length",
         [](auto& ParaOptions, auto&, auto&, auto&) { ParaOptions.mMaxSeconds = -1.0; }, "length"},
        {"no warriors", [](auto&, auto&, auto& ParaWarriors, auto&) { ParaWarriors.clear(); },
         "no warriors"},
        {"bad settings",
         [](auto&, auto& ParaSettings, auto&, auto&) { ParaSettings.SetCoreSize(0); }, "settings"},
        {"no such folder",
         [](auto&, auto&, auto&, auto& ParaPath) { ParaPath += "/missing/folder/sound.wav"; },
         "cannot write"},
    };
    // Options, settings, warriors and path are rebuilt for every case, so a spoil from one case
    // never leaks into the next.
    for (const TCase& refused : cases) {
        TBattleSoundOptions options = sound_battles::FixedStarts(25.0);
        options.mMaxSeconds = 0.5;
        TsimulatorSettings settings;
        std::vector<TRedcodeWarrior> warriors =
            sound_battles::ShippedWarriors({"imp.red", "dwarf.red"});
        std::string path = PathOf("refused.wav");
        // The "no such folder" case appends below refused.wav, a file name that is not a folder,
        // so the path cannot be created.
        refused.mSpoil(options, settings, warriors, path);
        TBattleSoundResult result;
        std::string error;
        EXPECT_FALSE(RenderBattleSound(settings, warriors, options, path, result, error))
            << refused.mWhat;
        // Only a keyword of the reason is required in the error, so the rest of the message may
        // change.
        EXPECT_NE(error.find(refused.mReason), std::string::npos) << refused.mWhat << ": " << error;
        // A refused render must leave no file at the path, not even a partial one.
        EXPECT_FALSE(fs::exists(path)) << refused.mWhat;
    }
}

} // namespace
