#include "audio/audio_labels.h"

#include <gtest/gtest.h>

namespace {

struct TVolumeCase {
    int mPosition;
    const char* mSeparator;
    const char* mExpected;
};

class AudioVolumeLabel : public testing::TestWithParam<TVolumeCase> {};

TEST_P(AudioVolumeLabel, ShowsGainAndDecibels) {
    const TVolumeCase& volumeCase = GetParam();
    EXPECT_EQ(VolumeLabelText(VolumeFromPosition(volumeCase.mPosition), volumeCase.mSeparator),
              volumeCase.mExpected);
}

INSTANTIATE_TEST_SUITE_P(Positions, AudioVolumeLabel,
                         testing::Values(TVolumeCase{100000, ",", "Volume: 1,00 equals 0 dB"},
                                         TVolumeCase{100000, ".", "Volume: 1.00 equals 0 dB"},
                                         TVolumeCase{50000, ",", "Volume: 0,50 equals -6 dB"},
                                         TVolumeCase{50000, ".", "Volume: 0.50 equals -6 dB"},
                                         TVolumeCase{0, ",", "Volume: 0 equals -oo dB"},
                                         // 0.1: -20 dB; 0.25: -12.04 dB, two digits.
                                         TVolumeCase{10000, ".", "Volume: 0.10 equals -20 dB"},
                                         TVolumeCase{25000, ",", "Volume: 0,25 equals -12 dB"},
                                         // 0.79433 is about -2.0 dB: trailing zero dropped.
                                         TVolumeCase{79433, ",", "Volume: 0,79 equals -2 dB"},
                                         // 0.9: -0.915 dB, to a tenth of a decibel.
                                         TVolumeCase{90000, ",", "Volume: 0,90 equals -0,9 dB"},
                                         // 0.7: -3.098 dB, two significant digits.
                                         TVolumeCase{70000, ".", "Volume: 0.70 equals -3.1 dB"},
                                         // 0.123 rounds to two significant digits first.
                                         TVolumeCase{12345, ".", "Volume: 0.12 equals -18 dB"},
                                         // 0.004: two decimals show 0.00; -48 dB.
                                         TVolumeCase{400, ".", "Volume: 0.00 equals -48 dB"},
                                         // The lowest step, -100 dB, no longer fits two digits.
                                         TVolumeCase{1, ",", "Volume: 0,00 equals -1E02 dB"},
                                         // Just below full volume: no tiny decibels.
                                         TVolumeCase{99999, ",", "Volume: 1,00 equals 0 dB"},
                                         TVolumeCase{99990, ".", "Volume: 1.00 equals 0 dB"},
                                         TVolumeCase{99000, ".", "Volume: 0.99 equals -0.1 dB"}));

TEST(AudioGeneralTwoDigitText, SwitchesNotationByMagnitude) {
    struct TCase {
        double mValue;
        const char* mExpected;
    };
    const TCase cases[] = {
        {0.0, "0"},          {-6.0206, "-6"},      {99.4, "99"},          {99.6, "1E02"},
        {-123.0, "-1.2E02"}, {0.00012, "0.00012"}, {0.000012, "1.2E-05"}, {1.06e10, "1.1E10"},
        {-0.5, "-0.5"}};
    for (const TCase& textCase : cases) {
        EXPECT_EQ(GeneralTwoDigitText(textCase.mValue, "."), textCase.mExpected) << textCase.mValue;
    }
}

// The panorama is the stereo width.
TEST(AudioPanoramaLabel, ReadsAsAWidth) {
    struct TCase {
        int mPosition;
        const char* mExpected;
    };
    const TCase cases[] = {{50, "Panorama: width 50%"}, {0, "Panorama: mono"},
                           {1, "Panorama: width 1%"},   {72, "Panorama: width 72%"},
                           {99, "Panorama: width 99%"}, {100, "Panorama: full width"}};
    for (const TCase& panCase : cases) {
        EXPECT_EQ(PanoramaLabelText(PanoramaFromPosition(panCase.mPosition)), panCase.mExpected)
            << panCase.mPosition;
    }
}

TEST(AudioFrequencyLabel, ShowsTheBasePitch) {
    EXPECT_EQ(FrequencyPitchText(1), "110 Hz");
    EXPECT_EQ(FrequencyPitchText(251), "220 Hz");
    EXPECT_EQ(FrequencyPitchText(1000), "1755 Hz");
    // Out of range: held to the ends.
    EXPECT_EQ(FrequencyPitchText(0), "110 Hz");
}

} // namespace
