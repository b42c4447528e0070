#include <gtest/gtest.h>

#include "engine/sdl/SdlApp.h"

namespace {

// The first window fits the display's usable area, title bar and frame allowed for, in the shape asked.
TEST(WindowFit, TheFirstWindowFitsTheDisplayKeepingItsShape) {
    const glm::ivec2 frame = engine::SdlApp::kWindowFrame;
    EXPECT_EQ(engine::SdlApp::FitWindow({540, 960}, {1920, 1080}), glm::ivec2(540, 960)) << "fits: unchanged";
    const glm::ivec2 small = engine::SdlApp::FitWindow({540, 960}, {1280, 1024});
    EXPECT_LE(small.y, 1024 - frame.y);
    EXPECT_NEAR(static_cast<double>(small.x) / small.y, 540.0 / 960.0, 0.01) << "portrait as asked";
    const glm::ivec2 narrow = engine::SdlApp::FitWindow({1200, 900}, {800, 2000});
    EXPECT_LE(narrow.x, 800 - frame.x);
    EXPECT_NEAR(static_cast<double>(narrow.x) / narrow.y, 1200.0 / 900.0, 0.01);
    EXPECT_EQ(engine::SdlApp::FitWindow({540, 960}, {0, 0}), glm::ivec2(540, 960)) << "no display known";
}

} // namespace
