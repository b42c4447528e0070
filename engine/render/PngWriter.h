#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

// Writes 8-bit RGBA PNG files without a compression library: the image data goes in stored (uncompressed)
// deflate blocks, with the CRC-32 and Adler-32 checksums the format asks for. Files are large but any
// viewer reads them.
class PngWriter {
public:
    static std::vector<uint8_t> Encode(const Image& image);
    // Written atomically; false with a log line on failure.
    static bool Write(const std::string& path, const Image& image);

    static uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
    static uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);
};

} // namespace engine
