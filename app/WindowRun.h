#pragma once
#include <memory>
#include <string>

#include "engine/sdl/SdlApp.h"

namespace engine {
class AudioDevice;
} // namespace engine

// What the windowed run modes (the whole game, one level) share: opening the window or the offscreen
// surface, the sound device, and the screenshot.

// The window (offscreen when a screenshot is asked for); null, with the reason on stderr, when none
// opens. A screenshot that cannot be made is then a failure; any other run goes on headless.
std::unique_ptr<engine::SdlApp> OpenWindow(engine::World& world, engine::SdlAppOptions options,
                                           const std::string& screenshot);

// The real output device, except for a screenshot (silent, and the same picture every time).
std::unique_ptr<engine::AudioDevice> OutputDevice(const std::string& screenshot);

// Runs `frames` frames and writes the last one to `path` as a PNG; 0 on success.
int WriteScreenshot(engine::SdlApp& app, int frames, const std::string& path);
