/*
 * Turns an RGBA image into PNG bytes with libpng's simplified API and hands them to an atomic file
 * write. Write calls Encode and takes an empty result as failure, so the file write is reached
 * only once the whole picture has been encoded.
 */
#include "engine/render/PngWriter.h"

#include <png.h>

#include "engine/core/Log.h"
#include "engine/files/Files.h"

namespace engine {

std::vector<uint8_t> PngWriter::Encode(const Image& image) {
    // The product is taken in size_t so that large dimensions do not overflow int. A buffer
    // shorter than this would make libpng read past its end; a 2 x 2 picture needs 16 bytes.
    if (image.Empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const png_int_32 stride = image.width * 4;
    // The first call only measures; the second writes into a buffer of that size.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), stride, nullptr) || size == 0) {
        Log::Error(std::string("png: cannot encode the picture: ") + png.message);
        png_image_free(&png);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), stride, nullptr)) {
        Log::Error(std::string("png: cannot encode the picture: ") + png.message);
        png_image_free(&png);
        return {};
    }
    out.resize(size);
    return out;
}

bool PngWriter::Write(const std::string& path, const Image& image) {
    std::vector<uint8_t> bytes = Encode(image);
    if (bytes.empty()) {
        Log::Error("screenshot " + path + ": no picture to write");
        return false;
    }
    return WriteFileAtomic(path, std::span<const uint8_t>(bytes));
}

} // namespace engine
