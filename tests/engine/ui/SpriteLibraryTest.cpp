/*
 * Checks that a sprite registered with a drawing function is drawn on its first lookup and kept
 * from then on, and that a ready image registered under the same name takes its place. The library
 * is reached through static calls, so the test uses names of its own.
 */
#include <gtest/gtest.h>

#include "engine/ui/SpriteLibrary.h"

using engine::ui::SpriteLibrary;

namespace {

// The red value marks which registration an image came from.
engine::Image Pixel(uint8_t red) {
    engine::Image img;
    img.width = img.height = 1;
    img.rgba = {red, 0, 0, 255};
    return img;
}

} // namespace

TEST(SpriteLibraryTest, ALazySpriteIsDrawnOnceOnItsFirstFindAndAnEagerOneReplacesIt) {
    int drawn = 0;
    SpriteLibrary::RegisterLazy("lazy_test_a", [&] { ++drawn; return Pixel(7); }, glm::vec4(1.f));
    EXPECT_TRUE(SpriteLibrary::Has("lazy_test_a"));
    EXPECT_EQ(drawn, 0) << "known, not drawn";
    const SpriteLibrary::Sprite* s = SpriteLibrary::Find("lazy_test_a");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->image.At(0, 0).r, 7);
    EXPECT_EQ(s->border, glm::vec4(1.f));
    const uint64_t version = s->version;
    EXPECT_EQ(SpriteLibrary::Find("lazy_test_a")->version, version);
    EXPECT_EQ(drawn, 1);
    SpriteLibrary::RegisterLazy("lazy_test_a", [&] { ++drawn; return Pixel(9); });
    EXPECT_EQ(SpriteLibrary::Find("lazy_test_a")->image.At(0, 0).r, 7) << "a known name is kept";

    // Had this function run, drawn would be 2. Registering the ready image first has to discard it
    // undrawn.
    SpriteLibrary::RegisterLazy("lazy_test_b", [&] { ++drawn; return Pixel(1); });
    SpriteLibrary::Register("lazy_test_b", Pixel(2));
    EXPECT_EQ(SpriteLibrary::Find("lazy_test_b")->image.At(0, 0).r, 2);
    EXPECT_EQ(drawn, 1) << "the replaced drawing never runs";
    EXPECT_FALSE(SpriteLibrary::Has("lazy_test_none"));
    EXPECT_EQ(SpriteLibrary::Find("lazy_test_none"), nullptr);
}
