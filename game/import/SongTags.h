#pragma once
#include <string>

#include "engine/render/Image.h"

namespace TernGames {

// What a player's audio file says about itself: title, artist and the embedded front cover (ID3v2 in MP3,
// Vorbis comments in OGG, FLAC's own pictures), read with TagLib. Empty fields where the file has none.
struct SongTags {
    std::string title;  // UTF-8
    std::string artist; // UTF-8
    engine::Image cover; // square, kCoverSize on a side; empty when the file has no readable picture

    static constexpr int kCoverSize = 192;

    // Safe on a worker thread; a file TagLib cannot open gives empty tags.
    static SongTags Read(const std::string& path);
    // A PNG or JPEG picture made square (centre crop) at kCoverSize; empty when it cannot be decoded.
    static engine::Image CoverFrom(const unsigned char* data, size_t size);
};

} // namespace TernGames
