#include "audio/unit_TAudioHost_version_001.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> DefaultNames(int ParaCount) {
    std::vector<std::string> names;
    for (int channel = 0; channel < ParaCount; ++channel) {
        names.push_back(DefaultOutputChannelName(channel));
    }
    return names;
}

TEST(AudioHostChannelPairs, OneEntryPerWholePair) {
    EXPECT_EQ(ChannelPairNames(DefaultNames(8)),
              (std::vector<std::string>{"Output 1 / Output 2", "Output 3 / Output 4",
                                        "Output 5 / Output 6", "Output 7 / Output 8"}));
    EXPECT_EQ(ChannelPairNames(DefaultNames(3)), std::vector<std::string>{"Output 1 / Output 2"});
    EXPECT_TRUE(ChannelPairNames(DefaultNames(1)).empty());
    EXPECT_TRUE(ChannelPairNames({}).empty());
}

TEST(AudioHostChannelPairs, CutsLongNamesTo32Characters) {
    const std::string longName(40, 'x');
    EXPECT_EQ(ChannelPairNames({longName, "Right"}),
              std::vector<std::string>{std::string(32, 'x') + " / Right"});
}

TEST(AudioHost, WithoutADriverNothingStreams) {
    TAudioHost host;
    host.SetDriverIndex(-1);
    host.SetActive(true);
    EXPECT_FALSE(host.Active());
    EXPECT_EQ(host.OutputChannelCount(), 0);
    EXPECT_TRUE(host.OutputChannelPairNames().empty());
    EXPECT_TRUE(host.ControlPanelProgram().empty());
    host.SetDriverIndex(static_cast<int>(host.DriverList().size()));
    EXPECT_EQ(host.DriverIndex(), -1);
    EXPECT_DOUBLE_EQ(host.SampleRate(), 44100.0);
    EXPECT_EQ(host.BufferSize(), 256U);
}

} // namespace
