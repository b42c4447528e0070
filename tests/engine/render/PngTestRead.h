#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <png.h>

#include "engine/render/Image.h"

// Reads a PNG file's bytes with libpng into 8-bit RGBA, so tests can look at the pixels of a screenshot.
inline std::optional<engine::Image> DecodePng(const std::vector<uint8_t>& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    engine::Image img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return img;
}
