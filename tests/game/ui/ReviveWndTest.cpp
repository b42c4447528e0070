/*
 * Follows the revive offer from opening to each of its ends: a free, advertised or VIP continue
 * that revives the runner, a refusal or expired countdown that goes to settlement, and an outside
 * close that does neither. SetUp loads the runner, and the profile's free-revive flag and revive
 * count decide between the free and the advertised path. Seconds moves time in frames, so
 * countdown values are compared with small tolerances. Results are read from the host's settlement
 * count, the runner's invincibility and the stored revive count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/data/DataManager.h"
#include "game/shell/GlobalFunc.h"
#include "tests/game/ui/LevelScreensFixture.h"

using namespace TernGames;
using TernGameLibs::RewardedAdResult;

namespace {

// Another window opened over the revive screen.
struct CoverWnd : Window<CoverWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"CoverWnd"}; }
};

// An advertisement that is showing until the test says how it went.
struct PendingAd : TernGameLibs::IRewardedAd {
    std::vector<std::string> placements;
    std::function<void(RewardedAdResult)> onDone;
    bool IsReady(const std::string&) override { return true; }
    // Only keeps the callback and returns, so the screen stays in its waiting state until Finish
    // is called.
    void Show(const std::string& placement, std::function<void(RewardedAdResult)> done) override {
        placements.push_back(placement);
        onDone = std::move(done);
    }
    // Calls a copy, so the running function stays alive even if it leads to another Show that
    // replaces onDone. The stored callback is kept, which lets a test report twice for one
    // advertisement.
    void Finish(RewardedAdResult r) {
        if (auto done = onDone) done(r);
    }
};

class ReviveWndTest : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        extra = {{"UI/Window/CoverWnd", kBareWindow}};
        runner = LoadRunner(true);
        ASSERT_NE(runner, nullptr);
    }
    // Steps one frame after opening, so the countdown has already begun. Returns null when the
    // window is not there, and callers assert on that before using it.
    ReviveWnd* Open() {
        GlobalFunc::OpenWnd<ReviveWnd>();
        Frame();
        return ReviveWnd::Exist() ? ReviveWnd::Instance() : nullptr;
    }
    // With the free revive off, continuing needs an advertisement. The count starts at 9, so one
    // granted revive brings it to the 10 the tests look for.
    static void UseAdvertisement() {
        DataManager::SetIsFreeRevive(false);
        DataManager::SetReviveTimes(9);
    }
    // Looked up afresh on each call, because cases close the window and open a new one.
    static engine::ui::CanvasGroup* WindowGroup() {
        return ReviveWnd::Instance()->WndObject()->GetComponent<engine::ui::CanvasGroup>();
    }
    static engine::ui::CanvasGroup* NoGroup() {
        return Child<ReviveWnd>("NoTxt")->GetComponent<engine::ui::CanvasGroup>();
    }
    // The share of the countdown still left, from 1 for a full ring down to 0.
    static float Ring() { return Child<ReviveWnd>("TimeImg")->GetComponent<engine::ui::Image>()->fillAmount; }
    static bool ButtonUsable() {
        return Child<ReviveWnd>("ContinueBtn")->GetComponent<engine::ui::Button>()->IsInteractable();
    }

    IPlayer* runner = nullptr;
};

TEST_F(ReviveWndTest, AFreeContinueSaysContinueWithoutTheMarkerAndRevivesAtOnce) {
    ASSERT_TRUE(ReviveWnd::IsFreeContinue()) << "the default profile has the free revive";
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(TextOf<ReviveWnd>("Text"), "Continue");
    auto* label = Child<ReviveWnd>("Text")->GetComponent<engine::ui::Text>();
    EXPECT_EQ(label->alignment, engine::ui::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(label->GetGameObject())->anchoredPosition.x, 0.f);
    EXPECT_FALSE(Shown(Child<ReviveWnd>("Image")));
    EXPECT_FALSE(Shown(Child<ReviveWnd>("BgAd")));
    EXPECT_TRUE(Shown(Child<ReviveWnd>("BgNoAd")));

    ASSERT_TRUE(Tap(Child<ReviveWnd>("ContinueBtn")));
    EXPECT_FALSE(ReviveWnd::Exist());
    EXPECT_TRUE(runner->IsInvincible()) << "revived on the road";
    EXPECT_FLOAT_EQ(DataManager::ReviveTimes(), 10.f);
    // Five seconds outlast the four-second countdown, so one still running after the revive would
    // have asked for settlement.
    Seconds(5);
    EXPECT_EQ(host.settlements, 0);
}

TEST_F(ReviveWndTest, AnAdvertisementContinueWaitsInvisiblyForTheOutcome) {
    auto ad = std::make_shared<PendingAd>();
    TernGameLibs::RewardedAds::Install(ad);
    struct Case {
        RewardedAdResult result;
        bool revives;
    };
    for (Case c : {Case{RewardedAdResult::Granted, true}, Case{RewardedAdResult::Denied, false},
                   Case{RewardedAdResult::Unavailable, false}}) {
        SCOPED_TRACE(TernGameLibs::LocalRewardedAd::Name(c.result));
        // Repeated for each case, because the granted one has raised the revive count to 10.
        UseAdvertisement();
        ReviveWnd* wnd = Open();
        ASSERT_NE(wnd, nullptr);
        EXPECT_FALSE(Shown(Child<ReviveWnd>("BgNoAd")));
        EXPECT_TRUE(Shown(Child<ReviveWnd>("BgAd")));
        EXPECT_TRUE(Shown(Child<ReviveWnd>("Image"))) << "the advertisement marker stays";
        // Takes the countdown to about 3.5 s, so a restart from 4 could not be mistaken for a
        // pause.
        Seconds(0.5);

        ad->placements.clear();
        ASSERT_TRUE(Tap(Child<ReviveWnd>("ContinueBtn")));
        ASSERT_EQ(ad->placements, std::vector<std::string>{"revive"});
        EXPECT_TRUE(wnd->IsWaitingForAd());
        EXPECT_FLOAT_EQ(WindowGroup()->alpha, 0.f);
        EXPECT_FALSE(ButtonUsable());
        // Read while the advertisement is showing; the later checks compare against this value.
        const float left = wnd->RemainingTime();
        Seconds(2);
        // Something opened and closed over the waiting screen does not restart its countdown.
        GlobalFunc::OpenWnd<CoverWnd>();
        Frame();
        CoverWnd::Instance()->Close();
        // More than five seconds have now passed with about 3.5 s left, so an unpaused countdown
        // would have ended the run.
        Seconds(3);
        EXPECT_FALSE(wnd->IsTiming());
        EXPECT_FLOAT_EQ(wnd->RemainingTime(), left) << "the countdown stops while the advertisement shows";
        EXPECT_EQ(host.settlements, 0);

        ad->Finish(c.result);
        // A service that reports again is not heard: a late grant does not revive a screen already back.
        ad->Finish(c.revives ? RewardedAdResult::Denied : RewardedAdResult::Granted);
        if (c.revives) {
            EXPECT_FALSE(ReviveWnd::Exist());
            EXPECT_TRUE(runner->IsInvincible());
            EXPECT_FLOAT_EQ(DataManager::ReviveTimes(), 10.f) << "the revive is counted";
            continue;
        }
        // Denied and Unavailable both end here: the same window comes back into view, so wnd is
        // still valid.
        ASSERT_TRUE(ReviveWnd::Exist());
        EXPECT_FLOAT_EQ(WindowGroup()->alpha, 1.f);
        EXPECT_TRUE(ButtonUsable());
        Seconds(1);
        EXPECT_NEAR(wnd->RemainingTime(), left - 1.f, 0.05f) << "the countdown goes on from where it stopped";
        // One second of `left` is already used, so this runs about a second past the end of the
        // countdown.
        Seconds(left);
        EXPECT_EQ(host.settlements, 1);
        EXPECT_FALSE(ReviveWnd::Exist());
        // Reset by hand, since the host outlives the case and the next one expects to start from
        // 0.
        host.settlements = 0;
    }
}

TEST_F(ReviveWndTest, TheLocalAdvertisementServiceDecidesFromTheProfile) {
    UseAdvertisement();
    // No other service is installed in this test, so the local one answers. The checks follow the
    // tap with no frame between, so the answer has to arrive during the tap itself.
    TernGameLibs::LocalRewardedAd::SetOutcome(RewardedAdResult::Unavailable);
    ReviveWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(Tap(Child<ReviveWnd>("ContinueBtn")));
    EXPECT_TRUE(ReviveWnd::Exist()) << "no advertisement: the offer comes back";
    EXPECT_FLOAT_EQ(WindowGroup()->alpha, 1.f);
    EXPECT_TRUE(wnd->IsTiming());

    TernGameLibs::LocalRewardedAd::SetOutcome(RewardedAdResult::Granted);
    Frame();
    ASSERT_TRUE(Tap(Child<ReviveWnd>("ContinueBtn")));
    EXPECT_FALSE(ReviveWnd::Exist());
    EXPECT_TRUE(runner->IsInvincible());
}

TEST_F(ReviveWndTest, TheNoTextAppearsAfterOneAndAHalfSecondsAndFadesInOverHalfASecond) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_FLOAT_EQ(NoGroup()->alpha, 0.f);
    EXPECT_FALSE(NoGroup()->interactable);
    EXPECT_EQ(TextOf<ReviveWnd>("NoTxt"), "No thanks");
    Seconds(0.9);
    // The tap itself lands, but the text is still invisible and not interactable, so it must not
    // close the window.
    ASSERT_TRUE(Tap(Child<ReviveWnd>("NoTxt")));
    ASSERT_TRUE(ReviveWnd::Exist()) << "not there yet, so not tappable";
    Seconds(0.45); // 1.4 s
    EXPECT_FALSE(NoGroup()->interactable);
    EXPECT_FLOAT_EQ(NoGroup()->alpha, 0.f);
    Seconds(0.3); // 1.7 s
    EXPECT_TRUE(NoGroup()->interactable);
    // About 0.2 s into a half-second fade gives an alpha near 0.4; the wide bounds allow for frame
    // steps and easing.
    EXPECT_GT(NoGroup()->alpha, 0.1f);
    EXPECT_LT(NoGroup()->alpha, 0.95f);
    Seconds(0.4); // 2.1 s
    EXPECT_FLOAT_EQ(NoGroup()->alpha, 1.f);

    ASSERT_TRUE(Tap(Child<ReviveWnd>("NoTxt")));
    EXPECT_FALSE(ReviveWnd::Exist());
    EXPECT_EQ(host.settlements, 1);
    // Runs past the four-second mark, where a countdown left over from the refused offer would ask
    // for settlement a second time.
    Seconds(3);
    EXPECT_EQ(host.settlements, 1);
}

TEST_F(ReviveWndTest, TheCountdownShowsWholeSecondsRoundedUpEmptiesTheRingAndEndsTheRunOnce) {
    // The run must end once whether the host closes the window on settlement or leaves that to the
    // window.
    for (bool hostCloses : {true, false}) {
        SCOPED_TRACE(hostCloses ? "the game manager closes it" : "it closes itself");
        host = {};
        host.closeWindows = hostCloses;
        // Opened without the extra frame that Open steps, so the text and ring can be checked at
        // exactly their starting values.
        GlobalFunc::OpenWnd<ReviveWnd>();
        ReviveWnd* wnd = ReviveWnd::Instance();
        EXPECT_EQ(TextOf<ReviveWnd>("TimeTxt"), "4");
        EXPECT_FLOAT_EQ(Ring(), 1.f);
        for (double at : {0.5, 1.2, 2.6, 3.9}) {
            // Advances only by what is missing: going from 0.5 to 1.2 steps about 0.7 s. Measuring
            // from the real remaining time keeps frame rounding from adding up over the four
            // points.
            Seconds(at - (ReviveWnd::m_timeCnt - wnd->RemainingTime()));
            const float left = wnd->RemainingTime();
            EXPECT_NEAR(left, 4.f - at, 0.03) << at;
            // At 1.2 s there are 2.8 s left and the text shows 3; at 3.9 s the last 0.1 s still
            // shows 1.
            EXPECT_EQ(TextOf<ReviveWnd>("TimeTxt"), std::to_string(static_cast<int>(std::ceil(left)))) << at;
            EXPECT_NEAR(Ring(), left / 4.f, 1e-5) << at;
        }
        EXPECT_EQ(host.settlements, 0);
        // Goes from 3.9 s to about 4.1 s, just over the end.
        Seconds(0.2);
        EXPECT_EQ(host.settlements, 1);
        EXPECT_FALSE(ReviveWnd::Exist());
        Seconds(2);
        EXPECT_EQ(host.settlements, 1) << "exactly once";
    }
}

TEST_F(ReviveWndTest, ACoveringWindowPausesTheCountdownWhichResumesWithTheTimeLeft) {
    ReviveWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    Seconds(1);
    GlobalFunc::OpenWnd<CoverWnd>();
    // Read after the cover opens, with no frame between, so the pause has to hold from the first
    // covered frame.
    const float left = wnd->RemainingTime();
    // Twice the roughly 3 s left, so a countdown that kept going would have ended the run.
    Seconds(6);
    EXPECT_FLOAT_EQ(wnd->RemainingTime(), left);
    EXPECT_EQ(host.settlements, 0);
    CoverWnd::Instance()->Close();
    Seconds(1);
    EXPECT_NEAR(wnd->RemainingTime(), left - 1.f, 0.05f);
    Seconds(left);
    EXPECT_EQ(host.settlements, 1);
}

TEST_F(ReviveWndTest, ItsRoutinesLetGoOfAWindowClosedMidCountdown) {
    ASSERT_NE(Open(), nullptr);
    Seconds(1);
    gm->EndGameReturnSongList(); // the run is cleared from elsewhere while the countdown runs
    EXPECT_FALSE(ReviveWnd::Exist());
    Seconds(5);
    EXPECT_EQ(host.settlements, 0);

    // The next death gets a new window and a fresh four seconds the old routines never touch.
    ReviveWnd* next = Open();
    ASSERT_NE(next, nullptr);
    Seconds(1);
    // The old routines would be past their ends by now: a shared countdown would be far below 3 s,
    // and the refusal text, due only after 1.5 s, would already be visible.
    EXPECT_NEAR(next->RemainingTime(), 3.f, 0.05f);
    EXPECT_FLOAT_EQ(NoGroup()->alpha, 0.f);
}

TEST_F(ReviveWndTest, BecomingVipRevives) {
    UseAdvertisement();
    ASSERT_NE(Open(), nullptr);
    // The message alone is not enough; the screen looks at the profile when it hears it.
    world->Bus().Send("VIPRefresh");
    EXPECT_TRUE(ReviveWnd::Exist()) << "not VIP yet";
    DataManager::SetIsVIP(true); // sends "VIPRefresh"
    EXPECT_FALSE(ReviveWnd::Exist());
    EXPECT_TRUE(runner->IsInvincible());
    EXPECT_FLOAT_EQ(DataManager::ReviveTimes(), 10.f);
}

} // namespace
