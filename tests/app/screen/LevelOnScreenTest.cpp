#include <gtest/gtest.h>

#include "game/boot/GameBoot.h"
#include "app/LevelSession.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/sdl/SdlApp.h"
#include "game/level/CameraMgr.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GameLog.h"

namespace {

// 30 frames of a built level rendered offscreen: a real picture with the road's colours low on the screen.
TEST(LevelOnScreen, ThirtyFramesOfABuiltLevelShowTheRoad) {
    engine::Paths::SetResourceRoots(
        {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    auto chart = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/straight.txt");
    ASSERT_TRUE(chart);
    engine::World world;
    GameBoot boot(world, {});
    engine::SdlAppOptions options;
    options.offscreen = true;
    options.pace = false;
    auto app = engine::SdlApp::Create(world, options);
    if (!app) GTEST_SKIP() << "no OpenGL context can be made here";
    // The session keeps the main scene's own flow idle: made before the scene loads.
    LevelSession session(
        world, {.chartText = *chart, .bpm = 120.f, .maxRevives = 0, .restartOnEnd = false, .song = nullptr});
    world.LoadSceneAsync("Game");
    app->RunFrames(1);
    session.Begin();
    app->RunFrames(29);
    app->CaptureNextFrame();
    app->RunFrames(1);
    const auto& image = app->CapturedFrame();
    ASSERT_TRUE(image && !image->Empty());

    // Road_1, the start tile's material, is a light cyan blue: strongly blue, clearly green, little red.
    int road = 0, distinct = 0;
    glm::u8vec4 first = image->At(0, 0);
    for (int y = 0; y < image->height; y += 2)
        for (int x = 0; x < image->width; x += 2) {
            glm::u8vec4 p = image->At(x, y);
            if (p != first) ++distinct;
            const bool lowerHalf = y >= image->height / 2; // rows run from the top
            if (lowerHalf && p.b > 150 && p.g > 100 && p.r < 140 && p.b > p.r + 60) ++road;
        }
    EXPECT_GT(distinct, image->width * image->height / 40) << "the picture varies";
    EXPECT_GT(road, 200) << "the road's colour fills part of the lower half";
    app.reset();
}

} // namespace
