/*
 * Decodes PNG bytes with libpng's simplified API in two steps, header first and pixels second, so
 * the size can be checked in between. Read loads a file and hands its bytes to Decode, and either
 * one reports failure as an empty optional.
 */
#include "engine/render/PngReader.h"

#include <png.h>

#include "engine/core/Log.h"
#include "engine/files/Files.h"

namespace engine {

std::optional<Image> PngReader::Decode(const uint8_t* data, size_t size) {
    if (!data || size < 8) return std::nullopt;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        Log::Warn(std::string("png: cannot read the picture: ") + png.message);
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which derives the byte count from it: 100 x 50 gives 20000 bytes.
    // libpng converts other PNG layouts to this one.
    png.format = PNG_FORMAT_RGBA;
    // Covers are small; a header claiming a huge picture is refused before anything is allocated.
    if (png.width == 0 || png.height == 0 || png.width > 8192 || png.height > 8192) {
        Log::Warn("png: picture of " + std::to_string(png.width) + " x " + std::to_string(png.height) + " refused");
        png_image_free(&png);
        return std::nullopt;
    }
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, top row first.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        Log::Warn(std::string("png: cannot read the picture: ") + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::optional<Image> PngReader::Read(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return Decode(bytes->data(), bytes->size());
}

} // namespace engine
