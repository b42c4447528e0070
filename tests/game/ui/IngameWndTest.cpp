/*
 * Plays the in-game overlay against a real game manager and a recording host. Progress reports go
 * into the window, and the tests read back which stars are lit, the manager's star count and the
 * number of star sounds requested. The pause tests also load a runner and start a run, so that
 * pausing and leaving can be seen in whether the runner may move and in the host's settlement
 * count.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/ComStar.h"
#include "tests/game/ui/LevelScreensFixture.h"

using namespace TernGames;

namespace {

class IngameWndTest : public LevelScreensFixture {
protected:
    IngameWnd* Open(std::vector<float> thresholds) {
        // Set before the window opens, so the thresholds are in place when it sets up its stars.
        gm->StarValues = std::move(thresholds);
        GlobalFunc::OpenWnd<IngameWnd>();
        Frame();
        return IngameWnd::Exist() ? IngameWnd::Instance() : nullptr;
    }
    // One character per star in index order: "**." means the first two are active. A star that
    // does not exist also reads as '.'.
    std::string Lit(IngameWnd* wnd) {
        std::string s;
        for (int i = 0; i < IngameWnd::kStars; ++i)
            s += wnd->Star(i) && wnd->Star(i)->IsActive ? '*' : '.';
        return s;
    }
};

TEST_F(IngameWndTest, StarsLightStrictlyPastTheirThresholdsInOrderOnePerReport) {
    IngameWnd* wnd = Open({0.2f, 0.5f, 0.8f});
    ASSERT_NE(wnd, nullptr);
    for (int i = 0; i < IngameWnd::kStars; ++i)
        ASSERT_NE(wnd->Star(i), nullptr) << i;
    EXPECT_FLOAT_EQ(wnd->Star(1)->Threshold, 0.5f);
    EXPECT_EQ(Lit(wnd), "...");

    wnd->UpdateProgress(0.2f, 10.f);
    EXPECT_EQ(Lit(wnd), "...") << "equal to the threshold is not past it";
    // The test shares this song object with the manager, so it sees what the window wrote into it.
    EXPECT_FLOAT_EQ(song->process, 0.2f);
    EXPECT_FLOAT_EQ(song->duration_time, 10.f);

    // A big jump still lights one star per report.
    const char* expected[] = {"*..", "**.", "***", "***"};
    // The fourth report finds no star left to light, so the count and the sounds stay at 3.
    for (int k = 0; k < 4; ++k) {
        wnd->UpdateProgress(0.9f, 40.f);
        EXPECT_EQ(Lit(wnd), expected[k]) << k;
        EXPECT_EQ(gm->StarCount, std::min(k + 1, 3));
        EXPECT_EQ(StarSounds(), std::min(k + 1, 3));
    }
    Frame(30);
    auto* star = wnd->Star(0)->star.Get();
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->IsEnabled());
    EXPECT_FLOAT_EQ(star->color.a, 1.f) << "the lit star has popped in";
}

TEST_F(IngameWndTest, StarCountIsOnlyRaisedAndTheSoundPlaysOnlyWhenItRises) {
    IngameWnd* wnd = Open({0.2f, 0.5f, 0.8f});
    ASSERT_NE(wnd, nullptr);
    gm->StarCount = 2; // reached before a revive in the same run
    // The first two stars light at 0.3 and 0.6 but bring the count to no more than the 2 it
    // already had, so they are silent. The third, at 0.85, raises it to 3 and makes the one sound.
    wnd->UpdateProgress(0.3f, 1.f);
    wnd->UpdateProgress(0.6f, 2.f);
    EXPECT_EQ(Lit(wnd), "**.");
    EXPECT_EQ(gm->StarCount, 2);
    EXPECT_EQ(StarSounds(), 0);
    wnd->UpdateProgress(0.85f, 3.f);
    EXPECT_EQ(gm->StarCount, 3);
    EXPECT_EQ(StarSounds(), 1);
}

TEST_F(IngameWndTest, StarsWithoutAThresholdNeverLight) {
    IngameWnd* wnd = Open({0.4f});
    ASSERT_NE(wnd, nullptr);
    // Full progress, reported more often than there are stars, leaves the missing threshold as the
    // sole reason for a star to stay dark.
    for (int k = 0; k < 5; ++k)
        wnd->UpdateProgress(1.f, 60.f);
    EXPECT_EQ(Lit(wnd), "*..");
    EXPECT_EQ(gm->StarCount, 1);
    EXPECT_FALSE(wnd->Star(2)->star->IsEnabled() && wnd->Star(2)->star->color.a > 0.f)
        << "an unused star reads off";
}

TEST_F(IngameWndTest, PausingHidesThePauseButtonUntilTheDialogClosesByEitherButton) {
    IPlayer* runner = LoadRunner(true);
    ASSERT_NE(runner, nullptr);
    IngameWnd* wnd = Open({0.5f});
    ASSERT_NE(wnd, nullptr);
    gm->PlayerStart();
    ASSERT_TRUE(runner->CanMove());
    host.closeWindows = false; // keep the overlay on screen after the run ends, to see its button

    // The order matters: BackBtn ends the run, so ContinueBtn has to be tried first. One
    // settlement after both rounds shows that continuing added none.
    for (const char* leave : {"ContinueBtn", "BackBtn"}) {
        SCOPED_TRACE(leave);
        ASSERT_TRUE(Tap(Child<IngameWnd>("PauseBtn")));
        ASSERT_TRUE(PauseWnd::Exist());
        EXPECT_FALSE(runner->CanMove()) << "paused";
        EXPECT_FALSE(wnd->PauseBtnActive());
        // The new dialog must be laid out by a frame before its buttons can be tapped.
        Frame();
        ASSERT_TRUE(Tap(Child<PauseWnd>(leave)));
        EXPECT_FALSE(PauseWnd::Exist());
        EXPECT_TRUE(wnd->PauseBtnActive());
    }
    EXPECT_EQ(host.settlements, 1) << "home ends the run";
    EXPECT_FALSE(gm->HasUpdateAction(engine::Action::Bind(gm, &GameManager::CheckRingData)))
        << "and clears it";
}

TEST_F(IngameWndTest, ResumeContinuesTheRun) {
    IPlayer* runner = LoadRunner(true);
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(Open({0.5f}), nullptr);
    gm->PlayerStart();
    ASSERT_TRUE(Tap(Child<IngameWnd>("PauseBtn")));
    EXPECT_FALSE(runner->CanMove());
    Frame();
    EXPECT_EQ(TextOf<PauseWnd>("ContinueText"), "Resume");
    ASSERT_TRUE(Tap(Child<PauseWnd>("ContinueBtn")));
    EXPECT_TRUE(runner->CanMove());
    EXPECT_EQ(host.settlements, 0);
}

} // namespace
