/*
 * Runs an offscreen, unpaced SdlApp for the requested frames and saves the last one as a PNG.
 */
#include "engine/sdl/Screenshot.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

bool RenderToPng(World& world, const std::string& file, int frames, SdlAppOptions options) {
    options.offscreen = true;
    options.vsync = false;
    options.pace = false;
    auto app = SdlApp::Create(world, options);
    if (!app) return false;
    frames = std::max(1, frames);
    // Only the last frame is captured: of 5 frames, 4 run first. A count of zero or less becomes
    // 1.
    if (frames > 1 && !app->RunFrames(frames - 1)) return false;
    app->CaptureNextFrame();
    if (!app->RunFrames(1) || !app->CapturedFrame()) {
        Log::Error("screenshot " + file + ": the frame could not be read back");
        return false;
    }
    if (!app->SaveCapturedFrame(file)) return false;
    Log::Info("screenshot written: " + file);
    return true;
}

} // namespace engine
