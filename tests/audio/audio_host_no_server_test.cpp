#include "audio/unit_TAudioHost_version_001.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// With no sound server to reach, the program must still start, list what is
// left (nothing on a machine without sound hardware) and run silently.
TEST(AudioHostWithoutServer, ListsNoServerDeviceAndNeverFails) {
    ASSERT_EQ(setenv("PULSE_SERVER", "unix:/nonexistent/quorvane/native", 1), 0);
    ASSERT_EQ(setenv("JACK_NO_START_SERVER", "1", 1), 0);
    TAudioHost host;
    for (const std::string& name : host.DriverList()) {
        EXPECT_NE(name.rfind("Pulse", 0), 0U) << name;
    }
    if (!host.DriverList().empty()) {
        GTEST_SKIP() << "this machine has sound hardware of its own";
    }
    host.SetDriverIndex(0);
    EXPECT_EQ(host.DriverIndex(), -1);
    host.SetActive(true);
    EXPECT_FALSE(host.Active());
    std::string error;
    EXPECT_TRUE(host.StartRecording("/nonexistent/never-created.wav", error)) << error;
    host.SetActive(true);
    EXPECT_FALSE(host.Active());
    host.StopRecording(error);
}

} // namespace
