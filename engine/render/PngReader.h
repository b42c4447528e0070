#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/render/Image.h"

namespace engine {

// Reads PNG pictures (libpng) as 8-bit RGBA.
class PngReader {
public:
    // Nothing (with a log line) when the bytes are no PNG picture.
    static std::optional<Image> Decode(const uint8_t* data, size_t size);
    static std::optional<Image> Read(const std::string& path);
};

} // namespace engine
