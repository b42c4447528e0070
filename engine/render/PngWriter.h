#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

// Writes 8-bit RGBA pictures as compressed PNG files (libpng).
class PngWriter {
public:
    // The whole file in memory; empty (with a log line) when there is no picture or it cannot be encoded.
    static std::vector<uint8_t> Encode(const Image& image);
    // Written atomically; false with a log line on failure.
    static bool Write(const std::string& path, const Image& image);
};

} // namespace engine
