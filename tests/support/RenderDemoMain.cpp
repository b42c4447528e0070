/*
 * Reads the command line, builds the demo scene in a world, then either renders a number of frames
 * to a PNG or runs the app in a window. The exit code is 2 for bad arguments, 1 when rendering or
 * app creation fails, and otherwise 0 or what the app returns.
 */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/Screenshot.h"
#include "tests/support/DemoScene.h"

// The renderer's own test scene: render_demo [--screenshot FILE --frames N] [--size WxH]
int main(int argc, char** argv) {
    // Left empty, it selects the window; the frame count matters only for a screenshot.
    std::string shot;
    int frames = 30;
    engine::SdlAppOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--screenshot" && i + 1 < argc) {
            shot = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            // Both numbers must be read: "640x" fills only the width and is refused.
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
                engine::Log::Error("--size wants WIDTHxHEIGHT");
                return 2;
            }
        } else {
            engine::Log::Error("unknown argument: " + a);
            return 2;
        }
    }
    engine::RenderSystem::RegisterComponents();
    // Screenshots step a manual clock, so the same frames come out every time.
    engine::World world(shot.empty() ? std::make_unique<engine::RealClock>() : nullptr);
    tt::test::DemoScene::Build(world);
    if (!shot.empty()) return engine::RenderToPng(world, shot, frames, options) ? 0 : 1;
    auto app = engine::SdlApp::Create(world, options);
    return app ? app->Run() : 1;
}
