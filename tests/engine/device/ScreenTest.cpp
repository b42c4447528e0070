/*
 * Checks that Screen and Device answer from the same screen, that the safe area is worked out from
 * the size and the insets, and that each world has a screen of its own. Values set with no world
 * alive become the start for later worlds, while those set inside a world end with it.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"

using namespace engine;

namespace {
// Each test's screen is its world's.
struct ScreenTest : ::testing::Test {};
} // namespace

TEST_F(ScreenTest, ScreenSizeIsTheDevices) {
    World world;
    Screen::Set(540, 960, 160.f);
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Device::ScreenHeight(), 960);
    EXPECT_EQ(Screen::SafeArea(), glm::vec4(0, 0, 540, 960));
}

TEST_F(ScreenTest, SafeAreaInsetsFollowResizesAndNeverExceedTheScreen) {
    World world;
    // The area is x, y, width, height, with y counted from the bottom. For 1080x2340 with insets
    // 90 and 40, y is 40 and the height 2340 - 90 - 40 = 2210. The bottom inset is served first:
    // at height 30 it is cut from 40 to 30, leaving nothing for the top.
    struct Case {
        int w, h, top, bottom;
        glm::vec4 area;
    } cases[] = {
        {1080, 2340, 90, 0, {0, 0, 1080, 2250}},
        {1080, 2340, 90, 40, {0, 40, 1080, 2210}},
        {540, 960, 0, 0, {0, 0, 540, 960}},
        {540, 200, 90, 40, {0, 40, 540, 70}},
        {540, 100, 90, 40, {0, 40, 540, 0}}, // the notch takes what the bottom leaves
        {540, 30, 90, 40, {0, 30, 540, 0}},
        {0, 0, 90, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.top << "," << c.bottom);
        Screen::Set(c.w, c.h, 160.f);
        Screen::SetSafeAreaInsets(c.top, c.bottom);
        EXPECT_EQ(Screen::SafeArea(), c.area);
    }
    // Negative insets are taken as zero.
    Screen::SetSafeAreaInsets(-5, -1);
    EXPECT_EQ(Screen::SafeAreaInsets(), glm::ivec2(0, 0));
}

TEST_F(ScreenTest, AWorldsScreenStartsFromTheDevicesAndGoesWithIt) {
    // Set before any world (the command line's insets): every world starts from it.
    Screen::SetSafeAreaInsets(90, 40);
    {
        World world;
        EXPECT_EQ(Screen::Width(), 1080);
        EXPECT_EQ(Screen::SafeAreaInsets(), glm::ivec2(90, 40));
        Screen::Set(540, 960, 160.f);
        Screen::SetSafeAreaInsets(0, 0);
        EXPECT_EQ(Device::ScreenWidth(), 540);
    }
    World next;
    EXPECT_EQ(Screen::Width(), 1080) << "a resize in one world does not reach the next";
    EXPECT_EQ(Screen::Dpi(), 440.f);
    EXPECT_EQ(Screen::SafeAreaInsets(), glm::ivec2(90, 40));
}
