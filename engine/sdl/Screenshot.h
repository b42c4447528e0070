#pragma once
#include <string>

#include "engine/sdl/SdlApp.h"

namespace engine {

// Renders `frames` frames of the world offscreen (a window through SDL's offscreen driver, unless the
// options say otherwise) and writes the last one to a PNG file. False, with a log line, when no GL
// context can be made or the file cannot be written. What `--screenshot FILE --frames N` runs.
bool RenderToPng(World& world, const std::string& file, int frames, SdlAppOptions options = {});

} // namespace engine
