/*
 * Runs the song list window in a simulated world and checks which cards it shows, which song plays
 * and which character stands in the scene. Helpers find a song's card and its preview button, taps
 * go through the fixture, and results are read back from the sound source, the song data and the
 * managers. A fetch either answers inside the call or waits until the test answers it, which lets
 * a test put late, failed and overtaken downloads in a chosen order. Waits are counted in frames
 * of 1/60 s, so a frame count stands for a delay.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/data/ActorDataManager.h"
#include "game/level/GameScene.h"
#include "game/level/IPlayer.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/HintBoxWnd.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/PlayCurrBtn.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SelectPlayer.h"
#include "game/ui/SelectPlayerBtn.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/UIResourceBar.h"
#include "tests/game/ui/SongListFixture.h"

using namespace TernGames;

namespace {

class SongListTest : public SongListFixture {
protected:
    SongListWnd* Open() {
        GlobalFunc::OpenWnd<SongListWnd>();
        world->RunFrames(10, 1.0 / 60.0); // cards in (after 0.1 s), character and camera rig loaded
        return SongListWnd::Instance();
    }
    // Searches only the cards the view holds as visible, so a song scrolled out of view gives null
    // just like an unknown id. A card with no song bound yet is passed over.
    NormalSongCard* CardOf(int songId) {
        ScrollViewExpand* view = SongListWnd::Instance()->ScrollView();
        for (auto& [index, go] : view->VisibleItems())
            if (auto* card = go->GetComponent<NormalSongCard>();
                card && card->Song() && card->Song()->SongId == songId)
                return card;
        return nullptr;
    }
    // The preview button of the song's card, scrolling the card into view first when needed.
    engine::GameObject* PreviewOf(int songId) {
        NormalSongCard* card = CardOf(songId);
        ScrollViewExpand* view = SongListWnd::Instance()->ScrollView();
        // Runs only when the first lookup found no card. The index in Data() is what ScrollTo
        // takes, and the frame after it lets the view bind a card to that row before the second
        // lookup. Rows that are not songs fail the cast and are skipped.
        for (size_t i = 0; !card && i < view->Data().size(); ++i) {
            auto song = std::dynamic_pointer_cast<SongData>(view->Data()[i].TableItem);
            if (!song || song->SongId != songId) continue;
            view->ScrollTo(static_cast<int>(i));
            Frame();
            card = CardOf(songId);
        }
        return card ? card->m_songCardPlayBtn->GetGameObject() : nullptr;
    }
    // Asks for the pause icon on and the play icon off together, so a button showing both does not
    // pass. A song without a visible card gives false too.
    bool ShowsPause(int songId) {
        NormalSongCard* card = CardOf(songId);
        return card && card->m_songCardPlayBtn->m_pauseGo->ActiveSelf() &&
               !card->m_songCardPlayBtn->m_startGo->ActiveSelf();
    }
};

TEST_F(SongListTest, OpeningShowsTheCatalogueAMomentLaterAndPlaysTheCurrentSong) {
    // Set before the window opens: opening has to start the song at this time and then use it up,
    // which the checks for 12 s and for 0 below cover.
    Song(1001)->timeWhilePause = 12.f;
    GlobalFunc::OpenWnd<SongListWnd>();
    ScrollViewExpand* view = SongListWnd::Instance()->ScrollView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(MusicName(), "song01");
    EXPECT_NEAR(sound->audioSource->GetTime(), 12.0, 0.05);
    EXPECT_FLOAT_EQ(Song(1001)->timeWhilePause, 0.f);
    // Five frames are 0.083 s, just short of the 0.1 s delay; the three after them bring it to
    // 0.133 s, just past it.
    world->RunFrames(5, 1.0 / 60.0);
    EXPECT_EQ(view->ItemCount(), 0) << "the cards come 0.1 s after the call";
    world->RunFrames(3, 1.0 / 60.0);
    EXPECT_EQ(view->ItemCount(), SongDataManager::Instance().GetAllCount());
    ASSERT_NE(CardOf(1001), nullptr);
    EXPECT_EQ(CardOf(1001)->m_nameTxt->text, "Paper Lanterns");
    EXPECT_TRUE(ShowsPause(1001));
    EXPECT_FALSE(ShowsPause(1002));

    // The same items again are appended again.
    std::vector<std::shared_ptr<ITableItem>> two = {Song(1001), Song(1002)};
    // Each call adds its two items after the same delay, so two calls give four more rows, and
    // eight frames (0.133 s) cover both.
    view->SetTableItems(two);
    view->SetTableItems(two);
    world->RunFrames(8, 1.0 / 60.0);
    EXPECT_EQ(view->ItemCount(), SongDataManager::Instance().GetAllCount() + 4);
}

TEST_F(SongListTest, PreviewPausesAtItsTimeAndResumesThere) {
    Open();
    ASSERT_NE(PreviewOf(1002), nullptr);
    // Fetches are not held here, so the audio answers inside the call and the song already plays
    // when the tap's two frames are over.
    Tap(PreviewOf(1002));
    EXPECT_EQ(gm->CurrentSongData()->SongId, 1002);
    EXPECT_EQ(MusicName(), "song02");
    EXPECT_TRUE(ShowsPause(1002));
    EXPECT_FALSE(ShowsPause(1001)) << "the song before shows play again";
    EXPECT_TRUE(Song(1002)->DownLoaded());

    // 37 s lies inside the fixture's 45 s clip. The tap runs two frames, about 0.033 s of playing
    // time, hence the tolerance of 0.1 s.
    sound->audioSource->SetTime(37.0);
    Tap(PreviewOf(1002));
    // The name reads as empty whenever the source is not playing, so a paused song counts as no
    // music.
    EXPECT_EQ(MusicName(), "");
    EXPECT_NEAR(Song(1002)->timeWhilePause, 37.f, 0.1f);
    EXPECT_FALSE(ShowsPause(1002));

    Tap(PreviewOf(1002));
    EXPECT_EQ(MusicName(), "song02");
    EXPECT_NEAR(sound->audioSource->GetTime(), 37.0, 0.1);
    EXPECT_FLOAT_EQ(Song(1002)->timeWhilePause, 0.f);
    SongListWnd::Instance()->PlayCurrentMusic(); // a later play, with no pause between, starts over
    EXPECT_NEAR(sound->audioSource->GetTime(), 0.0, 0.05);
}

TEST_F(SongListTest, ASecondTapOvertakesTheFirstWhoseLateAnswerChangesNothing) {
    Open();
    // Held only after opening, so the current song's audio has already answered and the two taps
    // are the only requests waiting.
    holdFetches = true;
    Tap(PreviewOf(1002));
    Tap(PreviewOf(1003));
    EXPECT_FLOAT_EQ(Song(1002)->downLoadProgress, 1.f) << "a fresh download starts with a full ring";
    Answer("song03", 0);
    EXPECT_EQ(gm->CurrentSongData()->SongId, 1003);
    EXPECT_EQ(MusicName(), "song03");
    // Reports 40 % and then success for the overtaken request. Neither may switch the song or the
    // music, and the progress must end at -1 instead of staying at 0.4.
    Answer("song02", 0, 0.4f);
    EXPECT_EQ(gm->CurrentSongData()->SongId, 1003);
    EXPECT_EQ(MusicName(), "song03");
    EXPECT_FLOAT_EQ(Song(1002)->downLoadProgress, -1.f);
    world->RunFrames(3, 1.0 / 60.0);
    ASSERT_NE(CardOf(1002), nullptr);
    EXPECT_FALSE(CardOf(1002)->m_songCardPlayBtn->FollowsProgress());

    // Overtaken and failed: its ring is cleared, and no hint for a request nobody waits for.
    Tap(PreviewOf(1004));
    Tap(PreviewOf(1005));
    Answer("song04", -1, 0.3f);
    EXPECT_FLOAT_EQ(Song(1004)->downLoadProgress, -1.f);
    world->RunFrames(3, 1.0 / 60.0);
    ASSERT_NE(CardOf(1004), nullptr);
    EXPECT_FALSE(CardOf(1004)->m_songCardPlayBtn->FollowsProgress());
    EXPECT_FLOAT_EQ(CardOf(1004)->m_songCardPlayBtn->m_progressImg->GetFillAmount(), 0.f);
    EXPECT_FALSE(HintBoxWnd::Exist());
    Answer("song05", -1);
    EXPECT_TRUE(HintBoxWnd::Exist()) << "the latest request's failure is told";
    EXPECT_EQ(MusicName(), "song03");
}

TEST_F(SongListTest, APreviewArrivingWhileALevelLoadsTouchesNeitherMusicNorSong) {
    Open();
    holdFetches = true;
    Tap(PreviewOf(1002));
    auto chosen = Song(1003);
    // Changes the song and stops the music between the tap and its answer, so a late song02 that
    // took over either would show in the checks below. The download itself still counts as done.
    gm->InitCurrentSongData(chosen);
    sound->StopMusic();
    Answer("song02", 0);
    EXPECT_EQ(gm->CurrentSongData(), chosen);
    EXPECT_EQ(MusicName(), "");
    EXPECT_TRUE(Song(1002)->DownLoaded());

    // A menu-music wait that outlives the load's start gives up too.
    SongListWnd::Instance()->PlayCurrentMusic();
    Answer("song03", 0);
    world->RunFrames(2, 1.0 / 60.0);
    EXPECT_EQ(MusicName(), "");
    EXPECT_FALSE(HintBoxWnd::Exist());
}

TEST_F(SongListTest, AMenuMusicWaitOvertakenByAPreviewLeavesThePreviewPlaying) {
    // Held before opening, so song01 stays in the waiting list. Clearing the flag later does not
    // release it; it only lets the new fetch of song04 answer at once, which puts the preview
    // ahead of the older wait.
    holdFetches = true;
    GlobalFunc::OpenWnd<SongListWnd>(); // the current song's audio is on its way
    world->RunFrames(10, 1.0 / 60.0);
    holdFetches = false;
    Tap(PreviewOf(1004));
    EXPECT_EQ(MusicName(), "song04");
    Answer("song01", 0);
    world->RunFrames(2, 1.0 / 60.0);
    EXPECT_EQ(MusicName(), "song04");
    EXPECT_EQ(gm->CurrentSongData()->SongId, 1004);
}

TEST_F(SongListTest, SwitchingCharactersReplacesTheOneStandingAtPlayerPos) {
    // Marks 3004 as owned before the window is built. Ownership decides whether a tap also changes
    // the character in use, as the later tap on 3001 shows.
    engine::Prefs().SetInt("3004_Actor_IsUnLock", 1);
    SongListWnd* list = Open();
    SelectPlayer* selector = list->Selector();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->Buttons().size(), ActorDataManager::Instance().GetAllItem().size());
    IPlayer* first = PlayerMgr::Instance().CurrentPlayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PlayerMgr::Instance().CurrentActorData->Id, 3002);
    // A weak handle, so it can be tested after the character is destroyed, where the raw pointer
    // could not.
    engine::Ref<engine::GameObject> firstGo(first->GetGameObject());

    Tap(selector->ButtonFor(3004)->GetGameObject());
    world->RunFrames(4, 1.0 / 60.0);
    EXPECT_FALSE(firstGo) << "the previous character is destroyed";
    IPlayer* now = PlayerMgr::Instance().CurrentPlayer();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(PlayerMgr::Instance().CurrentActorData->Id, 3004);
    EXPECT_EQ(PlayerMgr::Instance().ActorIdInShow, 3004);
    EXPECT_EQ(ActorDataManager::Instance().PlayerIdInUse(), 3004)
        << "an owned character becomes the one in use";
    EXPECT_FALSE(selector->ButtonFor(3002)->Toggle()->IsOn());

    // It stands where "PlayerPos" says, seen through the game camera, and the spot is kept.
    engine::Camera* cam = GameCamera::Instance()->CurrentCamera();
    const glm::vec3 feet = now->GetTransform().GetPosition();
    // Projects the character's world position back to the screen and compares it with the point
    // the list asks for, allowing two pixels for rounding.
    const glm::vec3 shown = cam->WorldToScreenPoint(feet);
    const glm::vec2 want = *list->PlayerScreenPoint();
    EXPECT_NEAR(shown.x, want.x, 2.f);
    EXPECT_NEAR(shown.y, want.y, 2.f);
    EXPECT_EQ(PlayerMgr::Instance().PlayerOriPos, feet);

    // A character not owned yet is shown but not taken into the level.
    Tap(selector->ButtonFor(3001)->GetGameObject());
    world->RunFrames(4, 1.0 / 60.0);
    EXPECT_EQ(PlayerMgr::Instance().CurrentActorData->Id, 3001);
    EXPECT_EQ(ActorDataManager::Instance().PlayerIdInUse(), 3004);
}

TEST_F(SongListTest, ClosingTakesItsLevelHandlerOffTheGameScene) {
    engine::GameObject* sceneGo = world->CreateObject("GameScene");
    sceneGo->AddComponent<GameScene>();
    Frame();
    ASSERT_NE(GameScene::Instance(), nullptr);
    // The handler count is compared with this starting value, so handlers from elsewhere do not
    // matter.
    const size_t before = GameScene::Instance()->LoadedAction.Count();
    Open();
    EXPECT_EQ(GameScene::Instance()->LoadedAction.Count(), before + 1);
    SongListWnd::Instance()->Close();
    // Checked with no frame in between: the handler must go during Close itself, not when the
    // object is destroyed.
    EXPECT_EQ(GameScene::Instance()->LoadedAction.Count(), before);
    GameScene::Instance()->LoadedAction.Invoke(); // a level ready later finds no closed list to slide

    // A level ready while it is open slides it away and closes it.
    Open();
    GameScene::Instance()->LoadedAction.Invoke();
    // The handler is already gone while the window still slides; 40 frames, about 0.67 s, then
    // give the slide time to end and close it.
    EXPECT_EQ(GameScene::Instance()->LoadedAction.Count(), before);
    world->RunFrames(40, 1.0 / 60.0);
    EXPECT_FALSE(SongListWnd::Exist());
}

TEST_F(SongListTest, WithoutAGameSceneOpeningAndClosingLogAndGoOn) {
    Open();
    SongListWnd::Instance()->Close();
    EXPECT_TRUE(log.Contains("SongListWnd: no game scene"));
    Frame();
}

TEST_F(SongListTest, ClosedBeforeItsCardsOrCharacterArriveNothingRunsForIt) {
    GlobalFunc::OpenWnd<SongListWnd>();
    SongListWnd::Instance()->Close(); // the character and the cards were still on their way
    // Twelve frames are 0.2 s, past the card delay and longer than the ten frames in which Open()
    // expects the character, so a leftover callback would have run by now.
    world->RunFrames(12, 1.0 / 60.0);
    EXPECT_FALSE(SongListWnd::Exist());
    EXPECT_EQ(PlayerMgr::Instance().PlayerOriPos, glm::vec3(0.f)) << "nobody placed the character";
    EXPECT_EQ(CameraMgr::Instance().CmCameraLoadedAction.Count(), 0u);
}

TEST_F(SongListTest, PlayCurrentButtonShowsTheCurrentSongAndPlaysIt) {
    auto bar = UIItem::Create<UIResourceBar>(root->SafeLayer(ECanvasLayer::Common));
    Open();
    auto* btn = bar->Control("PlayCurrBtn")->GetComponent<PlayCurrBtn>();
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->m_nameTxt->text, "Paper Lanterns");
    Tap(PreviewOf(1002));
    EXPECT_EQ(btn->m_nameTxt->text, "Harbor Lights");
    // The same button is tapped twice with only this flag changed, so the flag alone explains why
    // the first tap starts nothing.
    gm->IsInGame = true;
    Tap(bar->Control("PlayCurrBtn"));
    EXPECT_FALSE(gm->IsLoadAndEnterGame()) << "ignored during a run";
    gm->IsInGame = false;
    Tap(bar->Control("PlayCurrBtn"));
    EXPECT_TRUE(gm->IsLoadAndEnterGame());
    EXPECT_EQ(gm->CurrentSongData()->SongId, 1002);
    bar->Close();
}

} // namespace
