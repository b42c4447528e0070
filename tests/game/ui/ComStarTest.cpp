/*
 * Checks the star widget: ActiveStar(true) shows the lit image and pops it from nothing past full
 * size and back, with a particle effect at the peak, and ActiveStar(false) hides both. The widgets
 * are instantiated from JSON prefabs that the fixture registers by path, in forms with and without
 * the effect or the images. The pop is carried by tweens that advance with frames, so the tests
 * step until IsPopping() ends. The edge cases cover a star destroyed midway and one with no
 * images.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ComStar.h"
#include "game/ui/UIParticles.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;

namespace {

// ComStar names its parts by child name: Bg, Lit and Effect must match the children below. The
// particle system does not loop, start by itself or emit over time, so its particles come from the
// burst of 12 once it is played.
const char* kStar = R"({"name": "Star", "components": [
  {"type": "RectTransform", "sizeDelta": [200, 200]},
  {"type": "ComStar", "starBg": "Bg", "star": "Lit", "activeEffect": "Effect", "timeScale": 0.75}],
 "children": [
  {"name": "Bg", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                               {"type": "Image", "sprite": "icon_star_empty"}]},
  {"name": "Lit", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                {"type": "Image", "sprite": "icon_star", "color": [1, 0.8, 0.2, 1]}]},
  {"name": "Effect", "components": [{"type": "RectTransform", "sizeDelta": [10, 10]},
     {"type": "ParticleSystem", "looping": false, "playOnAwake": false, "rateOverTime": 0, "bursts": [0, 12],
      "startSpeed": [100, 200], "startSize": [10, 20], "shape": "sphere"},
     {"type": "UIParticles", "look": "sparkle"}]}]})";

// Leaves out activeEffect and timeScale, so the effect reference stays empty.
const char* kBareStar = R"({"name": "Star", "components": [
  {"type": "RectTransform", "sizeDelta": [200, 200]},
  {"type": "ComStar", "starBg": "Bg", "star": "Lit"}],
 "children": [
  {"name": "Bg", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
  {"name": "Lit", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [1, 0.8, 0.2, 1]}]}]})";

class ComStarTest : public UiFixture {
protected:
    // The prefabs are added after the base set-up and before a test instantiates them by path.
    void SetUp() override {
        UiFixture::SetUp();
        extra.push_back({"UI/Item/TestStar", kStar});
        extra.push_back({"UI/Item/TestBareStar", kBareStar});
    }
    ComStar* Make(const char* path) {
        engine::GameObject* go =
            world->Instantiate(path, &root->SafeLayer(ECanvasLayer::SubWindow)->GetTransform());
        return go ? go->GetComponent<ComStar>() : nullptr;
    }
    // Frames until the pop is over (at most two seconds), noting the largest scale on the way.
    float RunPop(ComStar* star) {
        float peak = 0.f;
        // The cap keeps a pop that does not finish from hanging the test; callers check the end
        // state themselves.
        for (int i = 0; i < 120 && star->IsPopping(); ++i) {
            Frame();
            peak = std::max(peak, star->star->GetTransform().GetLocalScale().x);
        }
        return peak;
    }
};

TEST_F(ComStarTest, ThePopEndsAtFullSizeAndOpaqueAfterOvershooting) {
    ComStar* star = Make("UI/Item/TestStar");
    ASSERT_NE(star, nullptr);
    Frame(2);
    // Turning the star off hides the lit image alone; the empty background stays visible.
    star->ActiveStar(false);
    EXPECT_FALSE(star->star->IsEnabled());
    EXPECT_TRUE(star->starBg->IsEnabled());

    star->ActiveStar(true);
    EXPECT_TRUE(star->IsActive);
    EXPECT_TRUE(star->star->IsEnabled());
    // The pop sets its starting scale and alpha at once, before a frame has run, so the star does
    // not flash at full size.
    EXPECT_EQ(star->star->GetTransform().GetLocalScale().x, 0.f);
    EXPECT_EQ(star->star->color.a, 0.f);
    EXPECT_FLOAT_EQ(star->star->color.r, 1.f) << "the colour is kept";
    const float peak = RunPop(star);
    EXPECT_FALSE(star->IsPopping());
    // The scale is sampled once a frame and can miss the exact top of the curve, hence the wide
    // tolerance.
    EXPECT_NEAR(peak, ComStar::kPeakScale, 0.15f);
    const glm::vec3 s = star->star->GetTransform().GetLocalScale();
    EXPECT_FLOAT_EQ(s.x, 1.f);
    EXPECT_FLOAT_EQ(s.y, 1.f);
    EXPECT_FLOAT_EQ(star->star->color.a, 1.f);
    // Only alpha is animated: green still has the prefab's 0.8.
    EXPECT_FLOAT_EQ(star->star->color.g, 0.8f);
}

TEST_F(ComStarTest, TheEffectFlashesOnTheFirstFrameAndBurstsAtThePeakInTheStarsMiddle) {
    ComStar* star = Make("UI/Item/TestStar");
    engine::GameObject* fx = star->activeEffect.Get();
    ASSERT_NE(fx, nullptr);
    Frame();
    EXPECT_TRUE(fx->ActiveSelf()) << "shown for its first frame";
    Frame();
    EXPECT_FALSE(fx->ActiveSelf());

    auto* particles = fx->GetComponent<engine::ParticleSystem>();
    EXPECT_FALSE(particles->IsEnabled()) << "drawn by the canvas, not by scene cameras";
    star->ActiveStar(true);
    Frame();
    EXPECT_FALSE(fx->ActiveSelf()) << "not before the peak";
    RunPop(star);
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_EQ(fx->GetTransform().GetParent(), &star->GetTransform());
    auto* rt = engine::ui::RectTransform::Of(fx);
    // The background fills the 200-wide star, so 100 from its left edge is the middle. That fits
    // the anchor below, at the left edge and half height.
    EXPECT_FLOAT_EQ(rt->GetAnchoredPosition().x, 100.f) << "half the background's width";
    EXPECT_EQ(rt->anchorMin, glm::vec2(0.f, 0.5f));
    EXPECT_GT(particles->ParticleCount(), 0);

    // Turning the star off must also hide an effect that is already showing.
    star->ActiveStar(false);
    EXPECT_FALSE(fx->ActiveSelf());
}

TEST_F(ComStarTest, AStarWithoutAnEffectJustPops) {
    ComStar* star = Make("UI/Item/TestBareStar");
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->activeEffect);
    Frame();
    star->ActiveStar(true);
    RunPop(star);
    EXPECT_FLOAT_EQ(star->star->GetTransform().GetLocalScale().x, 1.f);
    EXPECT_FLOAT_EQ(star->star->color.a, 1.f);
}

TEST_F(ComStarTest, AStarDestroyedMidPopTakesItsTweensAlong) {
    ComStar* star = Make("UI/Item/TestStar");
    Frame();
    star->ActiveStar(true);
    // Five frames in, the pop is still under way when the star is destroyed.
    Frame(5);
    world->Destroy(star->GetGameObject());
    // Runs well past the end of the pop, so a tween left behind would touch the destroyed star
    // here; getting through is the whole check.
    Frame(60);
    SUCCEED();
}

TEST_F(ComStarTest, AStarWithoutImagesLogsAndCarriesOn) {
    // Neither starBg nor star is named, so both image references are empty.
    extra.push_back({"UI/Item/EmptyStar",
                     R"({"name": "Star", "components": [{"type": "RectTransform"}, {"type": "ComStar"}]})"});
    engine::LogCapture log;
    ComStar* star = Make("UI/Item/EmptyStar");
    Frame();
    star->ActiveStar(true);
    // Switching off must cope with the missing images as well as switching on.
    star->ActiveStar(false);
    Frame(30);
    EXPECT_TRUE(log.Contains("no star image"));
}

} // namespace
