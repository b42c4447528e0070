/*
 * Walks the file's chunks to take the size from IHDR and join the IDAT data, then unpacks the
 * stored blocks and strips each row's filter byte. Any form outside that narrow subset gives
 * nullopt. The checksums are skipped, not verified.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/render/Image.h"

// Reads back the PNG files the engine writes (8-bit RGBA, filter 0, stored deflate blocks only), so
// tests can look at the pixels of a screenshot file.
inline std::optional<engine::Image> DecodeStoredPng(const std::vector<uint8_t>& f) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (f.size() < 8 || std::memcmp(f.data(), sig, 8) != 0) return std::nullopt;
    auto be32 = [&](size_t p) {
        return uint32_t(f[p]) << 24 | uint32_t(f[p + 1]) << 16 | uint32_t(f[p + 2]) << 8 | f[p + 3];
    };
    engine::Image img;
    std::vector<uint8_t> z;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
    // the data.
    for (size_t p = 8; p + 12 <= f.size();) {
        const uint32_t len = be32(p);
        const char* type = reinterpret_cast<const char*>(&f[p + 4]);
        if (p + 12 + len > f.size()) return std::nullopt;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            img.width = static_cast<int>(be32(p + 8));
            img.height = static_cast<int>(be32(p + 12));
            // Bit depth 8 and colour type 6, which is RGBA.
            if (f[p + 16] != 8 || f[p + 17] != 6) return std::nullopt;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            z.insert(z.end(), f.begin() + static_cast<long>(p + 8),
                     f.begin() + static_cast<long>(p + 8 + len));
        }
        p += 12 + len;
    }
    std::vector<uint8_t> raw;
    // Starts at 2 to skip the zlib header. Each stored block has a 5-byte header: flags, the
    // length and its complement.
    for (size_t p = 2; p + 5 <= z.size();) {
        const bool last = z[p] & 1;
        if ((z[p] >> 1) != 0) return std::nullopt; // only stored blocks
        const size_t n = z[p + 1] | z[p + 2] << 8;
        raw.insert(raw.end(), z.begin() + static_cast<long>(p + 5), z.begin() + static_cast<long>(p + 5 + n));
        p += 5 + n;
        if (last) break;
    }
    const size_t stride = size_t(img.width) * 4;
    // A 2 by 3 image needs (8 + 1) * 3 = 27 bytes.
    if (img.Empty() || raw.size() != (stride + 1) * size_t(img.height)) return std::nullopt;
    for (int y = 0; y < img.height; ++y) {
        if (raw[size_t(y) * (stride + 1)] != 0) return std::nullopt;
        img.rgba.insert(img.rgba.end(), raw.begin() + static_cast<long>(size_t(y) * (stride + 1) + 1),
                        raw.begin() + static_cast<long>(size_t(y + 1) * (stride + 1)));
    }
    return img;
}
