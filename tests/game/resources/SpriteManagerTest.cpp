/*
 * Checks that SpriteManager paints a cover once per pair of name and index, and that CoverPainter
 * gives the catalogue songs different looks. The cover is stored in SpriteLibrary under a key made
 * of both parts, and the image receives that key as its sprite name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteLibrary.h"
#include "game/resources/CoverPainter.h"
#include "game/resources/SpriteManager.h"

using TernGameRes::CoverPainter;
using TernGameRes::SpriteManager;

namespace {

TEST(SpriteManagerTest, CoversArePaintedOnceByNameAndIndexAndAnEmptyNameGetsTheDefault) {
    engine::World world;
    engine::LogCapture log;
    auto* image = world.CreateObject("Cover")->AddComponent<engine::ui::Image>();
    SpriteManager* sprites = SpriteManager::Instance();
    sprites->SetCoverImage(image, "song03", 3);
    EXPECT_EQ(image->sprite, "cover_song03_3");
    const auto* painted = engine::ui::SpriteLibrary::Find("cover_song03_3");
    ASSERT_NE(painted, nullptr);
    // Copied as a value, because painted points to the library's entry and would show a new
    // version if that entry were painted again in place.
    const uint64_t version = painted->version;
    sprites->SetCoverImage(image, "song03", 3);
    EXPECT_EQ(engine::ui::SpriteLibrary::Find("cover_song03_3")->version, version)
        << "kept, not painted again";
    sprites->SetCoverImage(image, "song03", 7);
    EXPECT_EQ(image->sprite, "cover_song03_7") << "a remix sharing the name gets its own symbol";

    sprites->SetCoverImage(image, "", 0);
    EXPECT_EQ(image->sprite, SpriteManager::kDefaultCover);
    EXPECT_TRUE(log.Contains("封面图  为空"));
    sprites->SetCoverImage(nullptr, "song01", 1); // logged, nothing else
}

TEST(SpriteManagerTest, CoversOfTheCatalogueDifferAndHaveRoundedTransparentCorners) {
    std::set<std::pair<int, int>> looks;
    for (int i = 1; i <= 6; ++i) {
        const CoverPainter::Style s = CoverPainter::StyleFor("song0" + std::to_string(i), i);
        // Packs two colour channels into one number: each is at most 255, so multiplying one by
        // 1000 keeps them apart, and 255 with 255 gives 255255.
        looks.insert({static_cast<int>(s.from.r * 255) * 1000 + static_cast<int>(s.to.b * 255),
                      static_cast<int>(s.symbol)});
    }
    EXPECT_EQ(looks.size(), 6u);
    const engine::Image img = CoverPainter::Paint(CoverPainter::StyleFor("song01", 1), 64);
    ASSERT_EQ(img.width, 64);
    EXPECT_EQ(img.At(0, 0).a, 0);
    EXPECT_EQ(img.At(63, 63).a, 0);
    EXPECT_EQ(img.At(32, 32).a, 255);
    // Eight pixels in from the left edge but halfway down, so just the corners are cut away.
    EXPECT_EQ(img.At(8, 32).a, 255);
}

} // namespace
