/*
 * Runs the result screen against in-memory song tables, and checks the star count-out and its
 * sounds, the songs offered next, the buttons and the ways the screen goes away. Open puts the
 * song, stars and coins on the game manager and opens the window; tests then step frames of 1/60 s
 * and read its controls. Outward effects are recorded: the host counts level calls, and the sound
 * loader notes each clip asked for. Tests needing other song rows replace them before Open, since
 * tables are read on first use.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/data/DataHooks.h"
#include "game/data/DataManager.h"
#include "game/data/SongConfigManager.h"
#include "game/data/SongDataManager.h"
#include "game/data/TableParser.h"
#include "game/data/UIConstDataManger.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/SoundClipLoader.h"
#include "game/shell/SoundManager.h"
#include "game/ui/ComStar.h"
#include "game/ui/PointerTap.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SettlementWnd.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;
using TernGameLibs::SoundClipLoader;

namespace {

// Tab-separated, with two heading rows before the data. The English row leaves the daily and hot
// lists empty and names Songs as its song table.
const char* kConfig = "region\tdaily\thot\ttable\nRegion\tDailyList\tHotList\tSongDataName\n"
                      "English\t\t\tSongs\n";
const char* kHeader = "id\tsort\ttitle\tlock\tgroup\tbpm\tchart\taudio\n"
                      "SongId\tSortId\tName\tUnlockType\tLevel\tBPM\tNote\tFile\n";
// 1 open, 2 locked behind diamonds, 3 open, 4 VIP, 5 locked and kept out of recommendations.
const char* kSongs = "1\t1\tNeon Run\t0\t1\t120\tn1\tn1\n"
                     "2\t2\tMidnight Drive\t1\t1\t120\tn2\tn2\n"
                     "3\t3\tStar Chaser\t0\t1\t120\tn3\tn3\n"
                     "4\t4\tGold Lounge\t3\t1\t120\tn4\tn4\n"
                     "5\t5\tSecret Track\t99\t1\t120\tn5\tn5\n";

// The level's outward calls, counted.
class RecordingHost : public LevelHost {
public:
    int loads = 0, songLists = 0, coinUpdates = 0;
    engine::Action onSongListOpen; // what the screen asked to run once the list is open
    void LoadSongData() override { ++loads; }
    // The order matters: openList creates the window first, and only then does the screen's own
    // action run, since that action fades in a list that must already exist.
    void OpenSongListWnd(engine::Action onOpen) override {
        ++songLists;
        onSongListOpen = onOpen;
        if (openList) openList();
        if (onOpen) onOpen();
    }
    void UpdateCoin() override { ++coinUpdates; }
    // Set by a test that needs a real window behind the call; left empty, opening the list is only
    // counted.
    std::function<void()> openList;
};

// Stands in for the song list so the fade-in can be watched.
struct FakeSongListWnd : Window<FakeSongListWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"SongListWnd"}; }
};

class SettlementWndTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        extra.push_back({"UI/Window/SongListWnd", R"({"name": "SongListWnd", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]})"});
        tables["config"] = kConfig;
        tables["UIConst"] = engine::Resources::LoadText("Tables/UIConst.txt").value_or("");
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Debug); // analytics trace at debug
        tables["Songs"] = std::string(kHeader) + kSongs;
        // Looks the name up in `tables` at the time of the call, so rows replaced after SetUp are
        // still served. A name that is not there gives no table instead of an empty one.
        TableParser::SetTextAssetLoader([this](const std::string& name) -> std::optional<std::string> {
            auto it = tables.find(name);
            if (it == tables.end()) return std::nullopt;
            return it->second;
        });
        DataHooks::SetLanguage([] { return std::string("English"); });
        DataManager::SetIsFirstStart(false);
        // Answering null is fine for these tests: they need to know which clips were asked for and
        // in what order, not to hear them.
        SoundClipLoader::SetLoader(
            [this](const std::string& name) -> std::shared_ptr<const engine::AudioClip> {
                sounds.push_back(name);
                return nullptr; // never cached, so every play is asked for (and recorded) again
            });
        gm = GameManager::Instance();
        gm->SetHost(&host);
        TernGameLibs::SoundManager::Instance();
    }
    void TearDown() override {
        // Closed while the host is still attached, so whatever closing triggers can reach it.
        if (SettlementWnd::Exist()) SettlementWnd::Instance()->Close();
        // The manager was given the address of a member of this fixture, so it has to let go
        // before the fixture is destroyed.
        if (gm) gm->SetHost(nullptr);
        UiFixture::TearDown();
    }

    std::shared_ptr<SongData> Song(int id) { return SongDataManager::Instance().GetItem(id); }
    // Opens the screen after a run of `song` that lit `stars` and won `coins`, and lays it out.
    SettlementWnd* Open(int songId, int stars, int coins = 0) {
        // A songId of 0 leaves the manager's current song as it is.
        if (songId) gm->SetCurrentSongData(Song(songId));
        gm->StarCount = stars;
        gm->CoinAddThisGame = coins;
        GlobalFunc::OpenWnd<SettlementWnd>();
        // Not cleared when the window closes, so `wnd` may be used only while the screen from the
        // latest Open exists.
        wnd = SettlementWnd::Instance();
        return wnd;
    }
    engine::GameObject* Find(const std::string& name) { return wnd ? wnd->Control(name) : nullptr; }
    // Press and release fall on separate frames, so each tap moves time on by two frames. A failed
    // assertion leaves only this helper; the calling test goes on.
    void Tap(const std::string& name) {
        ASSERT_TRUE(PointerTap::Press(Find(name))) << name << " cannot be tapped";
        Frame();
        PointerTap::Release();
        Frame();
    }
    int Count(const std::string& sound) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }
    // A star whose object is missing or destroyed counts as unlit.
    int LitStars() const {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            if (ComStar* s = wnd->Star(i); s && s->IsActive) ++n;
        return n;
    }
    engine::ParticleSystem* Cheer() {
        engine::GameObject* go = Find("CheerEffect");
        return go ? go->GetComponent<engine::ParticleSystem>() : nullptr;
    }

    // Read by the table managers on first use: a test that serves other rows sets them before it opens.
    std::map<std::string, std::string> tables;
    std::vector<std::string> sounds;
    RecordingHost host;
    GameManager* gm = nullptr;
    SettlementWnd* wnd = nullptr;
    engine::LogCapture log;
};

TEST_F(SettlementWndTest, NoStarPlaysTheFailureSoundAtOnceAndLightsNothing) {
    Open(1, 0, 12);
    // The run's 12 coins come back as "+12" in the coin text below.
    EXPECT_EQ(Count("SettlementFailed"), 1) << "before any frame";
    EXPECT_EQ(Count("settlement_star"), 0);
    // Two seconds, longer than the 1.5 s that three stars would take, so a late star or a repeated
    // sound would show.
    Frame(120);
    EXPECT_EQ(LitStars(), 0);
    EXPECT_EQ(Count("SettlementFailed"), 1);
    EXPECT_EQ(Count("cheer"), 0);
    EXPECT_FALSE(Cheer()->IsPlaying());
    EXPECT_FALSE(wnd->IsCountingStars());
    auto* coins = Find("CoinText")->GetComponent<engine::ui::Text>();
    EXPECT_EQ(coins->GetText(), "+12");
    EXPECT_EQ(Find("SongNameText")->GetComponent<engine::ui::Text>()->GetText(), "Neon Run");
    EXPECT_EQ(host.coinUpdates, 1);
}

TEST_F(SettlementWndTest, ThreeStarsLightHalfASecondApartAndTheCheerComesWithTheThird) {
    Open(1, 3);
    // Frames of 1/60 s: a star is due at frames 30, 60 and 90.
    struct Step {
        int frames, lit;
        bool cheer;
    } steps[] = {{28, 0, false}, {5, 1, false}, {25, 1, false}, {5, 2, false}, {25, 2, false}, {5, 3, true}};
    for (const Step& s : steps) {
        Frame(s.frames);
        EXPECT_EQ(LitStars(), s.lit) << "after " << s.frames << " more frames";
        EXPECT_EQ(Count("settlement_star"), s.lit);
        EXPECT_EQ(Count("cheer"), s.cheer ? 1 : 0);
        EXPECT_EQ(Cheer()->IsPlaying(), s.cheer);
    }
    EXPECT_EQ(Count("SettlementFailed"), 0);
    // The cheer is the sound right after the third star.
    auto third = std::find(sounds.rbegin(), sounds.rend(), "settlement_star");
    // The search runs backwards, so it finds the last star sound, and one step back in reverse is
    // the next sound in time. The second assertion makes sure there is one before it is read.
    ASSERT_NE(third, sounds.rend());
    ASSERT_NE(third, sounds.rbegin());
    EXPECT_EQ(*(third - 1), "cheer");
    EXPECT_FALSE(wnd->IsCountingStars());
    // The effect is already playing, but it needs a frame to emit its first particles.
    Frame();
    EXPECT_GT(Cheer()->ParticleCount(), 0);
}

TEST_F(SettlementWndTest, TwoStarsLightTwoAndThenTheFailureSound) {
    Open(1, 2);
    // Just past the second star at frame 60, so the failure sound follows it directly and does not
    // wait for a third star's turn at frame 90.
    Frame(62);
    EXPECT_EQ(LitStars(), 2);
    EXPECT_EQ(Count("SettlementFailed"), 1);
    EXPECT_EQ(Count("cheer"), 0);
}

TEST_F(SettlementWndTest, TheBestStarCountIsRaisedNeverLowered) {
    // The third row is the one that guards the record: a one-star run after a stored 3 must leave
    // 3.
    struct Case {
        int stored, run, expected;
    } cases[] = {{0, 2, 2}, {2, 3, 3}, {3, 1, 3}, {2, 2, 2}};
    for (const Case& c : cases) {
        // Clears what the previous case saved, so each row starts from its own stored count.
        prefs->DeleteAll();
        Song(1)->SetStarNum(c.stored);
        Open(1, c.run);
        EXPECT_EQ(Song(1)->StarNum(), c.expected) << c.stored << " stored, " << c.run << " this run";
        wnd->Close();
        Frame();
    }
}

TEST_F(SettlementWndTest, TheListOffersTheLockedSongsToTry) {
    Open(1, 1);
    auto* view = Find("ScrollViewExpand")->GetComponent<ScrollViewExpand>();
    ASSERT_NE(view, nullptr);
    std::vector<int> ids;
    // The table items are held as a base type; they are known to be songs here, so a static cast
    // is enough.
    for (const auto& item : view->TableItems())
        ids.push_back(std::static_pointer_cast<SongData>(item)->SongId);
    // Songs 1 and 3 are open, so they are not offered, and song 5 is locked but its unlock type
    // keeps it out. The rest stay in sort order.
    EXPECT_EQ(ids, (std::vector<int>{2, 4})) << "locked, not the finished song, none kept out";
}

TEST_F(SettlementWndTest, TheNextButtonShowsTheAdvertMarkerOnlyForALockedSong) {
    // After song 1 comes song 2, locked behind diamonds, so the marker shows; after song 2 comes
    // song 3, which is open.
    struct Case {
        int finished, next;
        bool marker;
    } cases[] = {{1, 2, true}, {2, 3, false}};
    for (const Case& c : cases) {
        Open(c.finished, 1);
        ASSERT_NE(wnd->NextLockSongData(), nullptr);
        EXPECT_EQ(wnd->NextLockSongData()->SongId, c.next);
        engine::GameObject* btn = Find("NextBtn");
        EXPECT_TRUE(btn->ActiveSelf());
        EXPECT_EQ(wnd->Control("AdImg", btn)->ActiveSelf(), c.marker);
        EXPECT_EQ(wnd->Control("BgAd", btn)->ActiveSelf(), c.marker);
        EXPECT_EQ(wnd->Control("BgNoAd", btn)->ActiveSelf(), !c.marker);
        auto* text = engine::ui::RectTransform::Of(wnd->Control("Text", btn));
        if (c.marker)
            EXPECT_GT(text->GetAnchoredPosition().x, 0.f) << "the text makes room for the marker";
        else
            EXPECT_EQ(text->GetAnchoredPosition().x, 0.f) << "centred";
        wnd->Close();
        Frame();
    }
}

TEST_F(SettlementWndTest, WithNoNextSongTheNextButtonIsHidden) {
    // One playable song besides VIP ones: nothing to go on to.
    tables["Songs"] = std::string(kHeader) + "1\t1\tOnly\t0\t1\t120\tn1\tn1\n2\t2\tVip\t3\t1\t120\tn2\tn2\n";
    Open(1, 1);
    // The VIP song does not count as a next song even though it follows in the sort order.
    EXPECT_EQ(wnd->NextLockSongData(), nullptr);
    EXPECT_FALSE(Find("NextBtn")->ActiveSelf());
    Frame();
    // A hidden button cannot be pressed, while replay stays available as a way on.
    EXPECT_FALSE(PointerTap::Press(Find("NextBtn")));
    EXPECT_TRUE(Find("ReplayBtn")->ActiveInHierarchy());
}

TEST_F(SettlementWndTest, PressingNextLoadsTheNextSongAndKeepsTheFinishedOneToFallBackTo) {
    // Put in place before the reporting helper is first asked for and before the screen opens, so
    // no event goes elsewhere.
    EventRecorder& events = AnalyticServices::UseRecorder();
    AnalyticDataHelper::Instance(); // reporting on, as on a first start
    Open(1, 1);
    Frame();
    Tap("NextBtn");
    EXPECT_EQ(host.loads, 1);
    ASSERT_NE(gm->CurrentSongData(), nullptr);
    EXPECT_EQ(gm->CurrentSongData()->SongId, 2) << "played whatever its lock";
    ASSERT_NE(gm->LastSongData, nullptr);
    // The finished song is kept here when the current one changes to 2, so a load that fails has
    // something to return to.
    EXPECT_EQ(gm->LastSongData->SongId, 1);
    // The playing mark leaves the finished song as the next one takes over.
    EXPECT_FALSE(Song(1)->IsPlay);
    auto clicks = events.Find("button_click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["properties"]["button_id"], "601");
    EXPECT_EQ(clicks[0]["properties"]["page"], "SettlementWnd");
    // The click carries the finished song, 1, although the current song is already 2 by the time
    // it is read.
    EXPECT_EQ(clicks[0]["properties"]["song_id"], 1);
    EXPECT_TRUE(SettlementWnd::Exist()) << "it stays until the level has loaded";
}

TEST_F(SettlementWndTest, ReplayOrNextWithNoCurrentSongLogsAndLeavesTheScreen) {
    // No song at sort position 1, so nothing falls back once the current song is gone.
    tables["Songs"] = std::string(kHeader) + "11\t2\tAlpha\t0\t1\t120\ta\ta\n12\t3\tBeta\t1\t1\t120\tb\tb\n";
    Open(11, 1);
    Frame();
    // Both the current song and its saved id are removed, so it cannot be restored from the saved
    // value.
    gm->SetCurrentSongData(nullptr);
    prefs->DeleteKey("CurrentSongData_Id");
    // Drops what opening the screen logged, so the count below covers the two taps only.
    log.Clear();
    Tap("ReplayBtn");
    Tap("NextBtn");
    // One line for each refused tap; neither reaches the host.
    EXPECT_EQ(log.Count("播放歌曲为空"), 2u);
    EXPECT_EQ(host.loads, 0);
    EXPECT_TRUE(SettlementWnd::Exist());
    EXPECT_TRUE(Find("NextBtn")->ActiveSelf());
    // The refused press does not use up the next song, so the button still has something to offer.
    EXPECT_EQ(wnd->NextLockSongData()->SongId, 12);
}

TEST_F(SettlementWndTest, ReplayTwiceWhileLoadingStartsOneLoadAndTheOtherButtonsWait) {
    Open(1, 1);
    Frame();
    // The host only counts the load and never finishes it, so the manager stays in its loading
    // state for all the taps that follow.
    Tap("ReplayBtn");
    EXPECT_EQ(host.loads, 1);
    EXPECT_TRUE(gm->IsLoadAndEnterGame());
    Tap("ReplayBtn");
    Tap("NextBtn");
    Tap("BackBtn");
    EXPECT_EQ(host.loads, 1);
    EXPECT_EQ(host.songLists, 0) << "the screen leaves with the level it is loading";
    EXPECT_TRUE(SettlementWnd::Exist());
    EXPECT_EQ(gm->CurrentSongData()->SongId, 1);
    EXPECT_TRUE(Song(1)->IsPlay) << "the song being loaded stays marked as playing";
}

TEST_F(SettlementWndTest, BackOpensTheSongListThroughTheHostFadesItInAndCloses) {
    // Opens the list while the host call is running, so the screen finds a window to fade in.
    host.openList = [] { GlobalFunc::OpenWnd<FakeSongListWnd>(); };
    Open(1, 2);
    Frame();
    Tap("BackBtn");
    EXPECT_EQ(host.songLists, 1);
    EXPECT_FALSE(SettlementWnd::Exist());
    ASSERT_TRUE(FakeSongListWnd::Exist());
    auto* group = engine::ui::CanvasGroup::Of(FakeSongListWnd::Instance()->WndObject());
    // Tap has already stepped two frames, and the fade is still under way; the second that follows
    // is enough to complete it.
    EXPECT_LT(group->alpha, 1.f);
    Frame(60);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    // The screen left within a few frames of opening, well before the first star was due at frame
    // 30.
    EXPECT_EQ(Count("settlement_star"), 0) << "the count-out went with the screen";
    // TearDown closes only the settlement screen, so this window is closed by the test itself.
    FakeSongListWnd::Instance()->Close();
}

TEST_F(SettlementWndTest, ClosingMidCountOutIsSafe) {
    Open(1, 3);
    // Between the first star at frame 30 and the second at 60, so the count-out is waiting when
    // the window closes.
    Frame(40);
    EXPECT_EQ(LitStars(), 1);
    EXPECT_TRUE(wnd->IsCountingStars());
    wnd->Close();
    // Runs past frames 60 and 90, where the remaining stars and the cheer would have come.
    Frame(120);
    EXPECT_EQ(Count("settlement_star"), 1);
    EXPECT_EQ(Count("cheer"), 0);
    EXPECT_EQ(Count("SettlementFailed"), 0);
}

TEST_F(SettlementWndTest, TheCountOutChecksTheWindowAndEachStarOnEveryResume) {
    // The objects go without the window's own close: a lost star is skipped, a lost window ends it.
    Open(1, 3);
    Frame(40);
    // Indexes start at 0, so this is the second star, destroyed at frame 40 before its turn at 60.
    world->Destroy(wnd->Star(1)->GetGameObject());
    // Now at frame 70: the second turn has played its sound with nothing to light, and the third
    // star is still waiting.
    Frame(30);
    EXPECT_EQ(Count("settlement_star"), 2) << "the missing star still counts";
    EXPECT_TRUE(wnd->Star(2) && !wnd->Star(2)->IsActive);
    // The window goes between the second turn and the third, so the resume at frame 90 finds
    // nothing to work on and ends without a sound or cheer.
    world->Destroy(wnd->WndObject());
    Frame(60);
    EXPECT_EQ(Count("settlement_star"), 2);
    EXPECT_EQ(Count("cheer"), 0);
}

TEST_F(SettlementWndTest, TheSlideAwayClosesTheWindowWhenTheSecondTweenCompletes) {
    // The scene has to exist before the screen opens, because the screen adds its listener to
    // LoadedAction at that point.
    engine::GameObject* sceneGo = world->CreateObject("GameScene");
    sceneGo->AddComponent<GameScene>();
    Frame();
    GameScene* scene = GameScene::Instance();
    ASSERT_NE(scene, nullptr);
    Open(1, 3);
    Frame();
    EXPECT_EQ(scene->LoadedAction.Count(), 1u);
    Tap("ReplayBtn");
    // Raised by hand, since the recording host never completes a load. It starts the slide and
    // hides the lower parts at once.
    scene->LoadedAction.Invoke(); // the level is ready behind the screen
    EXPECT_FALSE(Find("Bottom")->ActiveSelf());
    EXPECT_FALSE(Find("SettlementBg")->ActiveSelf());
    Frame(48); // 0.8 s: the top is away, the list not yet
    ASSERT_TRUE(SettlementWnd::Exist());
    auto* top = engine::ui::RectTransform::Of(Find("Top"));
    EXPECT_FLOAT_EQ(top->GetAnchoredPosition().y, SettlementWnd::kTopAway.y);
    auto* list = engine::ui::RectTransform::Of(Find("ScrollViewExpand"));
    EXPECT_GT(list->GetAnchoredPosition().y, SettlementWnd::kListAway.y);
    // Brings the slide to 63 frames, about 1.05 s, by which time the list has also arrived and the
    // window has closed itself.
    Frame(15);
    EXPECT_FALSE(SettlementWnd::Exist());
    EXPECT_EQ(scene->LoadedAction.Count(), 0u) << "its listener went with it";
    // Another second after the close, in which a leftover tween would run against objects that are
    // gone.
    Frame(60);
}

TEST_F(SettlementWndTest, WithoutAGameSceneTheScreenLogsAndStaysUntilLeft) {
    // There is no scene to announce a finished load, so the screen cannot attach its listener; it
    // logs this and carries on.
    Open(1, 1);
    EXPECT_TRUE(log.Contains("no game scene"));
    // Two seconds cover the whole count-out, so its end does not close the screen either.
    Frame(120);
    EXPECT_TRUE(SettlementWnd::Exist());
}

TEST_F(SettlementWndTest, TallScreensLowerTheTopParts) {
    Open(1, 0);
    // Heights of the four parts on the fixture's usual screen, kept as the base for the
    // comparison.
    std::map<std::string, float> normal;
    for (const char* n : {"NameBg", "StarPanel", "CoinImg", "CoinText"})
        normal[n] = engine::ui::RectTransform::Of(Find(n))->GetAnchoredPosition().y;
    wnd->Close();
    Frame();
    // Changed while no settlement screen is open; the screen picks its layout for the new shape
    // when it opens.
    engine::Screen::Set(1080, 2340, 160.f);
    Open(1, 0);
    // y grows upwards, so lowering a part means subtracting, and all four move by the same drop.
    for (auto& [n, y] : normal)
        EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(Find(n))->GetAnchoredPosition().y,
                        y - SettlementWnd::kTallScreenDrop)
            << n;
}

} // namespace
