/*
 * Drives the resource bar with injected pointer events and simulated time, checking the coin
 * counter, the hidden tap count, the layout on tall screens and the fading gain text. Each test
 * builds its own bar on the common layer, and the bar must be released before the world it lives
 * in.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/level/GameScene.h"
#include "game/ui/UIResourceBar.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;
using Kind = engine::PointerEvent::Kind;

namespace {

class UIResourceBarTest : public UiFixture {
protected:
    // Members of the test object outlive TearDown, so without this reset the bar would be
    // destroyed after its world.
    void TearDown() override {
        bar.reset();
        UiFixture::TearDown();
    }
    void Build() {
        bar = UIItem::Create<UIResourceBar>(root->SafeLayer(ECanvasLayer::Common));
        ASSERT_NE(bar->SelfObject(), nullptr);
        Frame();
    }
    // The middle of the coin counter on screen.
    glm::vec2 CoinPoint() {
        return engine::ui::RectTransform::Of(bar->Control("StarRoot"))->ScreenRect().Center();
    }
    // Press and release each get a frame of their own, so one tap takes about 0.033 s and eight
    // quick ones about 0.27 s.
    void Tap(glm::vec2 at) {
        engine::Input::InjectPointer(Kind::Down, 0, at);
        Frame();
        engine::Input::InjectPointer(Kind::Up, 0, at);
        Frame();
    }
    std::unique_ptr<UIResourceBar> bar;
};

TEST_F(UIResourceBarTest, EighthQuickTapOpensTheCheatConsoleAndAPauseRestartsTheCount) {
    Build();
    int opened = 0;
    UIResourceBar::SetOpenCheatConsole(engine::Action([&] { ++opened; }));
    glm::vec2 at = CoinPoint();
    for (int i = 0; i < 7; ++i)
        Tap(at);
    EXPECT_EQ(bar->CheatNum(), 7);
    EXPECT_EQ(opened, 0);
    Tap(at);
    EXPECT_EQ(opened, 1);
    // The tap that opens the console also sets the count back, so the next one needs eight taps
    // again.
    EXPECT_EQ(bar->CheatNum(), 0);

    for (int i = 0; i < 5; ++i)
        Tap(at);
    // Five frames of 0.25 s make 1.25 s. The next tap therefore counts as 1, where without the
    // pause it would have been 6.
    world->RunFrames(5, 0.25); // more than a second of game time
    Tap(at);
    EXPECT_EQ(bar->CheatNum(), 1);
    EXPECT_EQ(opened, 1);
}

TEST_F(UIResourceBarTest, ShowsCoinsAndGivesTheIconAsFlightTarget) {
    // Set before the bar is built, so the first check covers the value read at creation and the
    // later one UpdateCoin.
    DataManager::SetCoinCount(42);
    Build();
    auto* value = bar->Control("value", bar->Control("StarRoot"))->GetComponent<engine::ui::Text>();
    EXPECT_EQ(value->text, "42");
    DataManager::SetCoinCount(43);
    bar->UpdateCoin();
    EXPECT_EQ(value->text, "43");
    ASSERT_NE(bar->GetDiamondTF(), nullptr);
    EXPECT_EQ(bar->GetDiamondTF()->GetGameObject()->GetName(), "icon");
}

TEST_F(UIResourceBarTest, TallScreensLowerTheCounterAndPlayButton) {
    struct Case {
        int w, h;
        bool lowered;
    } cases[] = {{1080, 1920, false}, {1080, 2160, true}, {1080, 2400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        engine::Screen::Set(c.w, c.h, 160.f);
        Build();
        for (const char* name : {"StarRoot", "PlayCurrBtn"}) {
            glm::vec2 p = engine::ui::RectTransform::Of(bar->Control(name))->GetAnchoredPosition();
            if (c.lowered)
                EXPECT_FLOAT_EQ(p.y, -172.f) << name;
            else
                EXPECT_FLOAT_EQ(p.y, -80.f) << name;
        }
        // The old bar has to be gone before the next case builds one for its own screen size.
        bar->Close();
        bar.reset();
        Frame();
    }
}

TEST_F(UIResourceBarTest, GainTextFadesAndClearsAndARepeatStartsOver) {
    Build();
    auto* gain = bar->Control("addValue")->GetComponent<engine::ui::Text>();
    EXPECT_EQ(gain->text, "");
    bar->SetAddDiamondText("+5");
    world->RunFrames(150, 1.0 / 60.0); // 2.5 s: fading
    EXPECT_EQ(gain->text, "+5");
    EXPECT_LT(gain->GetColor().a, 1.f);
    bar->SetAddDiamondText("+6");
    EXPECT_FLOAT_EQ(gain->GetColor().a, 1.f);
    // Five seconds after "+5" the text still reads "+6", 2.5 s into its own run, so the repeat
    // restarted the clock. Another 200 frames bring it to about 5.8 s, when it must be empty.
    world->RunFrames(150, 1.0 / 60.0);
    EXPECT_EQ(gain->text, "+6");
    world->RunFrames(200, 1.0 / 60.0);
    EXPECT_EQ(gain->text, "");
}

// The game scene keeps the bar across frames as a weak handle: when the screens that own the bar are torn
// down, the scene reads it as none instead of pointing at a deleted item.
TEST_F(UIResourceBarTest, TheGameScenesHandleReadsAsNoneOnceTheBarIsGone) {
    Build();
    GameScene scene; // only its handle is used, never added to a world
    scene.SetResourceBar(engine::Ref<UIResourceBar>(bar.get()));
    EXPECT_EQ(scene.ResourceBar(), bar.get());
    // No frame runs before the next check: the handle must read as none as soon as the item is
    // deleted.
    bar.reset();
    EXPECT_EQ(scene.ResourceBar(), nullptr);
}

} // namespace
