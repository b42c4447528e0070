/*
 * Changes a text and checks that the line takes its preferred width, at once on activation and
 * again within a frame of the new text, while the line's own height stays.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/LineGetSize.h"

namespace {

TEST(LineGetSizeTest, TheLineFollowsTheTextWidthWhenTheTextChanges) {
    engine::World world;
    engine::GameObject* textGo = world.CreateObject("Title");
    auto* textRt = engine::ui::RectTransform::Of(textGo);
    textRt->sizeDelta = {2000.f, 100.f};
    auto* text = textGo->AddComponent<engine::ui::Text>();
    text->fontSize = 40.f;
    text->wrap = false;
    text->text = "Tempo";
    engine::GameObject* lineGo = world.CreateObject("Underline");
    auto* line = engine::ui::RectTransform::Of(lineGo);
    line->sizeDelta = {10.f, 8.f};
    // Inactive while the component is added, so that LinePoint is set before activation triggers
    // the first fit.
    textGo->SetActive(false);
    auto* fit = textGo->AddComponent<TernGameLibs::LineGetSize>();
    fit->LinePoint.Set(line);
    textGo->SetActive(true); // made with both parts: fitted at once
    const float shortWidth = line->sizeDelta.x;
    EXPECT_GT(shortWidth, 10.f);
    EXPECT_FLOAT_EQ(line->sizeDelta.y, 8.f);

    text->text = "Tempo Trail";
    world.RunFrames(1, 1.0 / 60.0);
    EXPECT_GT(line->sizeDelta.x, shortWidth);
    // The expected width comes from the text itself, which keeps font metrics out of the test.
    glm::vec2 pref;
    text->PreferredSize(pref, 0.f);
    EXPECT_FLOAT_EQ(line->sizeDelta.x, pref.x);
    EXPECT_EQ(fit->GetSize().x, pref.x);
}

} // namespace
