/*
 * Holds a picture as one byte array, four bytes per pixel with no padding between rows.
 */
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// 8-bit RGBA pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    // Does no range check, so x and y must lie inside the image. With width 4, pixel (1, 2) starts
    // at byte (2 * 4 + 1) * 4 = 36.
    glm::u8vec4 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

} // namespace engine
