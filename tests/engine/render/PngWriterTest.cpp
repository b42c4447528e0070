/*
 * Tests the PNG writer against libpng as an independent reader, so that an error in the engine's
 * own format knowledge cannot cancel itself out. Gradient supplies the pixels, Encode produces the
 * bytes, and DecodePng turns them back for an exact comparison. Files on disk are checked against
 * the encoded bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files/Files.h"
#include "engine/render/PngWriter.h"
#include "tests/engine/render/PngTestRead.h"

using namespace engine;

namespace {

// Smooth gradients with an alpha ramp: what a screenshot looks like to the compressor.
Image Gradient(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.rgba.insert(img.rgba.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - y % 256)});
    return img;
}

} // namespace

TEST(PngWriterTest, PixelsAndAlphaSurviveARoundTripThroughLibpng) {
    // Covers a single pixel, a wide image and one taller than 256 rows, where the gradient's byte
    // values wrap.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{200, 100}, std::pair{3, 517}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Image img = Gradient(w, h);
        const std::vector<uint8_t> png = PngWriter::Encode(img);
        ASSERT_FALSE(png.empty());
        auto back = DecodePng(png);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        EXPECT_EQ(back->rgba, img.rgba);
    }
}

TEST(PngWriterTest, AScreenSizedPictureIsCompressedAndWrittenWhole) {
    const Image img = Gradient(540, 960);
    const std::vector<uint8_t> png = PngWriter::Encode(img);
    // The raw pixels take 540 * 960 * 4 = 2,073,600 bytes, so the file must stay under 207,360.
    EXPECT_LT(png.size(), img.rgba.size() / 10) << "stored blocks would be larger than the raw pixels";

    const auto path = std::filesystem::temp_directory_path() / "tt_png_writer_test.png";
    ASSERT_TRUE(PngWriter::Write(path.string(), img));
    auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, png);
    auto back = DecodePng(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rgba, img.rgba);
    RemoveFile(path);
}

TEST(PngWriterTest, AnEmptyOrShortImageWritesNothing) {
    EXPECT_TRUE(PngWriter::Encode(Image{}).empty());
    EXPECT_FALSE(PngWriter::Write("/tmp/never.png", Image{}));
    Image shortRows;
    shortRows.width = 4;
    shortRows.height = 4;
    // One byte short of the 64 that 4 by 4 RGBA needs.
    shortRows.rgba.resize(4 * 4 * 4 - 1);
    EXPECT_TRUE(PngWriter::Encode(shortRows).empty());
    // Relies on no such file existing before the test.
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
}
