/*
 * Drives the pre-run screen with taps and single frames, and checks when a run starts, that it
 * starts no more than once per opening, and when the back button shows or leaves the level.
 * OpenPrepare opens the screen and steps one frame; the tests then tap named controls and step
 * again, because a start tap takes effect a frame later. Outcomes are read from the fixture's host
 * counters and from the update actions held by the game manager.
 */
#include <gtest/gtest.h>

#include "game/data/DataManager.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/PrepareWnd.h"
#include "tests/game/ui/LevelScreensFixture.h"

using namespace TernGames;

namespace {

// Bare windows opened under the song list and settlement names, so the back button can wait on
// them without their content.
struct SongListStandIn : Window<SongListStandIn> {
    static WindowTemplateAttribute WindowTemplate() { return {"SongListWnd"}; }
};
struct SettlementStandIn : Window<SettlementStandIn> {
    static WindowTemplateAttribute WindowTemplate() { return {"SettlementWnd"}; }
};

class PrepareWndTest : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        extra = {{"UI/Window/SongListWnd", kBareWindow}, {"UI/Window/SettlementWnd", kBareWindow}};
    }
    void OpenPrepare() {
        GlobalFunc::OpenWnd<PrepareWnd>();
        ASSERT_TRUE(PrepareWnd::Exist());
        Frame();
    }
    // A run counts as started once CheckRingData is among the manager's update actions; binding
    // the same object and method again gives an action that can be looked up.
    bool Started() const {
        return gm->HasUpdateAction(engine::Action::Bind(gm, &GameManager::CheckRingData));
    }
};

TEST_F(PrepareWndTest, StartingBeforeTheEntryTurnEndsDoesNothingALaterTapStartsTheRunOnTheNextFrame) {
    IPlayer* runner = LoadRunner(false);
    ASSERT_NE(runner, nullptr);
    // Set to true first, so the check after opening proves that the screen itself clears the flag.
    DataManager::SetIsFirstStart(true);
    OpenPrepare();
    EXPECT_FALSE(DataManager::IsFirstStart());
    EXPECT_EQ(TextOf<PrepareWnd>("HintText"), "Tap to play");

    ASSERT_TRUE(Tap(Child<PrepareWnd>("StartBtn")));
    // Two frames, one more than an accepted tap needs, so a start that was merely late would show
    // up here.
    Frame(2);
    EXPECT_TRUE(PrepareWnd::Exist()) << "the character is still turning towards the road";
    EXPECT_EQ(host.showIngame, 0);

    // Begins the turn towards the road; the assertion below makes sure it has ended before the
    // second tap.
    runner->EnterGameScene();
    Frame(3);
    ASSERT_TRUE(runner->EnterGameRotateComplete());
    ASSERT_TRUE(Tap(Child<PrepareWnd>("StartBtn")));
    EXPECT_EQ(host.showIngame, 0) << "the run starts a frame after the tap";
    Frame();
    EXPECT_FALSE(PrepareWnd::Exist());
    EXPECT_EQ(host.showIngame, 1);
    EXPECT_TRUE(Started());
    EXPECT_TRUE(runner->CanMove());
}

TEST_F(PrepareWndTest, TheRunStartsOnceWhateverElseIsTappedInTheSameFrame) {
    ASSERT_NE(LoadRunner(true), nullptr);
    struct Case {
        const char* what;
        std::vector<const char*> taps;
    };
    for (const Case& c : {Case{"two fingers on start", {"StartBtn", "StartBtn"}},
                          Case{"start then back", {"StartBtn", "BackBtn"}}}) {
        SCOPED_TRACE(c.what);
        // The counters would otherwise carry over from the previous case.
        host = {};
        OpenPrepare();
        std::vector<engine::GameObject*> gos;
        for (const char* name : c.taps)
            gos.push_back(Child<PrepareWnd>(name));
        TapTogether(gos);
        Frame(2);
        EXPECT_FALSE(PrepareWnd::Exist());
        EXPECT_EQ(host.showIngame, 1);
        EXPECT_EQ(host.songLists, 0) << "back does nothing once the start is taken";
        // A second accepted start would register its actions again and raise this count above 2.
        EXPECT_EQ(gm->UpdateActionCount(), 2u) << "one runner step and one chart check";
        gm->EndGameReturnSongList(); // clear the run for the next case
        ASSERT_NE(LoadRunner(true), nullptr);
    }
}

TEST_F(PrepareWndTest, AStartPendingWhenTheRunIsClearedStartsNothing) {
    ASSERT_NE(LoadRunner(true), nullptr);
    OpenPrepare();
    ASSERT_TRUE(Tap(Child<PrepareWnd>("StartBtn")));
    PrepareWnd::Instance()->Close(); // the level went away before the next frame
    Frame(2);
    EXPECT_EQ(host.showIngame, 0);
    EXPECT_FALSE(Started());
}

TEST_F(PrepareWndTest, TheBackButtonWaitsForTheSongListAndSettlementToCloseThenLeavesTheLevel) {
    ASSERT_NE(LoadRunner(true), nullptr);
    GlobalFunc::OpenWnd<SongListStandIn>();
    GlobalFunc::OpenWnd<SettlementStandIn>();
    OpenPrepare();
    // The song list closes first while the settlement screen stays, which shows that one of them
    // going is not enough.
    Frame(3);
    EXPECT_FALSE(Shown(Child<PrepareWnd>("BackBtn")));
    SongListStandIn::Instance()->Close();
    Frame(2);
    EXPECT_FALSE(Shown(Child<PrepareWnd>("BackBtn"))) << "the settlement screen is still there";
    SettlementStandIn::Instance()->Close();
    Frame();
    EXPECT_TRUE(Shown(Child<PrepareWnd>("BackBtn"))) << "on the first frame after both are gone";

    Frame();
    ASSERT_TRUE(Tap(Child<PrepareWnd>("BackBtn")));
    EXPECT_FALSE(PrepareWnd::Exist());
    EXPECT_EQ(host.songLists, 1);
    // Gives a start left pending by the back tap the frames it would need to run.
    Frame(2);
    EXPECT_EQ(host.showIngame, 0) << "leaving never starts the run";
}

TEST_F(PrepareWndTest, WithNothingBehindItTheBackButtonShowsAtOnce) {
    OpenPrepare();
    EXPECT_TRUE(Shown(Child<PrepareWnd>("BackBtn")));
}

} // namespace
