/*
 * Checks how the UI fits and stacks on different screens: layers and windows keep to the safe
 * area, canvases and particle effects take their sorting from a parent surface or fixed settings,
 * and a background follows its text. Components that apply changes on their next update are given
 * a frame between the change and the check. Screen size and insets are global, so OnScreen sets
 * them before it builds a new UI root, and TearDown clears the insets.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/CanvasAutoSet.h"
#include "game/ui/ParticleSystemDepth.h"
#include "game/ui/ParticleSystemDepthAuto.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/SetCanvasBounds.h"
#include "game/ui/SetCanvasBoundsANDCtrl.h"
#include "game/ui/SetCanvasBoundsEditorCtrl.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/UISizeAutoChange.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;
using engine::ui::RectTransform;
using engine::ui::UiRect;

namespace {

class ScreenFitTest : public UiFixture {
protected:
    // The resource bar goes first, while the world holding its objects still exists. The insets
    // are static and would otherwise carry into later tests.
    void TearDown() override {
        bar.reset();
        engine::Screen::SetSafeAreaInsets(0, 0);
        UiFixture::TearDown();
    }
    // A new UI root on this screen, as the game makes at start-up (tablets match the height).
    void OnScreen(int w, int h, int top, int bottom) {
        // The bar and the windows hang under the old root, so they go before it is destroyed.
        bar.reset();
        WindowManager::CloseAll();
        world->Destroy(root->GetGameObject());
        // Lets the destroyed root go before Ensure is asked for one, so that it makes a new root
        // instead of finding the old.
        Frame();
        // Size and insets are set before the root is made, so it picks its scaling for this shape
        // from the start.
        engine::Screen::Set(w, h, 160.f);
        engine::Screen::SetSafeAreaInsets(top, bottom);
        root = UIRoot::Ensure();
        ASSERT_NE(root, nullptr);
        Frame(2);
    }
    // `want` holds x, y, width and height, not two corners. Half a pixel of slack absorbs the
    // rounding of canvas scaling.
    static void ExpectRect(const UiRect& r, glm::vec4 want, const char* what) {
        EXPECT_NEAR(r.min.x, want.x, 0.5f) << what;
        EXPECT_NEAR(r.min.y, want.y, 0.5f) << what;
        EXPECT_NEAR(r.size.x, want.z, 0.5f) << what;
        EXPECT_NEAR(r.size.y, want.w, 0.5f) << what;
    }
    // `area` is also x, y, width and height, so its far edges are x + z and y + w; touching an
    // edge counts as inside.
    static bool Inside(const UiRect& r, glm::vec4 area) {
        return r.min.x >= area.x - 0.5f && r.min.y >= area.y - 0.5f &&
               r.Max().x <= area.x + area.z + 0.5f && r.Max().y <= area.y + area.w + 0.5f;
    }
    UiRect ScreenRectOf(engine::GameObject* go) { return RectTransform::Of(go)->ScreenRect(); }
    std::unique_ptr<UIResourceBar> bar;
};

TEST_F(ScreenFitTest, EveryLayerAndItsWindowsKeepToTheSafeAreaOnEveryShape) {
    struct Shape {
        int w, h, top, bottom;
    } shapes[] = {{540, 960, 0, 0}, {1080, 2340, 90, 0}, {1080, 1920, 0, 0}, {1536, 2048, 0, 0}, {1080, 2340, 90, 60}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " notch " << s.top << " bottom " << s.bottom);
        OnScreen(s.w, s.h, s.top, s.bottom);
        // y runs up from the bottom edge, so the bottom inset is the start and both insets come
        // off the height: 1080x2340 with 90 and 60 gives y 60 and height 2190.
        const glm::vec4 safe(0, s.bottom, s.w, s.h - s.top - s.bottom);
        // Each layer object fills the whole screen; only the safe layer inside it is inset, and
        // windows are placed there.
        for (auto& [layer, go] : root->AllUICanvas()) {
            ASSERT_NE(go, nullptr);
            ExpectRect(ScreenRectOf(root->SafeLayer(layer)), safe, go->GetName().c_str());
            ExpectRect(ScreenRectOf(go), glm::vec4(0, 0, s.w, s.h), "the layer itself");
        }
        bar = UIItem::Create<UIResourceBar>(root->SafeLayer(ECanvasLayer::Common));
        GlobalFunc::OpenWnd<PauseWnd>();
        Frame(40); // past the pop-in
        for (const char* name : {"StarRoot", "PlayCurrBtn"})
            EXPECT_TRUE(Inside(ScreenRectOf(bar->Control(name)), safe)) << name;
        ASSERT_TRUE(PauseWnd::Exist());
        for (const char* name : {"Panel", "ContinueBtn", "BackBtn"})
            EXPECT_TRUE(Inside(ScreenRectOf(PauseWnd::Instance()->Control(name)), safe)) << name;
        // The dim goes under the notch too, so no strip of the game shows undimmed.
        ExpectRect(ScreenRectOf(PauseWnd::Instance()->Control("Dim")), glm::vec4(0, 0, s.w, s.h), "Dim");
        // Nothing stretched: the panel keeps its shape on every screen.
        const UiRect panel = ScreenRectOf(PauseWnd::Instance()->Control("Panel"));
        // 800 by 700 is a ratio of about 1.143; scaling by different factors across and down would
        // change it.
        EXPECT_NEAR(panel.size.x / panel.size.y, 800.f / 700.f, 0.01f);
    }
}

TEST_F(ScreenFitTest, PlatformCorrections) {
    glm::vec4 area(0, 0, 1080, 2400);
    engine::Screen::Set(1080, 2400, 160.f);
    SetCanvasBoundsANDCtrl android;
    // The area is corrected in place: 2400 less the 80 pixel notch leaves 2320.
    android.OnUpdate(area, true, 80);
    EXPECT_EQ(area, glm::vec4(0, 0, 1080, 2320)) << "from y 0, 80 pixels short of the top";
    // Starts above y 0, so a correction that still ran without a notch would show in both y and
    // height.
    glm::vec4 lifted(0, 40, 1080, 2300);
    android.OnUpdate(lifted, false, 80);
    EXPECT_EQ(lifted, glm::vec4(0, 40, 1080, 2300)) << "no notch: unchanged";

    struct Case {
        int w, h;
        // Upright, 102 pixels come off the top: 2436 - 102 = 2334. Turned, 132 come off each side
        // and 63 off the bottom: 2436 - 264 = 2172 and 1125 - 63 = 1062. The last screen is not
        // corrected.
        glm::vec4 want;
    } editor[] = {{1125, 2436, {0, 0, 1125, 2334}}, {2436, 1125, {132, 63, 2172, 1062}}, {1080, 1920, {0, 10, 1080, 1900}}};
    for (const Case& c : editor) {
        engine::Screen::Set(c.w, c.h, 160.f);
        // The 1920 case starts from an already inset area, so it also shows that the correction
        // does not reset the area to the full screen.
        glm::vec4 a = c.h == 1920 ? glm::vec4(0, 10, 1080, 1900) : glm::vec4(0, 0, c.w, c.h);
        // The notch flag is false for every row, so the first two corrections follow from the
        // screen size alone.
        SetCanvasBoundsEditorCtrl().OnUpdate(a, false, 80);
        EXPECT_EQ(a, c.want) << c.w << "x" << c.h;
    }
    // The correction is picked by platform name, and a name without one gives null, which callers
    // have to allow for.
    EXPECT_NE(dynamic_cast<SetCanvasBoundsANDCtrl*>(SetCanvasBounds::CtrlFor("Android").get()), nullptr);
    EXPECT_NE(dynamic_cast<SetCanvasBoundsEditorCtrl*>(SetCanvasBounds::CtrlFor("Editor").get()), nullptr);
    EXPECT_EQ(SetCanvasBounds::CtrlFor("Linux"), nullptr);
}

TEST_F(ScreenFitTest, AChangeIsAppliedNextFrameAndAnUnchangedAreaIsLeftAlone) {
    Frame();
    auto* bounds = root->RootLayer(ECanvasLayer::Main)->GetComponent<SetCanvasBounds>();
    ASSERT_NE(bounds, nullptr);
    RectTransform* panel = bounds->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(bounds->LastSafeArea(), glm::vec4(0, 0, 1080, 1920));
    // A hand-made change shows whether the component touched the panel again.
    panel->anchorMax = glm::vec2(0.5f);
    Frame();
    EXPECT_EQ(panel->anchorMax, glm::vec2(0.5f)) << "an unchanged safe area costs no work";

    engine::Screen::SetSafeAreaInsets(96, 0);
    // Setting the insets does not move the panel by itself; the component compares areas on its
    // next update.
    EXPECT_EQ(panel->anchorMax, glm::vec2(0.5f));
    Frame();
    // Anchors are fractions of the screen. With no size delta and no offset, the panel's rectangle
    // is exactly the area between them.
    EXPECT_EQ(panel->anchorMin, glm::vec2(0.f));
    EXPECT_FLOAT_EQ(panel->anchorMax.x, 1.f);
    // 1920 - 96 = 1824, so the panel reaches 0.95 of the height. The 0.5 set by hand is
    // overwritten as well, since the area really changed.
    EXPECT_FLOAT_EQ(panel->anchorMax.y, 1824.f / 1920.f);
    EXPECT_EQ(panel->GetSizeDelta(), glm::vec2(0.f));
    EXPECT_EQ(panel->GetAnchoredPosition(), glm::vec2(0.f));

    engine::Screen::Set(1920, 1080, 160.f); // turned: same insets, new fractions
    Frame();
    // 1080 - 96 = 984, about 0.911 of the new height, so the same inset takes a larger share once
    // the screen is turned.
    EXPECT_EQ(bounds->LastSafeArea(), glm::vec4(0, 0, 1920, 984));
    EXPECT_FLOAT_EQ(panel->anchorMax.y, 984.f / 1080.f);
}

TEST_F(ScreenFitTest, AScreenOfNoSizeSkipsFramesUntilItHasOne) {
    Frame();
    auto* bounds = root->RootLayer(ECanvasLayer::Main)->GetComponent<SetCanvasBounds>();
    RectTransform* panel = bounds->Panel();
    // One zero side is enough to break the anchor fractions, as dividing by it gives infinity or
    // NaN. Such frames are skipped, and the last good area stays recorded.
    for (glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(1080, 0), glm::ivec2(0, 1920)}) {
        engine::Screen::Set(size.x, size.y, 160.f);
        Frame(2);
        EXPECT_TRUE(std::isfinite(panel->anchorMin.x) && std::isfinite(panel->anchorMax.y));
        EXPECT_EQ(bounds->LastSafeArea(), glm::vec4(0, 0, 1080, 1920));
    }
    // The first real size is taken up on the next frame, with nothing needed to restart the
    // component.
    engine::Screen::Set(540, 960, 160.f);
    Frame();
    EXPECT_EQ(bounds->LastSafeArea(), glm::vec4(0, 0, 540, 960));
    EXPECT_EQ(panel->anchorMax, glm::vec2(1.f));
}

TEST_F(ScreenFitTest, CanvasAutoSetTakesItsParentLayersSortingPlusItsOffset) {
    engine::GameObject* layer = root->RootLayer(ECanvasLayer::Popup);
    auto* layerCanvas = layer->GetComponent<engine::ui::Canvas>();
    // Named differently from the default layer, so a copied name can be told from an untouched
    // one.
    layerCanvas->sortingLayerName = "Popup";
    engine::GameObject* holder = world->CreateObject("Holder", &root->SafeLayer(ECanvasLayer::Popup)->GetTransform());
    auto* own = holder->AddComponent<engine::ui::Canvas>();
    // The offset is set after the component is added; the sorting is worked out in the frame that
    // follows, when the value is in place.
    holder->AddComponent<CanvasAutoSet>()->NeedAdd = 5;
    // Without a drawing surface of its own, nothing changes.
    engine::GameObject* bare = world->CreateObject("Bare", &root->SafeLayer(ECanvasLayer::Popup)->GetTransform());
    bare->AddComponent<CanvasAutoSet>()->NeedAdd = 5;
    // Without a parent surface, nothing changes either.
    engine::GameObject* loose = world->CreateObject("Loose");
    auto* looseCanvas = loose->AddComponent<engine::ui::Canvas>();
    // Neither 0 nor 5, so resetting the order or writing the bare offset would both be noticed.
    looseCanvas->sortingOrder = 3;
    loose->AddComponent<CanvasAutoSet>()->NeedAdd = 5;
    Frame();
    EXPECT_EQ(own->sortingLayerName, "Popup");
    EXPECT_EQ(own->sortingOrder, layerCanvas->sortingOrder + 5);
    EXPECT_EQ(bare->GetComponent<engine::ui::Canvas>(), nullptr);
    EXPECT_EQ(looseCanvas->sortingLayerName, "Default");
    EXPECT_EQ(looseCanvas->sortingOrder, 3);
}

TEST_F(ScreenFitTest, UISizeAutoChangeFitsTheBackgroundToItsTextEveryTimeTheTextChanges) {
    engine::GameObject* bg = world->CreateObject("Bg", &root->SafeLayer(ECanvasLayer::Main)->GetTransform());
    engine::GameObject* label = world->CreateObject("Label", &bg->GetTransform());
    auto* text = label->AddComponent<engine::ui::Text>();
    // Without wrapping, a longer text grows in width, which the later comparison relies on.
    text->wrap = false;
    text->text = "Hello";
    auto* fit = bg->AddComponent<UISizeAutoChange>();
    fit->target.Set(text);
    fit->left = 10;
    fit->right = 20;
    fit->top = 4;
    fit->bottom = 6;
    // Adds the margins to the text's own size: 10 + 20 across and 4 + 6 down. It measures again on
    // each call, so it follows the current text.
    auto want = [&] {
        glm::vec2 size;
        text->PreferredSize(size, 0.f);
        return size + glm::vec2(30, 10);
    };
    Frame();
    EXPECT_EQ(RectTransform::Of(bg)->Size(), want());
    const float shortWidth = RectTransform::Of(bg)->Size().x;
    text->SetText("Hello, a much longer line");
    Frame();
    EXPECT_EQ(RectTransform::Of(bg)->Size(), want());
    EXPECT_GT(RectTransform::Of(bg)->Size().x, shortWidth);
    // Destroyed first, the background no longer listens.
    world->Destroy(fit);
    Frame();
    text->SetText("Hi");
    Frame();
    // "Hi" is narrower than "Hello", so a background still listening would now be below
    // shortWidth; it keeps the size of the long line.
    EXPECT_GT(RectTransform::Of(bg)->Size().x, shortWidth);
}

TEST_F(ScreenFitTest, ParticleEffectsTakeAFixedOrTheirCanvassSorting) {
    engine::GameObject* fixed = world->CreateObject("Fixed", &root->SafeLayer(ECanvasLayer::Main)->GetTransform());
    auto* fixedPs = fixed->AddComponent<engine::ParticleSystem>();
    // Inactive while the component is added, so it is first enabled after its layer and order have
    // been filled in.
    fixed->SetActive(false);
    auto* depth = fixed->AddComponent<ParticleSystemDepth>();
    depth->layer = ESortingLayer::MessageBox;
    depth->sortingOrder = 7;
    EXPECT_FALSE(fixedPs->useSorting);
    fixed->SetActive(true); // each time it is enabled
    EXPECT_TRUE(fixedPs->useSorting);
    EXPECT_EQ(fixedPs->sortingLayerName, "MessageBox");
    EXPECT_EQ(fixedPs->sortingOrder, 7);

    engine::GameObject* group = world->CreateObject("Group", &root->SafeLayer(ECanvasLayer::SubWindow)->GetTransform());
    // Added before any particle system exists; the sorting is applied in the following frame, so
    // systems added to the object and its children in the meantime are reached.
    group->AddComponent<ParticleSystemDepthAuto>();
    std::vector<engine::ParticleSystem*> systems{group->AddComponent<engine::ParticleSystem>()};
    for (const char* name : {"A", "B"}) {
        engine::GameObject* child = world->CreateObject(name, &group->GetTransform());
        systems.push_back(child->AddComponent<engine::ParticleSystem>());
    }
    engine::GameObject* loose = world->CreateObject("Loose");
    loose->AddComponent<ParticleSystemDepthAuto>();
    auto* loosePs = loose->AddComponent<engine::ParticleSystem>();
    Frame();
    const int layerOrder = root->LayerSortOrder(ECanvasLayer::SubWindow);
    for (auto* ps : systems) {
        EXPECT_TRUE(ps->useSorting);
        // One above the layer's own order, so the effects draw over that layer's canvas.
        EXPECT_EQ(ps->sortingOrder, layerOrder + 1);
        EXPECT_EQ(ps->sortingLayerName, "Default");
    }
    EXPECT_FALSE(loosePs->useSorting) << "no parent surface: nothing changes";
}

} // namespace
