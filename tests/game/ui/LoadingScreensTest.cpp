/*
 * Checks the start-up splash and the loading screen by opening them through GlobalFunc::OpenWnd,
 * calling their setters and reading back the text, bar and button they show. The splash tests
 * cover the percent text and the camera depth left behind by closing. The loading tests take one
 * window through progress, back button, hiding and reopening, and expect the second load to start
 * fresh. Presses on the back button are observed through the counters and hint keys that the
 * fixture's host collects.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/StartUpWnd.h"
#include "tests/game/ui/LevelScreensFixture.h"

using namespace TernGames;

namespace {

class LoadingScreensTest : public LevelScreensFixture {};

TEST_F(LoadingScreensTest, TheSplashCountsTheTablesInWholePercentsOfTwoDigits) {
    GlobalFunc::OpenWnd<StartUpWnd>();
    ASSERT_TRUE(StartUpWnd::Exist());
    EXPECT_EQ(TextOf<StartUpWnd>("ProgressText"), "0%") << "before the first table";
    struct Case {
        float value;
        const char* text;
    };
    // Values outside 0 to 1 are clamped, so 1.5 reads 100% and -1 reads 00%. A third reads 33%,
    // without decimals. An update to zero gives two digits, unlike the single 0% shown before the
    // first update.
    for (Case c : {Case{0.05f, "05%"}, Case{0.5f, "50%"}, Case{1.f / 3.f, "33%"}, Case{0.f, "00%"},
                   Case{1.f, "100%"}, Case{1.5f, "100%"}, Case{-1.f, "00%"}}) {
        StartUpWnd::Instance()->UpdateSlider(c.value);
        EXPECT_EQ(TextOf<StartUpWnd>("ProgressText"), c.text) << c.value;
    }
    // As start-up reports it: (tables - remaining + 1) / tables, so the last table reads 100%.
    const int tables = 7;
    // The cast comes before the division: in integers, every step but the last would be 0. Here
    // the values run from 1/7 up to 7/7.
    for (int remaining = tables; remaining >= 1; --remaining)
        StartUpWnd::Instance()->UpdateSlider(static_cast<float>(tables - remaining + 1) / tables);
    EXPECT_EQ(TextOf<StartUpWnd>("ProgressText"), "100%");
}

TEST_F(LoadingScreensTest, ClosingTheSplashBringsTheGameCameraForward) {
    engine::GameObject* camGo = world->CreateObject("GameCamera");
    auto* cam = camGo->AddComponent<engine::Camera>();
    camGo->AddComponent<GameCamera>();
    ASSERT_EQ(GameCamera::TryInstance()->CurrentCamera(), cam);
    GlobalFunc::OpenWnd<StartUpWnd>();
    StartUpWnd::Instance()->Close();
    EXPECT_FALSE(StartUpWnd::Exist());
    // No frame runs after Close, so the window must be gone and the depth set by the time Close
    // returns.
    EXPECT_EQ(cam->depth, StartUpWnd::kGameCameraDepth);
}

TEST_F(LoadingScreensTest, HidingTheLoadingScreenEmptiesTheBarAndHidesTheBackButtonForTheNextLoad) {
    GlobalFunc::OpenWnd<LoadingWnd>();
    LoadingWnd* wnd = LoadingWnd::Instance();
    auto* bar = Child<LoadingWnd>("ProcessImg")->GetComponent<engine::ui::Image>();
    EXPECT_FALSE(Shown(wnd->BackBtnGo())) << "the back button waits until loading takes long";
    EXPECT_EQ(TextOf<LoadingWnd>("InfoText"), "Use headphones for the best experience");

    wnd->UpdateSlider(0.6f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.6f);
    EXPECT_FLOAT_EQ(wnd->GetSliderValue(), 0.6f);
    wnd->SetBackBtnActive(true);
    EXPECT_TRUE(Shown(wnd->BackBtnGo()));
    // The audio and chart arrived: the scene flow takes the back button away again.
    wnd->SetBackBtnActive(false);
    EXPECT_FALSE(Shown(wnd->BackBtnGo()));
    // Shown again before Hide, so that the hidden button after reopening is the work of hiding and
    // not of the call above.
    wnd->SetBackBtnActive(true);

    wnd->Hide();
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.f);
    EXPECT_FLOAT_EQ(wnd->GetSliderValue(), 0.f);
    GlobalFunc::OpenWnd<LoadingWnd>(); // shown again, the same window
    EXPECT_EQ(LoadingWnd::Instance(), wnd);
    EXPECT_TRUE(wnd->Visible());
    EXPECT_FALSE(Shown(wnd->BackBtnGo())) << "a second load starts with no back button";
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.f) << "and an empty bar";
}

TEST_F(LoadingScreensTest, TheBackButtonAbandonsTheLoadOnlyWhileItShows) {
    GlobalFunc::OpenWnd<LoadingWnd>();
    LoadingWnd* wnd = LoadingWnd::Instance();
    Frame();
    EXPECT_FALSE(Tap(wnd->BackBtnGo())) << "a hidden button cannot be pressed";
    EXPECT_EQ(host.songLists, 0);

    wnd->SetBackBtnActive(true);
    Frame();
    ASSERT_TRUE(Tap(wnd->BackBtnGo()));
    EXPECT_EQ(host.songLists, 1) << "back to the song list";
    EXPECT_EQ(host.hideLoading, 1);
    ASSERT_EQ(host.hintKeys.size(), 1u);
    EXPECT_EQ(host.hintKeys[0], "request_failed_please_try_later");
}

// A wait long enough for the back button with nothing of the song in: the screen says it could not be
// fetched, and goes back to its tip when the load moves on or the screen hides.
TEST_F(LoadingScreensTest, ALongWaitWithNothingFetchedSaysSoAboveTheBackButton) {
    GlobalFunc::OpenWnd<LoadingWnd>();
    LoadingWnd* wnd = LoadingWnd::Instance();
    Frame();
    // Read before the button appears, as the reference for both later comparisons.
    const std::string tip = TextOf<LoadingWnd>("InfoText");
    wnd->SetBackBtnActive(true);
    Frame();
    EXPECT_EQ(TextOf<LoadingWnd>("InfoText"), "This song could not be fetched. Check your connection, or go back.");
    wnd->Hide();
    GlobalFunc::OpenWnd<LoadingWnd>();
    Frame();
    EXPECT_EQ(TextOf<LoadingWnd>("InfoText"), tip) << "the next load starts with the tip";
    // Reported progress is what separates this load from the first one, where the button appeared
    // with the bar still empty.
    wnd->UpdateSlider(0.3f);
    wnd->SetBackBtnActive(true);
    Frame();
    EXPECT_EQ(TextOf<LoadingWnd>("InfoText"), tip) << "a download under way is not a failure";
}

} // namespace
