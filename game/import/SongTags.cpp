/*
 * Reads the title, artist and cover picture out of an audio file, and turns PNG or JPEG bytes into
 * a small square image. Read asks TagLib's generic interface for the text, then opens the file
 * again as the type its extension names, because pictures are reached through the format's own
 * tag. The chosen picture goes through CoverFrom, which decodes it by its leading bytes and hands
 * it to Square. A cover that fails to decode costs only the cover, while an exception gives up the
 * whole result.
 */
#include "game/import/SongTags.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <jpeglib.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include "engine/core/Log.h"
#include "engine/render/PngReader.h"

namespace TernGames {
namespace {

// "Song.MP3" gives ".mp3". The lambda takes unsigned char because tolower is undefined for the
// negative values a plain char can hold in a UTF-8 path.
std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// mgr has to stay the first member: libjpeg only knows a pointer to it, and OnJpegError casts that
// pointer back to the whole struct to find jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, so this jumps back to the setjmp in
// DecodeJpeg, which frees the decoder and reports no image.
[[noreturn]] void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

std::optional<engine::Image> DecodeJpeg(const unsigned char* data, size_t size) {
    jpeg_decompress_struct info{};
    JpegError error{};
    // jpeg_std_error fills in the whole handler table, so the two replacements below must come
    // after it.
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = OnJpegError;
    error.mgr.output_message = [](j_common_ptr) {};
    engine::Image image;
    // Set before jpeg_create_decompress, since from there on any libjpeg call may end in
    // OnJpegError. The zeroed info can be destroyed even if nothing was created yet.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // The size limit is tested on the header alone, before the pixels are allocated: 8192 by 8192
    // at four bytes each is already 256 MiB.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width > 8192 || info.image_height > 8192) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    // Must stand between reading the header, which chooses a default, and starting the decoder.
    // The row buffer and the copy loop count on three bytes per pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    // Filling with 255 also sets alpha to opaque; the loop below writes only the three colour
    // bytes.
    image.rgba.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 255);
    std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const size_t y = info.output_scanline;
        unsigned char* rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                image.rgba[(y * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] =
                    row[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

// Centre square of the picture, scaled by averaging the source pixels each cover pixel covers.
engine::Image Square(const engine::Image& src, int size) {
    // A 300x200 picture has side 200 and starts at x0 = 50, y0 = 0. At size 192, output row 23
    // averages source rows 23 and 24, while row 0 takes row 0 alone. When the source is smaller
    // than size, the max with start + 1 keeps at least one pixel in each cell, so pixels are
    // repeated. An empty source gives an empty image.
    engine::Image out;
    const int side = std::min(src.width, src.height);
    if (side <= 0) return out;
    out.width = out.height = size;
    out.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    const int x0 = (src.width - side) / 2, y0 = (src.height - side) / 2;
    for (int y = 0; y < size; ++y) {
        const int sy0 = y0 + y * side / size, sy1 = std::max(sy0 + 1, y0 + (y + 1) * side / size);
        for (int x = 0; x < size; ++x) {
            const int sx0 = x0 + x * side / size, sx1 = std::max(sx0 + 1, x0 + (x + 1) * side / size);
            unsigned sum[4] = {0, 0, 0, 0}, n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++n) {
                    const auto p = src.At(sx, sy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                }
            for (int c = 0; c < 4; ++c)
                out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 +
                         static_cast<size_t>(c)] = static_cast<uint8_t>(sum[c] / std::max(1u, n));
        }
    }
    return out;
}

// The front cover when the file marks one, else its first picture.
template <typename List, typename TypeOf, typename BytesOf>
TagLib::ByteVector PickPicture(const List& pictures, TypeOf type, BytesOf bytes) {
    TagLib::ByteVector chosen;
    for (const auto& p : pictures) {
        if (type(p) == 3) return bytes(p); // the front cover in ID3v2 and FLAC picture types alike
        // Testing for emptiness, not for the first turn, passes over a leading picture that holds
        // no bytes.
        if (chosen.isEmpty()) chosen = bytes(p);
    }
    return chosen;
}

} // namespace

// The format is told from the signature bytes, not from what the tag declares. The size test comes
// first so that the four bytes looked at exist; other formats give an empty image.
engine::Image SongTags::CoverFrom(const unsigned char* data, size_t size) {
    if (!data || size < 8) return {};
    std::optional<engine::Image> picture;
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') picture = engine::PngReader::Decode(data, size);
    else if (data[0] == 0xFF && data[1] == 0xD8) picture = DecodeJpeg(data, size);
    if (!picture || picture->Empty()) return {};
    return Square(*picture, kCoverSize);
}

SongTags SongTags::Read(const std::string& path) {
    SongTags tags;
    try {
        // The false leaves out the audio properties, as only the tags are wanted.
        TagLib::FileRef file(path.c_str(), false);
        if (!file.isNull() && file.tag()) {
            tags.title = file.tag()->title().stripWhiteSpace().to8Bit(true);
            tags.artist = file.tag()->artist().stripWhiteSpace().to8Bit(true);
        }
        TagLib::ByteVector picture;
        const std::string ext = LowerExtension(path);
        if (ext == ".mp3") {
            TagLib::MPEG::File mp3(path.c_str(), false);
            if (TagLib::ID3v2::Tag* id3 = mp3.isValid() ? mp3.ID3v2Tag() : nullptr) {
                std::vector<TagLib::ID3v2::AttachedPictureFrame*> frames;
                // The cast drops entries that TagLib did not parse as attached pictures. The
                // frames stay owned by mp3, so the picture's bytes are taken as a ByteVector,
                // which outlives it.
                for (TagLib::ID3v2::Frame* f : id3->frameListMap()["APIC"])
                    if (auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f)) frames.push_back(apic);
                picture = PickPicture(
                    frames, [](auto* f) { return static_cast<int>(f->type()); }, [](auto* f) { return f->picture(); });
            }
        } else if (ext == ".flac") {
            TagLib::FLAC::File flac(path.c_str(), false);
            if (flac.isValid())
                picture = PickPicture(
                    flac.pictureList(), [](auto* p) { return static_cast<int>(p->type()); }, [](auto* p) { return p->data(); });
        } else if (ext == ".ogg" || ext == ".oga") {
            TagLib::Ogg::Vorbis::File ogg(path.c_str(), false);
            if (ogg.isValid() && ogg.tag())
                picture = PickPicture(
                    ogg.tag()->pictureList(), [](auto* p) { return static_cast<int>(p->type()); },
                    [](auto* p) { return p->data(); });
        }
        if (!picture.isEmpty()) {
            tags.cover = CoverFrom(reinterpret_cast<const unsigned char*>(picture.data()), picture.size());
            if (tags.cover.Empty()) engine::Log::Warn("import: the cover picture of " + path + " cannot be read");
        }
    } catch (const std::exception& e) {
        // Title and artist may already be filled in here; they are dropped too, so a caller gets
        // either a completed read or empty tags.
        engine::Log::Warn("import: cannot read the tags of " + path + ": " + e.what());
        return {};
    }
    return tags;
}

} // namespace TernGames
