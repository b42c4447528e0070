/*
 * Tests shaping, font choice and rendering of the SDL text backend with real installed fonts. The
 * suite shares one backend, created before the first test and deleted after the last; tests that
 * use it first assert that it exists. The shaping test calls a static function and needs no
 * backend.
 */
#include <gtest/gtest.h>

#include "engine/sdl/TtfTextBackend.h"

using engine::TtfTextBackend;

namespace {
// Reads up to the terminating zero, so the pointer must not be null.
std::u32string U(const char32_t* s) {
    return std::u32string(s);
}

class TtfTextBackendTest : public ::testing::Test {
protected:
    // The raw static pointer takes over ownership from the smart pointer, so TearDownTestSuite has
    // to delete it.
    static void SetUpTestSuite() { backend = TtfTextBackend::Create().release(); }
    static void TearDownTestSuite() {
        delete backend;
        backend = nullptr;
    }
    static TtfTextBackend* backend;
};
TtfTextBackend* TtfTextBackendTest::backend = nullptr;
} // namespace

TEST_F(TtfTextBackendTest, ArabicIsJoinedAndRunsRightToLeft) {
    // "سلام": seen, lam, alef, meem. Joined: initial seen, medial lam... lam-alef becomes a ligature.
    const std::u32string visual = TtfTextBackend::VisualLine(U(U"\u0633\u0644\u0627\u0645"));
    ASSERT_FALSE(visual.empty());
    for (char32_t c : visual)
        EXPECT_GE(c, 0xFE70u) << "presentation forms only";
    // Drawn left to right, the last letter comes first: meem after alef stands alone (isolated U+FEE1).
    EXPECT_EQ(visual.front(), 0xFEE1u);
    EXPECT_EQ(visual.back(), 0xFEB3u) << "initial seen at the right";
    EXPECT_EQ(visual.size(), 3u) << "lam and alef joined into one ligature";
    // Latin inside Arabic keeps its own order.
    const std::u32string mixed = TtfTextBackend::VisualLine(U(U"\u0645 ab"));
    // The line runs right to left, so the Latin run, last in the text, is leftmost on screen;
    // reversed letter by letter it would read "ba".
    EXPECT_EQ(mixed.substr(0, 2), U(U"ab"));
}

TEST_F(TtfTextBackendTest, ScriptsComeFromTheirFonts) {
    ASSERT_NE(backend, nullptr)
        << "fonts-noto-core, fonts-noto-cjk and fonts-dejavu-core are installed by setup";
    EXPECT_EQ(backend->FamilyFor(U'A'), "Noto Sans");
    EXPECT_EQ(backend->FamilyFor(U'\u4E2D'), "Noto Sans CJK SC");
    // A presentation form, the kind of code point VisualLine hands out, so the Arabic font must
    // cover these and not just the base letters.
    EXPECT_EQ(backend->FamilyFor(U'\uFEE1'), "Noto Sans Arabic");
    EXPECT_NE(backend->FamilyFor(U'\u2605'), "") << "the star symbol is in the chain";
    EXPECT_NE(backend->FamilyFor(U'\U0001F512'), "") << "so is the lock";
}

TEST_F(TtfTextBackendTest, ChineseRendersAndWrapsBetweenCharacters) {
    ASSERT_NE(backend, nullptr);
    engine::ui::TextStyle style;
    style.pixelSize = 40;
    const std::string text = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95"; // 中文测试
    const glm::vec2 one = backend->Measure(text, style, 0);
    EXPECT_NEAR(one.x, 160, 8) << "four full-width characters";
    // Two characters take about 80 of the 90 and a third would need 120. There is no space to
    // break at, so the break falls between characters and gives two lines.
    const glm::vec2 wrapped = backend->Measure(text, style, 90);
    EXPECT_LE(wrapped.x, 90);
    EXPECT_NEAR(wrapped.y, one.y * 2, 1);
    const engine::Image img = backend->Render(text, style, 0);
    EXPECT_EQ(img.width, static_cast<int>(one.x));
    int ink = 0;
    // Starts at 3 and steps by 4 to visit the alpha byte of each RGBA pixel, counting those more
    // than half opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        ink += img.rgba[i] > 128;
    EXPECT_GT(ink, 400) << "glyphs drawn, not empty boxes";
}
