/*
 * Runs the marquee on a label inside a box and watches the label's position frame by frame. The
 * component decides whether the text is too long for its box and, if so, swings it from side to
 * side around its resting place. The tests change the text or the box while it runs and expect a
 * new decision within a frame or two.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/ComMarquee.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;

namespace {

class ComMarqueeTest : public UiFixture {
protected:
    // A 300-wide box with the text in it, the text sized to its box.
    ComMarquee* Make(const std::string& s) {
        engine::GameObject* box =
            world->CreateObject("Name", &root->SafeLayer(ECanvasLayer::SubWindow)->GetTransform());
        engine::ui::RectTransform::Of(box)->sizeDelta = {300.f, 60.f};
        engine::GameObject* label = world->CreateObject("Text", &box->GetTransform());
        engine::ui::RectTransform::Of(label)->sizeDelta = {300.f, 60.f};
        text = label->AddComponent<engine::ui::Text>();
        text->fontSize = 40;
        // Without wrapping a long name stays on one line and can outgrow the box.
        text->wrap = false;
        text->SetText(s);
        // The marquee sits on the box but moves the label, so X() reads the label's position.
        auto* m = box->AddComponent<ComMarquee>();
        m->graphic.Set(text);
        m->speed = 2.f;
        return m;
    }
    float X() const { return engine::ui::RectTransform::Of(text->GetGameObject())->GetAnchoredPosition().x; }
    engine::ui::Text* text = nullptr;
};

TEST_F(ComMarqueeTest, ShortNameStaysPut) {
    ComMarquee* m = Make("Ab");
    Frame(30);
    EXPECT_FALSE(m->needMove);
    EXPECT_FLOAT_EQ(X(), 0.f);
}

TEST_F(ComMarqueeTest, LongNameSwingsBothWaysAtAConstantSpeed) {
    ComMarquee* m = Make(std::string(60, 'W'));
    Frame(3);
    ASSERT_TRUE(m->needMove);
    ASSERT_GT(m->maxDelta, 0.f);
    std::vector<float> xs;
    // At 2 units a frame this is 4000 units of travel, meant to take in both ends of the swing.
    for (int i = 0; i < 2000; ++i) {
        Frame();
        xs.push_back(X());
    }
    float lo = xs[0], hi = xs[0];
    for (size_t i = 1; i < xs.size(); ++i) {
        // The absolute difference lets the direction flip, yet the frame at a turn must still be a
        // full step.
        EXPECT_NEAR(std::abs(xs[i] - xs[i - 1]), 2.f, 1e-3f) << "frame " << i;
        lo = std::min(lo, xs[i]);
        hi = std::max(hi, xs[i]);
    }
    EXPECT_LE(lo, -m->maxDelta * 0.5f);
    EXPECT_GE(hi, m->maxDelta * 0.5f);
    // The label may overshoot an end by one step at most: with a maxDelta of 100, lo must lie
    // between -52 and -50, and hi between 50 and 52.
    EXPECT_GE(lo, -m->maxDelta * 0.5f - 2.f);
    EXPECT_LE(hi, m->maxDelta * 0.5f + 2.f);
}

TEST_F(ComMarqueeTest, NewTextIsJudgedAgain) {
    ComMarquee* m = Make(std::string(60, 'W'));
    Frame(3);
    ASSERT_TRUE(m->needMove);
    text->SetText("Ab");
    Frame();
    EXPECT_FALSE(m->needMove);
}

} // namespace

namespace {

// A recycled card's box is resized for its price buttons after its name was judged: the name is judged again
// at the new width, from its first letter, both ways.
TEST_F(ComMarqueeTest, AResizedBoxIsJudgedAgain) {
    // Nine letters are chosen to fit a box 2000 wide but not one of 120.
    ComMarquee* m = Make(std::string(9, 'W'));
    auto* box = engine::ui::RectTransform::Of(m->GetGameObject());
    box->sizeDelta = {2000.f, 60.f};
    Frame(3);
    ASSERT_FALSE(m->needMove) << "fits the wide box";
    box->sizeDelta = {120.f, 60.f};
    Frame(2);
    EXPECT_TRUE(m->needMove) << "too long for the narrow one";
    const float narrowDelta = m->maxDelta;
    EXPECT_GT(narrowDelta, 0.f);
    // Lets the swing carry the label off its start, so that the return to 0 below has something to
    // undo.
    Frame(20);
    box->sizeDelta = {2000.f, 60.f};
    Frame(2);
    EXPECT_FALSE(m->needMove);
    EXPECT_FLOAT_EQ(X(), 0.f) << "back at its first letter, not left mid-swing";
}

} // namespace
