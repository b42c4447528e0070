/*
 * Inspects the pixels of the game's drawn sprites after registration. A table states for each
 * sprite what its centre looks like and whether it is drawn white for tinting, and one test walks
 * that table over every image. The others check that the shadow can be stretched as a nine-slice
 * and that registering again leaves the existing sprites alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ui/SpriteLibrary.h"
#include "game/boot/GameBoot.h"
#include "game/ui/GameSprites.h"

using engine::ui::SpriteLibrary;

namespace {

// Edge marks a shape whose outline runs near the centre, so no claim is made about that pixel.
enum class Middle { Solid, Hollow, Edge }; // what the shape has at the image's centre

struct Case {
    const char* name;
    Middle middle;
    bool tinted; // drawn white for screens to colour
};

constexpr Middle S = Middle::Solid, H = Middle::Hollow, E = Middle::Edge;
// Holds one row for each registered sprite; adding or removing a sprite means changing this table
// too, because the sizes are compared.
const Case kCases[] = {
    {"icon_star", S, false},      {"icon_star_empty", S, true},
    {"icon_coin", S, false},      {"icon_diamond", S, false},
    {"icon_play", S, true},       {"icon_pause", H, true},
    {"icon_back", H, true},       {"icon_replay", H, true},
    {"icon_next", S, true},       {"icon_lock", S, true},
    {"icon_heart", S, true},      {"icon_heart_empty", H, true},
    {"icon_ad", H, true},         {"icon_download", S, true},
    {"icon_headphones", H, true}, {"icon_music", H, true},
    {"icon_crown", S, false},     {"icon_check", H, true},
    {"icon_hand", E, true},       {"icon_close", S, true},
    {"icon_gear", H, true},
    {"glow", S, true},
    {"spark", S, true},           {"shadow_round", S, false},
};

class GameSpritesTest : public ::testing::Test {
protected:
    void SetUp() override { GameBoot::RegisterComponents(); }
};

TEST_F(GameSpritesTest, EverySpriteIsDrawnClearAtTheCornersAndSolidWhereTheShapeIs) {
    // Equal counts, together with the lookup of each row below, catch a sprite that is missing on
    // either side.
    EXPECT_EQ(TernGames::GameSprites::Names().size(), std::size(kCases));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SpriteLibrary::Sprite* s = SpriteLibrary::Find(c.name);
        ASSERT_NE(s, nullptr);
        const engine::Image& img = s->image;
        ASSERT_FALSE(img.Empty());
        // Four bytes a pixel: a 64 by 64 image would need 16384.
        ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width) * img.height * 4);
        const int w = img.width - 1, h = img.height - 1;
        for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}})
            EXPECT_EQ(img.At(x, y).a, 0) << "corner " << x << "," << y;
        const int centre = img.At(img.width / 2, img.height / 2).a;
        if (c.middle == Middle::Solid) {
            // Solid asks just for some alpha, so a half-transparent centre passes as well.
            EXPECT_GT(centre, 0);
        } else if (c.middle == Middle::Hollow) {
            EXPECT_EQ(centre, 0);
        }
        // Straight alpha: the renderer filters and blends it so, and a dark colour under soft edges would
        // draw a dark fringe around every icon.
        int darkEdges = 0, offWhite = 0;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                const glm::u8vec4 p = img.At(x, y);
                // Fully transparent pixels count too, since filtering mixes their colour into the
                // visible neighbours.
                if (c.tinted && (p.r != 255 || p.g != 255 || p.b != 255)) ++offWhite;
                // Looks at faint pixels whose brightest channel is below 128: (40, 40, 40) at
                // alpha 60 counts, (200, 150, 0) at alpha 60 does not.
                if (!c.tinted && p.a > 0 && p.a < 128 && std::max({p.r, p.g, p.b}) < 128) ++darkEdges;
            }
        }
        EXPECT_EQ(offWhite, 0);
        // The shadow may be dark where it is faint, so it is excused.
        if (std::string(c.name) != "shadow_round") {
            EXPECT_EQ(darkEdges, 0);
        }
    }
}

// Nine-slice stretches the middle band, so it must not change along the stretched direction.
TEST_F(GameSpritesTest, ShadowIsUniformBetweenItsBorders) {
    const SpriteLibrary::Sprite* s = SpriteLibrary::Find("shadow_round");
    ASSERT_NE(s, nullptr);
    const engine::Image& img = s->image;
    // The border holds left, bottom, right and top in x, y, z and w, while image rows count from
    // the top. With a width of 64 and side borders of 20, the stretched columns are 20 to 43.
    const int left = static_cast<int>(s->border.x), right = img.width - static_cast<int>(s->border.z);
    const int bottom = img.height - static_cast<int>(s->border.y), top = static_cast<int>(s->border.w);
    // An empty band would let the loops below pass without comparing a pixel.
    ASSERT_GT(right, left);
    ASSERT_GT(bottom, top);
    for (int y = 0; y < img.height; ++y)
        for (int x = left; x < right; ++x)
            ASSERT_EQ(img.At(x, y).a, img.At(left, y).a) << x << "," << y;
    for (int x = 0; x < img.width; ++x)
        for (int y = top; y < bottom; ++y)
            ASSERT_EQ(img.At(x, y).a, img.At(x, top).a) << x << "," << y;
    // A wholly transparent image would also be uniform, so the middle must show something.
    EXPECT_GT(img.At(img.width / 2, img.height / 2).a, 0);
}

TEST_F(GameSpritesTest, RegisteringAgainKeepsTheDrawnSprites) {
    std::map<std::string, uint64_t> versions;
    for (const Case& c : kCases)
        versions[c.name] = SpriteLibrary::Find(c.name)->version;
    // The fixture has already registered everything, so both calls here are repeats; an unchanged
    // version shows the sprite was not replaced.
    TernGames::GameSprites::RegisterAll();
    GameBoot::RegisterComponents();
    for (const Case& c : kCases)
        EXPECT_EQ(SpriteLibrary::Find(c.name)->version, versions[c.name]) << c.name;
}

} // namespace
