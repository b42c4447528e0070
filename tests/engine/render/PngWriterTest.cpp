#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files/Files.h"
#include "engine/render/PngWriter.h"
#include "tests/engine/render/PngTestDecode.h"

using namespace engine;

TEST(PngWriterTest, ChecksumsMatchTheirKnownValues) {
    const std::string s = "123456789";
    const auto* d = reinterpret_cast<const uint8_t*>(s.data());
    EXPECT_EQ(PngWriter::Crc32(d, s.size()), 0xCBF43926u);
    const std::string w = "Wikipedia";
    EXPECT_EQ(PngWriter::Adler32(reinterpret_cast<const uint8_t*>(w.data()), w.size()), 0x11E60398u);
}

TEST(PngWriterTest, PixelsSurviveARoundTripAcrossSeveralDeflateBlocks) {
    // 200 x 100 RGBA rows make about 80 KB of raw data: more than one stored block.
    Image img;
    img.width = 200;
    img.height = 100;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.rgba.insert(img.rgba.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
    const std::vector<uint8_t> png = PngWriter::Encode(img);
    ASSERT_GT(png.size(), 80000u);
    // IHDR's CRC covers its type and data.
    const uint32_t crc = uint32_t(png[29]) << 24 | uint32_t(png[30]) << 16 | uint32_t(png[31]) << 8 | png[32];
    EXPECT_EQ(crc, PngWriter::Crc32(png.data() + 12, 17));
    auto back = DecodeStoredPng(png);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 200);
    EXPECT_EQ(back->rgba, img.rgba);

    const auto path = std::filesystem::temp_directory_path() / "tt_png_writer_test.png";
    ASSERT_TRUE(PngWriter::Write(path.string(), img));
    auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, png);
    RemoveFile(path);
}

TEST(PngWriterTest, AnEmptyImageWritesNothing) {
    EXPECT_TRUE(PngWriter::Encode(Image{}).empty());
    EXPECT_FALSE(PngWriter::Write("/tmp/never.png", Image{}));
}
