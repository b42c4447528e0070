#include <gtest/gtest.h>

#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "game/shell/NativeActivityWeb.h"
#include "game/shell/PlatformCallWeb.h"

using namespace TernGames;

namespace {

class NativeActivityWebTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Screen::SetSafeAreaInsets(0, 0);
        engine::Device::SetCountryCode(std::nullopt);
    }
};

// The notch is the top inset the page read from CSS env(); a phone without one has none.
TEST_F(NativeActivityWebTest, NotchFollowsTheTopSafeAreaInset) {
    NativeActivityWeb activity;
    engine::Screen::Set(1080, 1920, 160.f);
    engine::Screen::SetSafeAreaInsets(0, 0);
    EXPECT_FALSE(activity.HasNotch());
    EXPECT_EQ(activity.GetNotchHeight(), 0);
    engine::Screen::SetSafeAreaInsets(132, 68);
    EXPECT_TRUE(activity.HasNotch());
    EXPECT_EQ(activity.GetNotchHeight(), 132);
    // A home bar alone is no notch.
    engine::Screen::SetSafeAreaInsets(0, 68);
    EXPECT_FALSE(activity.HasNotch());
}

// A page cannot list the device's music: no files, no imported song to read, a miss is empty.
TEST_F(NativeActivityWebTest, HasNoMusicToScan) {
    NativeActivityWeb activity;
    EXPECT_EQ(activity.GetPermission(), 1);
    EXPECT_FALSE(activity.GetPermission1());
    activity.newclip();
    EXPECT_EQ(activity.listcount(), 0);
    EXPECT_EQ(activity.getMusic(0), "");
    EXPECT_EQ(activity.getMusic(-1), "");
}

TEST_F(NativeActivityWebTest, CountryIsTheBrowsersLocale) {
    engine::Device::SetCountryCode(engine::Device::CountryFromLocale("pt-BR"));
    PlatformCallWeb call;
    EXPECT_EQ(call.GetCountryCode(), engine::Device::CountryCode());
    EXPECT_EQ(call.GetCountryCode(), "BR");
    call.SetOpenAdWaitTime(3); // logs only
}

} // namespace
