/*
 * Draws small scenes offscreen through SdlApp and checks the pixels that come back. Each test
 * first asks CanMakeAContext and skips where no context can be had. The first test sends thirty
 * frames through a PNG file and judges the picture by its statistics, the second captures one
 * frame in memory and checks exact pixels, and the third reads only the backend's count of frames
 * in flight.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/gl/GlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/Screenshot.h"
#include "tests/engine/render/PngTestRead.h"
#include "tests/support/DemoScene.h"

using namespace engine;

namespace {

// Whether a pixel shows `colour` under some light: the same hue and saturation at any brightness.
bool Shows(glm::u8vec4 px, glm::vec4 colour) {
    glm::vec3 p(px.r, px.g, px.b);
    const float bright = std::max({p.r, p.g, p.b});
    // Dark pixels are turned away before the division: their few brightness steps make the hue
    // unreliable, and pure black would divide by zero.
    if (bright < 60.f) return false;
    glm::vec3 c(colour);
    // Both sides are scaled so that their largest channel is 1, which cancels brightness. For
    // example {0.5, 0.25, 0} becomes {1, 0.5, 0}, and a pixel of (120, 60, 0) divided by 120 gives
    // the same, so the distance is 0. The colour needs at least one channel above zero.
    c /= std::max({c.r, c.g, c.b});
    return glm::distance(p / bright, c) < 0.12f;
}

bool CanMakeAContext() {
    World probe;
    SdlAppOptions o;
    o.offscreen = true;
    o.width = o.height = 16;
    return SdlApp::Create(probe, o) != nullptr;
}

} // namespace

TEST(RenderSmokeTest, ThirtyFramesOfABuiltSceneMakeARealPicture) {
    if (!CanMakeAContext()) GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
    World world;
    tt::test::DemoScene::Build(world);
    const auto file = std::filesystem::temp_directory_path() / "tt_render_smoke.png";
    ASSERT_TRUE(RenderToPng(world, file.string(), 30));
    auto bytes = ReadFileBytes(file);
    ASSERT_TRUE(bytes.has_value());
    auto img = DecodePng(*bytes);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 540);
    EXPECT_EQ(img->height, 960);

    // Every third pixel on each axis gives 180 x 320 = 57,600 samples, each packed into one
    // integer without its alpha.
    std::set<uint32_t> distinct;
    for (int y = 0; y < img->height; y += 3)
        for (int x = 0; x < img->width; x += 3) {
            glm::u8vec4 p = img->At(x, y);
            distinct.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        }
    EXPECT_GT(distinct.size(), 200u) << "a picture, not a flat fill";

    // The road's colours in the lower half, where the runner's tiles are.
    int coloursSeen = 0;
    for (const glm::vec4& c : tt::test::DemoScene::RoadColours()) {
        int hits = 0;
        for (int y = img->height / 2; y < img->height; y += 2)
            for (int x = 0; x < img->width; x += 2)
                hits += Shows(img->At(x, y), c) ? 1 : 0;
        // A colour counts once however often it is hit, and needs more than 50 of the 270 x 240 =
        // 64,800 samples, so a few stray pixels cannot stand for a tile.
        coloursSeen += hits > 50 ? 1 : 0;
    }
    EXPECT_GE(coloursSeen, 2);
    // The sky is darker at the top than at the horizon behind the road.
    const glm::u8vec4 top = img->At(10, 5);
    // The three channels are summed, so white would be 765; the limit of 200 is fixed and not
    // taken from another pixel.
    EXPECT_LT(int(top.r) + top.g + top.b, 200);
    RemoveFile(file);
}

TEST(RenderSmokeTest, ClearColourCameraAndOverlayQuadsLandWhereAsked) {
    if (!CanMakeAContext()) GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
    World world;
    SdlAppOptions o;
    o.offscreen = true;
    o.width = 200;
    o.height = 300;
    o.pace = false;
    auto app = SdlApp::Create(world, o);
    ASSERT_NE(app, nullptr);
    GameObject* camGo = world.CreateObject("cam");
    Camera* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClear::Color;
    cam->backgroundColor = {0.f, 0.f, 1.f, 1.f};
    // Two by two pixels of four bytes each, all opaque red, so it does not matter which texel is
    // sampled.
    const uint8_t red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const uint32_t tex = app->Backend().CreateTexture(2, 2, red);
    ASSERT_NE(tex, 0u);
    // A white quad at the bottom-left, a textured red one at the top-right.
    app->Renderer().onOverlay.Add([tex](Overlay& ov) {
        // Rectangles are x, y, width and height with y counted from the bottom, while image rows
        // count from the top. In a frame 300 high this quad covers rows 260 to 299, which holds
        // the probe at row 295; the next one covers rows 0 to 39 and holds row 5.
        ov.AddQuad({0, 0, 50, 40}, {1, 1, 1, 1});
        ov.AddQuad({150, 260, 50, 40}, {1, 1, 1, 1}, tex);
    });
    // The capture has to be asked for before the frame runs, since it applies to the next one
    // drawn.
    app->CaptureNextFrame();
    ASSERT_TRUE(app->RunFrames(1));
    ASSERT_TRUE(app->CapturedFrame().has_value());
    const Image& img = *app->CapturedFrame();
    ASSERT_EQ(img.width, 200);
    EXPECT_EQ(img.At(100, 150), glm::u8vec4(0, 0, 255, 255)) << "the camera's clear colour";
    EXPECT_EQ(img.At(10, 295), glm::u8vec4(255, 255, 255, 255)) << "overlay y grows upward: bottom-left";
    EXPECT_EQ(img.At(190, 5), glm::u8vec4(255, 0, 0, 255)) << "textured quad at the top-right";
    EXPECT_LE(app->Backend().LastDrawCalls(), 3);
}

TEST(RenderSmokeTest, UnpacedFramesNeverQueueMoreThanTwoAheadOfTheRasteriser) {
    if (!CanMakeAContext()) GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
    World world;
    tt::test::DemoScene::Build(world);
    SdlAppOptions o;
    o.offscreen = true;
    o.pace = false;
    o.vsync = false;
    auto app = SdlApp::Create(world, o);
    ASSERT_NE(app, nullptr);
    for (int i = 0; i < 40; ++i) {
        // One frame per call lets the limit be checked after every frame and not just at the end.
        ASSERT_TRUE(app->RunFrames(1));
        EXPECT_LE(app->Backend().FramesInFlight(), GlBackend::kFramesInFlight) << "frame " << i;
    }
    // The upper limit alone would also pass if the count stayed at zero.
    EXPECT_GE(app->Backend().FramesInFlight(), 1u) << "each frame leaves a fence behind";
}
