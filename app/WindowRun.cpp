/*
 * Holds the steps that windowed run modes have in common. A non-empty screenshot path is the one
 * switch: it makes the window offscreen and unpaced and leaves out the sound device.
 */
#include "app/WindowRun.h"

#include <cstdio>

#include "app/AppNames.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlAudioDevice.h"

std::unique_ptr<engine::SdlApp> OpenWindow(engine::World& world, engine::SdlAppOptions options,
                                           const std::string& screenshot) {
    const bool shot = !screenshot.empty();
    // Title, offscreen and pacing are set here whatever the caller passed; the other options, such
    // as the size, are kept.
    options.title = kAppTitle;
    options.offscreen = shot;
    options.pace = !shot;
    auto app = engine::SdlApp::Create(world, options);
    if (app) return app;
    // A picture that was asked for and cannot be made is a failure, not a headless run.
    if (shot)
        std::fprintf(stderr, "tempotrail: no offscreen window could be opened; %s was not written\n",
                     screenshot.c_str());
    else
        std::fputs("tempotrail: no window could be opened; playing headless\n", stderr);
    return nullptr;
}

std::unique_ptr<engine::AudioDevice> OutputDevice(const std::string& screenshot) {
    if (!screenshot.empty()) return nullptr;
    return engine::SdlAudioDevice::Open();
}

int WriteScreenshot(engine::SdlApp& app, int frames, const std::string& path) {
    // For 60 frames, 59 run first and the last is captured; 1 or less still gives one frame.
    if (frames > 1) app.RunFrames(frames - 1);
    app.CaptureNextFrame();
    app.RunFrames(1);
    if (!app.SaveCapturedFrame(path)) {
        std::fprintf(stderr, "tempotrail: could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}
