/*
 * Plays the game in this process on a manual clock, from start-up through the song list, a run and
 * the settlement, by pressing the real windows' buttons and keys. The fixture builds the world,
 * then the boot and the scripted steering; a test puts its charts and records in place, calls
 * Start and steps frames until the state it waits for appears. Records, stored charts and the
 * profile are shared with the running game, so a change to them steers what the game does next.
 * The tests at the end cover the start-up language, the lifetime of the data folder and offsets
 * kept across a restart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/AutoPlay.h"
#include "app/GameApp.h"
#include "game/boot/GameBoot.h"
#include "app/ScriptedSteering.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/net/WebRequestManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "game/data/ActorDataManager.h"
#include "game/data/DataManager.h"
#include "game/data/LanguagesManager.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/RewardedAd.h"
#include "game/shell/SoundManager.h"
#include "game/ui/CalibrationWnd.h"
#include "game/ui/HintBoxWnd.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PointerTap.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SettingsWnd.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/StartUpWnd.h"
#include "game/ui/WindowManager.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/FaultServer.h"

using namespace TernGames;

namespace {

// The whole game on the manual clock: start-up, the main scene, the real screens and buttons pressed
// through the pointer event system. Charts are small fixtures served as the songs' charts.
class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
        // AMissingAudioOrChartIsNamedAndGivenUpAtOnce sets the level to 0 while it captures the
        // log and then comes back to this one.
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        // The hint texts are compared in English, so the language must not depend on the machine
        // running the tests. The language test sets its own after SetUp.
        engine::Device::SetSystemLanguage("English");
        engine::Screen::Set(1080, 1920, 160.f);
        world = std::make_unique<engine::World>();
        boot = std::make_unique<GameBoot>(*world, GameBoot::Options{});
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        // The steering leaves the runner alone until SetActive(true). The revival tests rely on
        // that: with nobody steering, the lane_change chart leads into an obstacle.
        steering = std::make_unique<ScriptedSteering>(*world);
        Chart("song01", "straight.txt");
        Chart("song02", "straight.txt");
    }
    void TearDown() override {
        // Whatever was built on the world goes before it. Some tests call TearDown and SetUp
        // themselves to get a fresh world, and the fixture's own call afterwards may find the
        // pointers already empty, where reset does nothing.
        steering.reset();
        app.reset();
        boot.reset(); // unhooks itself from the world
        world.reset();
    }

    // Serves a fixture as a song's chart.
    void Chart(const std::string& note, const std::string& fixture) {
        auto text = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/" + fixture);
        ASSERT_TRUE(text) << fixture;
        // The key is the note's name with its extension, "song01" becoming "song01.txt". A test
        // that calls Chart again before the load replaces the short chart SetUp stored.
        TernGameRes::NoteAssetManager::Instance().Store(note + ".txt", *text);
    }
    void Start(bool firstStart = true) {
        // Set before Begin because it decides the route: true leads straight into song 1001, false
        // to the song list.
        DataManager::SetIsFirstStart(firstStart);
        app = std::make_unique<GameApp>(*world);
        app->Begin();
    }
    // Sixty frames make one game second, so Frame(30) is half a second. No real time has to pass.
    void Frame(int n = 1) { world->RunFrames(n, 1.0 / 60.0); }
    bool Until(const std::function<bool()>& done, int maxFrames = 6000) {
        // The condition is tested before each frame and once more after the last, so one that
        // already holds costs no frame. The default of 6000 frames is 100 s of game time; a
        // smaller limit also asserts how soon something must happen.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A finger's tap on a window's child, through the event system.
    bool Tap(engine::GameObject* go) {
        if (!go) return false;
        // False means the press could not be made, and nothing is released then. True says the
        // press and release went through, not that the button did anything.
        if (!PointerTap::Press(go)) return false;
        // The finger stays down for one frame, and the frame after the release lets the click take
        // effect before the test looks.
        Frame();
        PointerTap::Release();
        Frame();
        return true;
    }
    template <class W> engine::GameObject* Child(const char* name) {
        // Exist is asked first, so a closed window gives null instead of being reached through
        // Instance. Tap turns that null into false.
        return W::Exist() ? W::Instance()->Control(name) : nullptr;
    }
    IPlayer* Player() { return PlayerMgr::Instance().CurrentPlayer(); }
    GameManager* Gm() { return GameManager::Instance(); }
    // Waits for the prepare screen with the character turned to the road, then taps to play.
    void TapToPlay() {
        ASSERT_TRUE(
            Until([&] { return PrepareWnd::Exist() && Player() && Player()->EnterGameRotateComplete(); }));
        ASSERT_TRUE(Tap(Child<PrepareWnd>("StartBtn")));
        // Ten frames are a sixth of a second: the tap itself has to start the run, and a test that
        // counts frames afterwards counts from the start of play.
        ASSERT_TRUE(Until([&] { return Player() && Player()->CanMove(); }, 10));
    }
    int LevelScenes() {
        // A count and not a flag, so that a level scene left behind by a replay or a next song
        // shows up as 2.
        int n = 0;
        for (engine::Scene* s : world->LoadedScenes())
            if (s->Name() == GameScene::kLevelScene) ++n;
        return n;
    }

    // The order of these members matters: C++ destroys them in reverse, so the world goes after
    // everything that was built on it.
    std::unique_ptr<engine::World> world;
    std::unique_ptr<GameBoot> boot;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<ScriptedSteering> steering;
};

TEST_F(GameFlowTest, TheFirstStartGoesStraightIntoTheFirstSong) {
    bool loadingSeen = false, listSeen = false;
    Start(true);
    ASSERT_TRUE(Until([&] {
        // Until calls this before each frame, so a screen that came up for a single frame is
        // remembered. A look once the prepare screen is there would miss it. The loading window
        // can exist hidden, hence Visible.
        loadingSeen |= LoadingWnd::Exist() && LoadingWnd::Instance()->Visible();
        listSeen |= SongListWnd::Exist();
        return PrepareWnd::Exist();
    }));
    EXPECT_FALSE(loadingSeen) << "no loading screen on the first start";
    EXPECT_FALSE(listSeen) << "the song list is skipped";
    ASSERT_TRUE(Gm()->CurrentSongData());
    EXPECT_EQ(Gm()->CurrentSongData()->SongId, 1001);
    EXPECT_FALSE(GameCamera::Instance()->GetGameObject()->ActiveSelf()) << "the menu camera is off";
    EXPECT_EQ(LevelScenes(), 1);
    EXPECT_FALSE(DataManager::IsFirstStart()) << "the prepare screen ends the first start";
    EXPECT_FALSE(StartUpWnd::Exist()) << "the start-up screen closes once the prepare screen is there";
    // What the start-up report times on a first start: the first screen that takes a tap.
    EXPECT_TRUE(app->FirstStart());
    // The app's times are negative until the moment they record has come. That is also how the
    // missing song list shows below.
    ASSERT_TRUE(Until([&] { return app->FirstTappableAt() >= 0; }));
    EXPECT_EQ(app->FirstTappableScreen(), "PrepareWnd");
    EXPECT_GE(app->TablesAt(), 0);
    EXPECT_LE(app->TablesAt(), app->FirstTappableAt());
    EXPECT_LT(app->InteractiveAt(), 0) << "no song list on a first start";
}

// The start-up through its own scene against a content server that refuses, answers at once with nothing
// new, or never answers: the song list comes up every time, at the latest after the update's 5 s.
TEST_F(GameFlowTest, TheStartUpSceneReachesTheSongListWhateverTheServerDoes) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(TT_BINARY_DIR) / "generated/ShippedFiles";
    enum Kind { Refused, AtOnce, Silent };
    struct Case {
        const char* what;
        Kind kind;
        // The silent server's window surrounds the 5 s limit: earlier would mean giving up too
        // soon, later that something else held the start up. The other two must not wait for that
        // limit at all.
        double earliest, latest; // game seconds
    } cases[] = {
        {"the server refuses", Refused, 0, 1},
        {"the server answers at once, nothing to download", AtOnce, 0, 1},
        {"the server never answers", Silent, 4.9, 5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ScopedPaths folders; // each case its own data folder, gone after its world
        engine::ScopedDeviceOverrides device; // and a device that has not yet heard from any server
        // The world SetUp made for the test is replaced by one made under the scoped folders and
        // device. On later rounds the pointers are already empty and this does nothing.
        TearDown();
        SetUp();
        engine::test::TempFolder data;
        // The data folder is set before the app exists, so the update finds an empty folder and
        // not what an earlier case left.
        engine::Paths::SetDataFolder(data.Path());
        tt::test::FaultServer server;
        // The built-in manifests, so there is nothing to download (an empty list where the tree has none).
        for (const char* file : {"config/allver-1.ver.txt", "game-1.ver.txt", "resources.ver.txt"})
            server.Serve(std::string("/") + file, engine::ReadFile((shipped / file).string()).value_or("Ver:1\n"));
        // Stalling before the headers leaves the connection open but unanswered, so no network
        // error ends the request and the update's own time limit has to.
        if (c.kind == Silent)
            server.SetFault("/config/allver-1.ver.txt",
                            tt::test::FaultServer::Make(tt::test::FaultServer::Fault::StallBeforeHeaders));
        DataManager::SetIsFirstStart(false);
        app = std::make_unique<GameApp>(*world);
        app->SetContentUrl(c.kind == Refused ? "http://127.0.0.1:1/{0}" : server.Url("/{0}"));
        app->Begin();
        Frame();
        EXPECT_TRUE(world->GetScene("StartUp")) << "the binary starts in the start-up scene";
        EXPECT_TRUE(StartUpWnd::Exist());
        double shownAt = -1;
        // 480 frames are 8 s, well past the latest time allowed. If the list never comes, shownAt
        // stays -1 and fails the check against earliest.
        for (int i = 0; i < 60 * 8 && shownAt < 0; ++i) {
            // The game clock is stepped by hand, but the requests use real sockets. Without a wait
            // here the frames would run through the whole limit before an answer could arrive.
            engine::WebRequestManager::Instance().Wait(1);
            Frame();
            // Both conditions count: a list still covered by the start-up screen cannot be used
            // yet.
            if (SongListWnd::Exist() && !StartUpWnd::Exist()) shownAt = world->Time().time;
        }
        EXPECT_GE(shownAt, c.earliest);
        EXPECT_LE(shownAt, c.latest);
        EXPECT_FALSE(world->GetScene("StartUp")) << "the start-up scene is gone";
        EXPECT_TRUE(world->GetScene("Game"));
        EXPECT_FALSE(app->FirstStart());
        EXPECT_EQ(app->FirstTappableScreen(), "SongListWnd") << "a later start's first screen is the list";
        server.Release();
        TearDown(); // the world, and the resource manager's requests with it, go before the server
        // Connections kept for reuse would otherwise outlive this case's server and reach into the
        // next case.
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
}

// Desktop keys do what the phone's back button and a tap on the main button do.
TEST_F(GameFlowTest, EscapeIsTheBackButtonAndSpaceTapsTheMainButton) {
    // The key is held for one frame and two more follow its release, so a press takes three
    // frames, or 0.05 s.
    auto press = [&](engine::Key key) {
        engine::Input::InjectKey(key, true);
        Frame();
        engine::Input::InjectKey(key, false);
        Frame(2);
    };
    Chart("song01", "mixed.txt");
    Start(true);
    ASSERT_TRUE(Until([&] { return PrepareWnd::Exist() && Player() && Player()->EnterGameRotateComplete(); }));
    Frame(10);
    press(engine::Key::Space);
    ASSERT_TRUE(Until([&] { return Player() && Player()->CanMove(); }, 10)) << "Space taps to play";
    Frame(30);
    press(engine::Key::Escape);
    ASSERT_TRUE(Until([&] { return PauseWnd::Exist(); }, 30)) << "Escape pauses a run";
    EXPECT_FALSE(Player()->CanMove());
    Frame(30);
    press(engine::Key::Escape);
    ASSERT_TRUE(Until([&] { return !PauseWnd::Exist(); }, 60)) << "and continues from the pause screen";
    steering->SetActive(true);
    ASSERT_TRUE(Until([&] { return SettlementWnd::Exist(); }));
    steering->SetActive(false);
    // 2.5 s for the settlement's opening to play out before it is left. The tests that tap its
    // buttons wait the same time.
    Frame(150);
    press(engine::Key::Escape);
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist() && !SettlementWnd::Exist(); }, 120))
        << "the settlement goes back to the list";
    Frame(60);
    press(engine::Key::Escape);
    EXPECT_FALSE(world->QuitRequested()) << "one press only asks";
    // Three frames after the first press, so the question it raised still stands.
    press(engine::Key::Escape);
    EXPECT_TRUE(world->QuitRequested()) << "the second quits";
}

// On the song list Up and Down move the current song through the cards' previews and Return or Space plays
// it, through the bar's play button; over the calibration they do nothing and Escape closes it.
TEST_F(GameFlowTest, TheSongListsKeysMoveTheCurrentSongAndPlayIt) {
    auto press = [&](engine::Key key) {
        engine::Input::InjectKey(key, true);
        Frame();
        engine::Input::InjectKey(key, false);
        Frame(2);
    };
    // 0 stands for no current song and matches none of the ids compared here.
    auto current = [&] { return Gm()->CurrentSongData() ? Gm()->CurrentSongData()->SongId : 0; };
    // The third song's audio cannot be had: its preview fails and it never becomes current.
    auto third = SongDataManager::Instance().GetItem(1003);
    ASSERT_TRUE(third);
    const std::string file = third->File;
    // The record is the one the game reads, so a file name that leads nowhere makes the preview
    // fail. It is set before the start and put back at the end.
    third->File = "nosuch_audio";
    Start(false);
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist() && SongListWnd::Instance()->ScrollView(); }));
    ScrollViewExpand* list = SongListWnd::Instance()->ScrollView();
    ASSERT_TRUE(Until([&] { return list->ItemCount() >= 3 && list->CardAt(0); }, 120));
    Frame(30); // the list settles in
    ASSERT_EQ(current(), 1001);

    press(engine::Key::Up);
    Frame(30);
    EXPECT_EQ(current(), 1001) << "nothing above the first song";
    press(engine::Key::Down);
    ASSERT_TRUE(Until([&] { return current() == 1002; }, 120)) << "Down: the second song";
    auto* sound = TernGameLibs::SoundManager::Instance();
    EXPECT_TRUE(sound && sound->GetIsPlaying()) << "its preview plays";
    press(engine::Key::Down);
    ASSERT_TRUE(Until([&] { return HintBoxWnd::Exist() && HintBoxWnd::Instance()->LineCount() > 0; }, 300));
    EXPECT_EQ(current(), 1002) << "the third song's preview failed";
    // The keys count from the card tried last, not from the current song. With 1002 still current,
    // Down goes on to 1004; counting from 1002 would try the broken 1003 again each time.
    press(engine::Key::Down);
    ASSERT_TRUE(Until([&] { return current() == 1004; }, 120)) << "the next Down passes it";
    press(engine::Key::Up);
    Frame(30);
    EXPECT_EQ(current(), 1004);
    // The first Up landed on the broken 1003 and left 1004 current. This one moves on from there
    // to 1002.
    press(engine::Key::Up);
    ASSERT_TRUE(Until([&] { return current() == 1002; }, 120)) << "and so do the Ups";

    // The bottom of the list, out of view at first, scrolls into view.
    const int last = list->ItemCount() - 1;
    // CardAt gives null while an item has no card in view, so the loop presses Down until the last
    // one has its card. The bound keeps a list that does not scroll from hanging the test.
    for (int i = 0; i < last + 2 && !list->CardAt(last); ++i) {
        press(engine::Key::Down);
        Frame(10);
    }
    // More presses than may be needed, so that some of them fall on the last song and show that
    // the selection neither runs past it nor wraps round.
    for (int i = 0; i < 5; ++i) {
        press(engine::Key::Down);
        Frame(10);
    }
    ASSERT_TRUE(Until([&] { return list->CardAt(last) != nullptr; }, 60));
    auto lastSong = std::dynamic_pointer_cast<SongData>(list->Data()[static_cast<size_t>(last)].TableItem);
    ASSERT_TRUE(lastSong);
    ASSERT_TRUE(Until([&] { return current() == lastSong->SongId; }, 120)) << "Down stops at the last song";
    // Goes back to index 1, song 1002. With last at 5, four Ups pass through 4, 3, 2 and 1, and
    // the broken song at index 2 takes a press like the others.
    for (int i = 0; i < last - 1; ++i) {
        press(engine::Key::Up);
        Frame(10);
    }
    ASSERT_TRUE(Until([&] { return current() == 1002; }, 120));

    press(engine::Key::F1);
    ASSERT_TRUE(Until([&] { return SettingsWnd::Exist(); }, 60)) << "F1 opens the settings";
    Frame(2);
    ASSERT_TRUE(Tap(Child<SettingsWnd>("CalibrateBtn")));
    ASSERT_TRUE(Until([&] { return CalibrationWnd::Exist(); }));
    Frame(2);
    // Return and Down are tried while the list still exists under two windows. The list has to
    // notice that it is covered, or a song would start out of sight.
    press(engine::Key::Return);
    press(engine::Key::Down);
    Frame(30);
    EXPECT_FALSE(Gm()->IsLoadAndEnterGame()) << "no song starts under the calibration";
    EXPECT_EQ(current(), 1002);
    press(engine::Key::Escape);
    ASSERT_TRUE(Until([&] { return !CalibrationWnd::Exist(); }, 60)) << "Escape closes the calibration";
    EXPECT_TRUE(SettingsWnd::Exist()) << "back to the settings it was opened from";
    Frame(2);
    press(engine::Key::Return);
    Frame(30);
    EXPECT_FALSE(Gm()->IsLoadAndEnterGame()) << "no song starts under the settings";
    press(engine::Key::Escape);
    ASSERT_TRUE(Until([&] { return !SettingsWnd::Exist(); }, 60)) << "Escape closes the settings";
    // Escape closed two windows on the way here, and neither press may count towards the two that
    // quit the game.
    EXPECT_FALSE(world->QuitRequested());

    Frame(10);
    press(engine::Key::Return);
    ASSERT_TRUE(Until([&] { return PrepareWnd::Exist(); })) << "Return plays the current song";
    EXPECT_EQ(current(), 1002);
    third->File = file;
}

TEST_F(GameFlowTest, AFullRunEndsInTheSettlementWithStarsAndCoinsStored) {
    Chart("song01", "mixed.txt");
    Start(true);
    TapToPlay();
    steering->SetActive(true);
    ASSERT_TRUE(IngameWnd::Exist() && IngameWnd::Instance()->Visible());
    ASSERT_TRUE(Until([&] { return SettlementWnd::Exist(); }));
    steering->SetActive(false);
    auto song = SongDataManager::Instance().GetItem(1001);
    ASSERT_TRUE(song);
    EXPECT_EQ(Gm()->StarCount, 3);
    EXPECT_EQ(song->StarNum(), 3) << "the settlement stores the stars";
    EXPECT_EQ(Gm()->CoinAddThisGame, 200);
    // The profile starts without coins, so the total equals what this one run earned.
    EXPECT_EQ(DataManager::CoinCount(), 200);
    EXPECT_FALSE(IngameWnd::Exist());
    // The level scene is unloaded over the next frames, not within the call that opens the
    // settlement.
    Frame(5);
    EXPECT_EQ(LevelScenes(), 0) << "the level scene goes with the run";
}

// The first song's own chart under frames of a 60 Hz screen over the fixed steps of 50 Hz, started at a
// few phases of the frames against the steps (the parameter is one frame's length, in ms, before the
// start is tapped). The runner comes down on a tile with the middle of its volume already past the
// tile's end, so a finger that went by distance alone could leave the lane in the very landing step,
// depending on the rounding of the runner's place and on whether a frame without a step came just
// before, and meet the next record's strip.
class GameFlowPhaseTest : public GameFlowTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameFlowPhaseTest, TheScriptedFingerPlaysTheFirstSongWellAtScreenFrameTimes) {
    // The song's real chart replaces the short one SetUp stored, as the phase matters at its tile
    // ends.
    auto text = engine::ReadFile(std::string(TT_BINARY_DIR) + "/songs/Notes/song01.txt");
    ASSERT_TRUE(text);
    TernGameRes::NoteAssetManager::Instance().Store("song01.txt", *text);
    Start(true);
    ASSERT_TRUE(
        Until([&] { return PrepareWnd::Exist() && Player() && Player()->EnterGameRotateComplete(); }));
    // A single frame of 1 to 20 ms shifts the later frames against the fixed steps. Six frames of
    // 16.67 ms last as long as five steps of 20 ms, so about one frame in six has no step, and
    // this shift moves where that frame falls.
    world->RunFrames(1, GetParam() / 1000.0);
    ASSERT_TRUE(Tap(Child<PrepareWnd>("StartBtn")));
    steering->SetActive(true);
    // Stops at the second star, so the test does not have to play the song out. A revive screen
    // also ends the wait, which lets the check below name the time of the hit. The limit is 200 s
    // of game time.
    ASSERT_TRUE(Until([&] { return SettlementWnd::Exist() || ReviveWnd::Exist() || Gm()->StarCount >= 2; },
                      60 * 200));
    EXPECT_FALSE(ReviveWnd::Exist()) << "an obstacle was hit at " << Gm()->PassTime << " s of play";
    EXPECT_GE(Gm()->StarCount, 2);
    steering->SetActive(false);
}

// Range leaves out its upper end, so the phases are 1 to 20 ms: one whole fixed step, a
// millisecond at a time.
INSTANTIATE_TEST_SUITE_P(Phases, GameFlowPhaseTest, ::testing::Range(1, 21));

TEST_F(GameFlowTest, AnObstacleHitOffersARevivalThatContinuesToTheEnd) {
    // The steering is still off, so the runner keeps to its lane and hits the obstacle. After the
    // revival it is switched on to reach the end.
    Chart("song01", "lane_change.txt");
    Start(true);
    TapToPlay();
    ASSERT_TRUE(Until([&] { return ReviveWnd::Exist(); }));
    EXPECT_FALSE(Player()->CanMove());
    Frame(30);
    EXPECT_TRUE(ReviveWnd::Exist()) << "the countdown runs 4 s";
    ASSERT_TRUE(Tap(Child<ReviveWnd>("ContinueBtn")));
    EXPECT_FALSE(ReviveWnd::Exist());
    // Movement may resume at once or after a short delay, and either is accepted within 2 s.
    EXPECT_TRUE(Player()->CanMove() || Until([&] { return Player()->CanMove(); }, 120));
    steering->SetActive(true);
    ASSERT_TRUE(Until([&] { return SettlementWnd::Exist(); }));
    EXPECT_EQ(DataManager::ReviveTimes(), 10.f) << "one revive counted";
}

TEST_F(GameFlowTest, GivingUpOnTheReviveScreenOrLettingItRunOutSettles) {
    Chart("song01", "lane_change.txt");
    Start(true);
    TapToPlay();
    ASSERT_TRUE(Until([&] { return ReviveWnd::Exist(); }));
    // The countdown runs out after 4 s: the run ends exactly once.
    int settlements = 0;
    // 300 frames are 5 s, one second more than the countdown, so the settlement has to come from
    // the countdown running out. Nothing is tapped here.
    ASSERT_TRUE(Until(
        [&] {
            if (SettlementWnd::Exist()) ++settlements;
            return SettlementWnd::Exist();
        },
        300));
    EXPECT_EQ(settlements, 1);
    EXPECT_FALSE(ReviveWnd::Exist());
    // The run stopped at the obstacle, so the stored progress must stay short of a finished song.
    EXPECT_LT(SongDataManager::Instance().GetItem(1001)->process, 0.999f);
}

TEST_F(GameFlowTest, PauseContinueAndBack) {
    Chart("song01", "mixed.txt");
    Start(true);
    TapToPlay();
    Frame(20);
    ASSERT_TRUE(Tap(Child<IngameWnd>("PauseBtn")));
    ASSERT_TRUE(PauseWnd::Exist());
    EXPECT_FALSE(Player()->CanMove());
    const double t = Gm()->PassTime;
    Frame(30);
    // Compared exactly: while paused not even a tiny step may be added, since the music would no
    // longer match the run afterwards.
    EXPECT_EQ(Gm()->PassTime, t) << "paused";
    EXPECT_FALSE(Child<IngameWnd>("PauseBtn")->ActiveSelf());
    ASSERT_TRUE(Tap(Child<PauseWnd>("ContinueBtn")));
    EXPECT_FALSE(PauseWnd::Exist());
    Frame(10);
    EXPECT_GT(Gm()->PassTime, t);
    EXPECT_TRUE(Child<IngameWnd>("PauseBtn")->ActiveSelf());
    ASSERT_TRUE(Tap(Child<IngameWnd>("PauseBtn")));
    Frame(10);
    // Leaving from the pause screen goes through the settlement, not straight to the list, so the
    // run is still closed as a finished one would be.
    ASSERT_TRUE(Tap(Child<PauseWnd>("BackBtn")));
    EXPECT_TRUE(SettlementWnd::Exist()) << "leaving a run settles it";
    EXPECT_FALSE(Gm()->IsInGame);
}

TEST_F(GameFlowTest, LeavingTheAppMidRunPausesItAsThePauseButtonWouldAndMutesEverything) {
    Chart("song01", "mixed.txt");
    Start(true);
    ASSERT_TRUE(
        Until([&] { return PrepareWnd::Exist() && Player() && Player()->EnterGameRotateComplete(); }));
    engine::AudioDevice& device = engine::AudioDevice::Current();
    // Before the run starts there is nothing to pause; the sound is muted all the same.
    world->SetApplicationPaused(true);
    // No run is going yet, so the pause notice must not open a pause screen over the prepare
    // screen.
    Frame();
    EXPECT_FALSE(PauseWnd::Exist());
    EXPECT_EQ(device.GetListenerVolume(), 0.f);
    world->SetApplicationPaused(false);
    // Read without a frame in between: the volume is back as soon as the call returns.
    EXPECT_EQ(device.GetListenerVolume(), 1.f);

    TapToPlay();
    steering->SetActive(true);
    Frame(40);
    // The source is kept across the pause, and the checks below expect this same one to stop and
    // go on, not a new one to start.
    engine::AudioSource* music = TernGameLibs::SoundManager::Instance()->audioSource;
    ASSERT_TRUE(music && music->IsPlaying());
    world->SetApplicationPaused(true);
    Frame();
    ASSERT_TRUE(PauseWnd::Exist()) << "the pause screen, as its button opens it";
    EXPECT_FALSE(Child<IngameWnd>("PauseBtn")->ActiveSelf());
    EXPECT_FALSE(Player()->CanMove());
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(device.GetListenerVolume(), 0.f);
    const double passTime = Gm()->PassTime;
    Frame(60 * 10); // ten seconds away
    EXPECT_EQ(Gm()->PassTime, passTime) << "the run waits";
    EXPECT_FALSE(ReviveWnd::Exist()) << "nothing was lost meanwhile";
    world->SetApplicationPaused(false);
    // Coming back lifts the mute but not the pause. The music stays silent until the player taps
    // to continue.
    Frame();
    EXPECT_EQ(device.GetListenerVolume(), 1.f);
    EXPECT_TRUE(PauseWnd::Exist()) << "the player resumes with the pause screen's button";
    ASSERT_TRUE(Tap(Child<PauseWnd>("ContinueBtn")));
    Frame(30);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_GT(Gm()->PassTime, passTime);
    // Within three frames of each other. Music that had run on during the ten seconds away, or
    // restarted from the beginning, would be far outside that.
    EXPECT_NEAR(music->GetTime(), Gm()->PassTime, 0.05) << "the music goes on where the run stands";
    ASSERT_TRUE(Until([&] { return SettlementWnd::Exist(); }));
    // The steering stayed on throughout, so three stars show that no tile was lost to the pause.
    EXPECT_EQ(Gm()->StarCount, 3);
}

TEST_F(GameFlowTest, LeavingTheAppFromTheSongListOnlyMutes) {
    Start(false);
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
    Frame(30);
    engine::AudioDevice& device = engine::AudioDevice::Current();
    world->SetApplicationPaused(true);
    Frame(60);
    EXPECT_EQ(device.GetListenerVolume(), 0.f);
    EXPECT_FALSE(PauseWnd::Exist());
    EXPECT_TRUE(SongListWnd::Exist());
    EXPECT_FALSE(Gm()->IsLoadAndEnterGame());
    world->SetApplicationPaused(false);
    EXPECT_EQ(device.GetListenerVolume(), 1.f);
    // A second notice of the same state changes nothing.
    world->SetApplicationPaused(false);
    EXPECT_EQ(device.GetListenerVolume(), 1.f);
}

TEST_F(GameFlowTest, ThePrepareScreenStartsTheRunOnceAndItsBackButtonReturnsToTheList) {
    Start(true);
    ASSERT_TRUE(
        Until([&] { return PrepareWnd::Exist() && Player() && Player()->EnterGameRotateComplete(); }));
    engine::GameObject* start = Child<PrepareWnd>("StartBtn");
    // Tap is not used because it runs a frame after the release. Here the release and the back
    // button have to fall in the same frame, so the start is still pending when back is called.
    ASSERT_TRUE(PointerTap::Press(start));
    Frame();
    PointerTap::Release();
    engine::ui::PointerEventData e;
    PrepareWnd::Instance()->OnClickBackBtn(e); // back in the same frame as the start
    Frame(3);
    // Back has to cancel the pending start. If the start still went through, the runner would move
    // off in a level that is being left.
    EXPECT_FALSE(Player()->CanMove()) << "start then back in one frame starts nothing";
    EXPECT_TRUE(SongListWnd::Exist());
    EXPECT_FALSE(Gm()->IsInGame);
    Frame(5);
    EXPECT_EQ(LevelScenes(), 0);
}

TEST_F(GameFlowTest, AMissingAudioGivesUpWithTheHintAndTheListComesBack) {
    auto song = SongDataManager::Instance().GetItem(1002);
    ASSERT_TRUE(song);
    const std::string file = song->File;
    song->File = "nosuch_audio";
    Start(false);
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
    // Starts loading the song directly, without going through a card.
    Gm()->InitCurrentSongData(song);
    ASSERT_TRUE(Until([&] { return HintBoxWnd::Exist() && HintBoxWnd::Instance()->LineCount() > 0; }, 300));
    EXPECT_EQ(HintBoxWnd::Instance()->LineTexts().front(), "Request failed, please try later");
    EXPECT_TRUE(SongListWnd::Exist());
    EXPECT_FALSE(Gm()->IsLoadAndEnterGame());
    // The loading window may still exist once hidden, so it is its visibility that has to be gone.
    EXPECT_FALSE(LoadingWnd::Exist() && LoadingWnd::Instance()->Visible());
    EXPECT_EQ(LevelScenes(), 0);
    song->File = file;
}

// A served chart that arrives whole but does not parse: the hint says the song's files were damaged, and
// the chart is not kept, so the next load asks its source again.
TEST_F(GameFlowTest, AChartThatDoesNotParseGivesUpWithTheDamagedHint) {
    auto song = SongDataManager::Instance().GetItem(1002);
    ASSERT_TRUE(song);
    const std::string note = song->Note;
    // A name with no stored chart, so the load has to ask the remote fetch set below.
    song->Note = "served_chart";
    std::string bad = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/straight.txt").value_or("");
    // The search starts past the first line break, so the header and the line after it are left
    // alone. The three characters behind the break found become "2x6", which keeps the columns in
    // place but is no number.
    const size_t cell = bad.find("\n256\t", bad.find('\n') + 1);
    ASSERT_NE(cell, std::string::npos);
    bad.replace(cell + 1, 3, "2x6");
    int asked = 0;
    TernGameRes::NoteAssetManager::Instance().SetRemoteFetch(
        [&](const std::string&, const std::string&, TernGameRes::ProgressCallback, auto done) {
            ++asked;
            // The source answers at once and with success. The damage can therefore be noticed
            // only when the chart is parsed.
            done(bad);
        });
    Start(false);
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Gm()->InitCurrentSongData(song);
        ASSERT_TRUE(Until([&] { return HintBoxWnd::Exist() && HintBoxWnd::Instance()->LineCount() > 0; }, 300));
        EXPECT_EQ(HintBoxWnd::Instance()->LineTexts().front(),
                  "Song files damaged, downloading again");
        EXPECT_FALSE(TernGameRes::NoteAssetManager::Instance().IsLoaded("served_chart.txt"));
        EXPECT_EQ(asked, attempt) << "each load asks the source again";
        EXPECT_TRUE(SongListWnd::Exist());
        EXPECT_EQ(LevelScenes(), 0);
        // The first round's hint has to be gone, or the second round would find it and pass
        // without a new failure.
        ASSERT_TRUE(Until([&] { return !HintBoxWnd::Exist() || HintBoxWnd::Instance()->LineCount() == 0; }));
    }
    song->Note = note;
}

TEST_F(GameFlowTest, LoadTimeOutsFollowTheDownloadProgress) {
    // The song's audio is not built in: it comes from the content group, which answers slowly.
    auto song = SongDataManager::Instance().GetItem(1003);
    ASSERT_TRUE(song);
    const std::string file = song->File;
    song->File = "remote_song";
    float reported = 0.f;
    TernGameRes::ProgressCallback progress;
    // Keeps the progress callback for the test to call and ignores the one for completion, so this
    // download never ends.
    TernGameRes::SoundAssetManager::Instance().SetRemoteFetch([&](const std::string&, const std::string&,
                                                                  TernGameRes::ProgressCallback onProgress,
                                                                  auto) { progress = onProgress; });
    Start(false);
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
    Gm()->InitCurrentSongData(song);
    Frame(60);
    ASSERT_TRUE(LoadingWnd::Exist());
    engine::GameObject* back = Child<LoadingWnd>("BackBtn");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->ActiveSelf());
    // With the 60 frames before, the load is now 6 s old, one second past the moment the button
    // appears.
    Frame(60 * 5);
    EXPECT_TRUE(back->ActiveSelf()) << "after 5 s the loading screen offers its way back";
    ASSERT_TRUE(progress);
    progress(0.5f);
    reported = LoadingWnd::Instance()->GetSliderValue();
    // Half of the download shows as 0.45 on the bar, nine tenths of its own progress.
    EXPECT_FLOAT_EQ(reported, 0.45f);
    // The load is now about 18 s old, beyond the 15 s rule. It goes on because the download had
    // reported progress by then.
    Frame(60 * 12);
    EXPECT_TRUE(Gm()->IsLoadAndEnterGame()) << "half way by 15 s: never cut off";
    ASSERT_TRUE(Tap(back));
    EXPECT_FALSE(Gm()->IsLoadAndEnterGame()) << "but the back button abandons it";
    EXPECT_TRUE(SongListWnd::Exist());

    // Without progress the 15-second rule gives up on its own.
    Gm()->InitCurrentSongData(song);
    // The second load gets no progress report, so the rule applies. 17 s leave it two seconds of
    // room.
    ASSERT_TRUE(Until([&] { return !Gm()->IsLoadAndEnterGame(); }, 60 * 17));
    EXPECT_GT(world->Time().time, 15.0);
    song->File = file;
}

TEST_F(GameFlowTest, AChartThatCannotBeHadOrBuiltEndsTheLoadInsteadOfWaiting) {
    // An empty chart fails before the level scene loads; one that does not parse, once it is in.
    for (const char* fixture : {"", "bad_cell.txt"}) {
        SCOPED_TRACE(fixture[0] ? fixture : "empty");
        if (fixture[0])
            Chart("song02", fixture);
        else
            TernGameRes::NoteAssetManager::Instance().Store("song02.txt", "");
        // The app is started in the first round only. The second fails in the same game, which
        // also shows that the first failure left the list usable.
        if (!app) Start(false);
        ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
        Gm()->InitCurrentSongData(SongDataManager::Instance().GetItem(1002));
        // Two seconds at most, so it is the bad chart that ends the load and not the 15 s rule.
        ASSERT_TRUE(Until([&] { return !Gm()->IsLoadAndEnterGame(); }, 120));
        EXPECT_EQ(Gm()->CurrentSongData()->SongId, 1001) << "the previous song is current again";
        EXPECT_TRUE(SongListWnd::Exist());
        Frame(5);
        EXPECT_EQ(LevelScenes(), 0) << "an abandoned level scene goes";
        EXPECT_FALSE(Gm()->IsInGame);
    }
}

TEST_F(GameFlowTest, ACharacterWithoutItsTemplateEndsTheLoadInsteadOfWaiting) {
    auto actor = ActorDataManager::Instance().GetItem(ActorDataManager::kDefaultPlayerId);
    ASSERT_TRUE(actor);
    const std::string model = actor->Model;
    // The level can load, but no character can be built from this name, so the failure comes later
    // than that of a missing chart or audio.
    actor->Model = "NoSuchRunner";
    // On the first start the start-up screen is up; later the loading screen, its back button hidden by now.
    for (bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "from the list");
        // The first round begins with the start-up screen, the second from the list in the same
        // game.
        if (!app) {
            Start(firstStart);
        } else {
            // The first failure's hint has gone.
            ASSERT_TRUE(
                Until([&] { return !HintBoxWnd::Exist() || HintBoxWnd::Instance()->LineCount() == 0; }));
            Gm()->InitCurrentSongData(SongDataManager::Instance().GetItem(1002));
        }
        ASSERT_TRUE(
            Until([&] { return HintBoxWnd::Exist() && HintBoxWnd::Instance()->LineCount() > 0; }, 600));
        EXPECT_EQ(HintBoxWnd::Instance()->LineTexts().front(), "Request failed, please try later");
        // The hint may come before the game has finished backing out, so the list and both flags
        // are waited for together.
        ASSERT_TRUE(Until(
            [&] { return SongListWnd::Exist() && !Gm()->IsInGame && !Gm()->IsLoadAndEnterGame(); }, 120));
        EXPECT_FALSE(StartUpWnd::Exist());
        EXPECT_FALSE(LoadingWnd::Exist() && LoadingWnd::Instance()->Visible());
        EXPECT_FALSE(PrepareWnd::Exist());
        EXPECT_EQ(Gm()->CurrentSongData()->SongId, 1001);
        Frame(5);
        EXPECT_EQ(LevelScenes(), 0) << "the level scene goes";
        EXPECT_FALSE(Player());
    }
    // With the template back the same list plays the song.
    actor->Model = model;
    Gm()->InitCurrentSongData(SongDataManager::Instance().GetItem(1002));
    TapToPlay();
    EXPECT_EQ(LevelScenes(), 1);
}

TEST_F(GameFlowTest, ReplayAndNextSongLoadBehindTheSettlement) {
    Chart("song01", "straight.txt");
    Start(true);
    TapToPlay();
    ASSERT_TRUE(Until([&] { return SettlementWnd::Exist(); }));
    Frame(150);
    ASSERT_TRUE(Tap(Child<SettlementWnd>("ReplayBtn")));
    ASSERT_TRUE(Until([&] { return PrepareWnd::Exist(); }));
    // 1.5 s for the settlement to slide away. It stays up during the load so that nothing empty
    // shows in between.
    Frame(90);
    EXPECT_FALSE(SettlementWnd::Exist()) << "the settlement slides away once the level is in";
    EXPECT_EQ(Gm()->CurrentSongData()->SongId, 1001);
    // The finished run's level must have gone: a replay that kept it would leave two.
    EXPECT_EQ(LevelScenes(), 1);
    TapToPlay();
    ASSERT_TRUE(Until([&] { return SettlementWnd::Exist(); }));
    Frame(150);
    ASSERT_TRUE(Tap(Child<SettlementWnd>("NextBtn")));
    ASSERT_TRUE(Until([&] { return PrepareWnd::Exist(); }));
    EXPECT_EQ(Gm()->CurrentSongData()->SongId, 1002);
    EXPECT_EQ(LevelScenes(), 1);
}

TEST_F(GameFlowTest, AutoplayPlaysSongsThroughTheRealButtons) {
    Chart("song01", "mixed.txt");
    Chart("song02", "lane_change.txt");
    Start(true);
    std::vector<std::string> lines;
    AutoPlay autoplay(*world, *steering, 2, nullptr);
    autoplay.onLine = [&](const std::string& l) { lines.push_back(l); };
    ASSERT_TRUE(Until([&] { return autoplay.Done(); }, 60 * 120));
    ASSERT_EQ(lines.size(), 2u);
    // The whole line is compared. That works because nlohmann::json writes its keys in sorted
    // order and the manual clock gives the same figures on each run.
    EXPECT_EQ(lines[0],
              R"({"coins":200,"result":"finished","revives":0,"song_id":1001,"stars":3,"sync_max_ms":0.0})");
    EXPECT_NE(lines[1].find(R"("song_id":1002)"), std::string::npos);
    EXPECT_TRUE(world->QuitRequested());
}

// The soak's mode: back to the list after each song, the counts written there once the level is gone,
// the next song from a card; whatever a level adds, it takes away again.
TEST_F(GameFlowTest, AutoplaysSoakReportComesBackToTheSameCountsAtEachSongList) {
    Chart("song01", "mixed.txt");
    Chart("song02", "lane_change.txt");
    Start(true);
    std::vector<nlohmann::json> soak;
    std::set<int> songs;
    AutoPlay autoplay(*world, *steering, 4, nullptr);
    autoplay.SetSoakReport(true);
    autoplay.onLine = [&](const std::string& l) {
        auto j = nlohmann::json::parse(l);
        // The soak writes two kinds of lines through the same callback, a song's result and the
        // counts at the list, told apart by their keys.
        if (j.contains("soak_song")) soak.push_back(j);
        if (j.contains("song_id")) songs.insert(j["song_id"].get<int>());
    };
    ASSERT_TRUE(Until([&] { return autoplay.Done(); }, 60 * 240));
    ASSERT_EQ(soak.size(), 4u);
    EXPECT_EQ(songs, (std::set<int>{1001, 1002})) << "the cards are taken in turn";
    for (size_t i = 0; i < soak.size(); ++i) {
        SCOPED_TRACE("song " + std::to_string(i + 1));
        EXPECT_EQ(soak[i]["soak_song"], static_cast<int>(i) + 1);
        EXPECT_EQ(soak[i]["level_scenes"], 0);
        EXPECT_EQ(soak[i]["characters"], 1);
        // Memory is only checked to be reported. Its size may vary between songs, unlike the
        // object and listener counts below.
        EXPECT_GT(soak[i]["rss_kb"].get<long long>(), 0);
        // The second report is the base for comparison. The first song was entered from a first
        // start, without the list, so the counts after it may still differ from the steady state.
        if (i < 1) continue;
        for (const char* count : {"objects", "step_actions", "fixed_step_entries", "bus_listeners", "routines", "tweens"})
            EXPECT_EQ(soak[i][count], soak[1][count]) << count;
    }
    EXPECT_TRUE(SongListWnd::Exist());
    EXPECT_TRUE(world->QuitRequested());
}

TEST_F(GameFlowTest, AutoplayCarriesOnAfterTheAppComesBack) {
    Chart("song01", "mixed.txt");
    Start(true);
    AutoPlay autoplay(*world, *steering, 1, nullptr);
    // Waits for a second of play, since before the run starts there is nothing to pause.
    ASSERT_TRUE(Until([&] { return Player() && Player()->CanMove() && Gm()->PassTime > 1.f; }));
    world->SetApplicationPaused(true);
    Frame(120);
    EXPECT_TRUE(PauseWnd::Exist()) << "no tap while the app is away";
    world->SetApplicationPaused(false);
    // Nobody taps continue here: the autoplay has to find the pause screen and leave it by itself.
    ASSERT_TRUE(Until([&] { return autoplay.Done(); }, 60 * 60));
    EXPECT_EQ(Gm()->StarCount, 3);
}

TEST_F(GameFlowTest, AutoplayCalibratesFromTheSongListAndTheOffsetsPersist) {
    Chart("song01", "mixed.txt");
    Start(true);
    std::vector<std::string> lines;
    AutoPlay autoplay(*world, *steering, 1, nullptr);
    // Headphones that add 80 ms the device does not report: the taps come 80 ms after each click is heard.
    autoplay.Calibrate(80);
    autoplay.onLine = [&](const std::string& l) { lines.push_back(l); };
    ASSERT_TRUE(Until([&] { return autoplay.Done(); }, 60 * 120));
    // One line for the song, then one for the calibration that follows it on the song list.
    ASSERT_EQ(lines.size(), 2u);
    auto result = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(result["calibration"], "accepted");
    EXPECT_NEAR(result["audio_offset_ms"].get<double>(), 80.0, 5.0);
    EXPECT_EQ(result["taps"], 16);
    EXPECT_NEAR(DataManager::AudioOffsetMs(), 80.f, 5.f) << "kept in the profile";
    EXPECT_FALSE(CalibrationWnd::Exist());
    EXPECT_TRUE(SongListWnd::Exist());

    // The window again, by hand, from the settings: the visual offset's plus button moves it in steps and
    // keeps it.
    ASSERT_TRUE(Tap(Child<SongListWnd>("SettingsBtn")));
    ASSERT_TRUE(Until([&] { return SettingsWnd::Exist(); }));
    Frame(2);
    ASSERT_TRUE(Tap(Child<SettingsWnd>("CalibrateBtn")));
    ASSERT_TRUE(Until([&] { return CalibrationWnd::Exist(); }));
    Frame(2);
    ASSERT_TRUE(Tap(Child<CalibrationWnd>("PlusBtn")));
    ASSERT_TRUE(Tap(Child<CalibrationWnd>("PlusBtn")));
    EXPECT_EQ(DataManager::VisualOffsetMs(), 2 * CalibrationWnd::kVisualStepMs);
    // Read from the preference store too, so a value held only in memory would not pass.
    EXPECT_EQ(engine::Prefs().GetFloat(DataManager::kVisualOffsetMs, 0.f), 2 * CalibrationWnd::kVisualStepMs);

    // Tapped by hand, each finger held down a tenth of a second: a tap counts when the finger lands (50 ms
    // after each click here), not when it lifts.
    ASSERT_TRUE(Tap(Child<CalibrationWnd>("StartBtn")));
    CalibrationWnd* wnd = CalibrationWnd::Instance();
    for (int beat = 0; beat < TernGameLibs::LatencyCalibration::kBeats; ++beat) {
        // Each tap is due 50 ms after its own click, counted on the music's clock and not the
        // frame count, so the waits do not add up to a drift.
        const double due = CalibrationWnd::FirstBeat() + beat * CalibrationWnd::BeatSeconds() + 0.05;
        ASSERT_TRUE(Until([&] { return wnd->MusicTime() >= due; }, 600));
        ASSERT_TRUE(PointerTap::Press(Child<CalibrationWnd>("TapArea")));
        // Six frames are 0.1 s. If the lift counted instead of the landing, the measured offset
        // would come out near 150 ms, not 50.
        Frame(6);
        PointerTap::Release();
        Frame();
    }
    ASSERT_TRUE(Until([&] { return !wnd->IsRunning() && wnd->LastResult(); }, 600));
    EXPECT_TRUE(wnd->LastResult()->accepted);
    // A tap can only fall on a frame, so the result is allowed half a frame of 60 Hz either way:
    // 1000 / 120, about 8.3 ms.
    EXPECT_NEAR(wnd->LastResult()->offsetMs, 50.0, 1000.0 / 120);
    EXPECT_NEAR(DataManager::AudioOffsetMs(), 50.f, 1000.f / 120);
    ASSERT_TRUE(Tap(Child<CalibrationWnd>("CloseBtn")));
    EXPECT_TRUE(Until([&] { return !CalibrationWnd::Exist(); }));
    // The settings show the calibration's result once it closes.
    auto* shown = Child<SettingsWnd>("AudioOffsetValue");
    ASSERT_TRUE(shown);
    char expect[32];
    // The sign is written for positive values too and the decimals are rounded away, so an offset
    // of 50 reads "+50 ms".
    std::snprintf(expect, sizeof expect, "%+.0f ms", static_cast<double>(DataManager::AudioOffsetMs()));
    EXPECT_EQ(shown->GetComponent<engine::ui::Text>()->GetText(), expect);
}

TEST_F(GameFlowTest, FromACardIntoTheLevelAndBackToTheListAfterTheSettlement) {
    Chart("song02", "mixed.txt");
    Start(false);
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
    engine::GameObject* listGo = Child<SongListWnd>("ScrollViewExpand");
    auto* list = listGo ? listGo->GetComponent<ScrollViewExpand>() : nullptr;
    ASSERT_TRUE(list);
    NormalSongCard* card = nullptr;
    ASSERT_TRUE(Until(
        [&] {
            // The card is looked up again on each try, since it may not exist in the first frames.
            // Index 1 is the second song, and a card of another type gives null here.
            card = dynamic_cast<NormalSongCard*>(list->CardAt(1));
            return card && card->m_playBtnGo.Get() && card->m_playBtnGo.Get()->ActiveInHierarchy();
        },
        120));
    Frame(30); // the list settles in
    ASSERT_TRUE(Tap(card->m_playBtnGo.Get())) << "the second song's play button";
    ASSERT_TRUE(Until([&] { return PrepareWnd::Exist(); }));
    EXPECT_EQ(Gm()->CurrentSongData()->SongId, 1002);
    ASSERT_TRUE(Until([&] { return !SongListWnd::Exist(); }, 120))
        << "the list slides away once the level is in";
    TapToPlay();
    steering->SetActive(true);
    ASSERT_TRUE(Until([&] { return SettlementWnd::Exist(); }));
    steering->SetActive(false);
    Frame(150);
    ASSERT_TRUE(Tap(Child<SettlementWnd>("BackBtn")));
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist() && !SettlementWnd::Exist(); }, 60));
    EXPECT_FALSE(Gm()->IsInGame);
    EXPECT_EQ(SongDataManager::Instance().GetItem(1002)->StarNum(), 3);
}

TEST_F(GameFlowTest, AFailedFirstStartClosesTheStartUpScreenWithTheList) {
    TernGameRes::NoteAssetManager::Instance().Store("song01.txt", "");
    Start(true);
    // Song 1001 cannot load without a chart, so the first start has no level to go to and has to
    // fall back to the list.
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
    EXPECT_FALSE(StartUpWnd::Exist()) << "the list is not left under the start-up screen";
    EXPECT_FALSE(Gm()->IsLoadAndEnterGame());
}

TEST_F(GameFlowTest, AutoplayStartsTheCurrentSongFromTheListWhenTheProfileIsNotNew) {
    Start(false);
    std::vector<std::string> lines;
    AutoPlay autoplay(*world, *steering, 1, nullptr);
    autoplay.onLine = [&](const std::string& l) { lines.push_back(l); };
    // Stuck ends the wait as well, so a failure shows at once and not after two minutes of frames.
    ASSERT_TRUE(Until([&] { return autoplay.Done() || autoplay.Stuck(); }, 60 * 120));
    EXPECT_TRUE(autoplay.Done());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("song_id":1001)"), std::string::npos) << lines[0];
}

TEST_F(GameFlowTest, AutoplaysTimeLimitIsPerSong) {
    // Four short songs take far longer together than one song's limit: the limit holds for each song.
    Chart("song03", "straight.txt");
    Chart("song04", "straight.txt");
    Start(true);
    // The last argument is the limit in seconds, 15 here. Counted over the whole run, it would
    // stop the autoplay before the fourth song.
    AutoPlay autoplay(*world, *steering, 4, nullptr, 15.0);
    ASSERT_TRUE(Until([&] { return autoplay.Done() || autoplay.Stuck(); }, 60 * 200));
    EXPECT_TRUE(autoplay.Done());
    EXPECT_EQ(autoplay.SongsPlayed(), 4);
    EXPECT_GT(world->Time().time, 2 * 15.0) << "longer than two limits together";
}

TEST_F(GameFlowTest, AStuckSongEndsTheAutoplayNamingTheOpenWindows) {
    // A song whose chart never comes: the list comes back after its tap, which ends the run at once.
    {
        TernGameRes::NoteAssetManager::Instance().Store("song01.txt", "");
        Start(false);
        AutoPlay stuck(*world, *steering, 1, nullptr, 20.0);
        // The list returning after the song was tapped is enough to end the run, without waiting
        // for the 20 s limit.
        ASSERT_TRUE(Until([&] { return stuck.Done() || stuck.Stuck(); }, 60 * 60));
        EXPECT_TRUE(stuck.Stuck());
        EXPECT_FALSE(stuck.Done());
        EXPECT_TRUE(world->QuitRequested());
        EXPECT_NE(AutoPlay::OpenWindows().find("SongListWnd"), std::string::npos) << AutoPlay::OpenWindows();
    }
}

TEST_F(GameFlowTest, ASongThatNeverLoadsEndsTheAutoplayAtItsLimit) {
    // The audio's download moves on but never ends: the loading screen would wait for ever.
    auto song = SongDataManager::Instance().GetItem(1001);
    ASSERT_TRUE(song);
    const std::string file = song->File;
    song->File = "remote_song";
    // Reports half the download and never completes it. With progress reported the load's 15 s
    // rule does not end it, so only the autoplay's own limit can.
    TernGameRes::SoundAssetManager::Instance().SetRemoteFetch(
        [&](const std::string&, const std::string&, TernGameRes::ProgressCallback onProgress, auto) {
            if (onProgress)
                onProgress(0.5f); // the level's load reports progress; the list's preview does not
        });
    Start(false);
    AutoPlay stuck(*world, *steering, 1, nullptr, 20.0);
    const double from = world->Time().time;
    ASSERT_TRUE(Until([&] { return stuck.Done() || stuck.Stuck(); }, 60 * 60));
    EXPECT_TRUE(stuck.Stuck());
    EXPECT_GE(world->Time().time - from, 20.0) << "the song's own limit, not before";
    EXPECT_LT(world->Time().time - from, 25.0);
    EXPECT_NE(AutoPlay::OpenWindows().find("LoadingWnd"), std::string::npos) << AutoPlay::OpenWindows();
    song->File = file;
}

TEST_F(GameFlowTest, AMissingAudioOrChartIsNamedAndGivenUpAtOnce) {
    auto song = SongDataManager::Instance().GetItem(1002);
    ASSERT_TRUE(song);
    const std::string file = song->File;
    Start(false);
    ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "audio" : "chart");
        if (which == 0)
            song->File = "nosuch_audio";
        else
            TernGameRes::NoteAssetManager::Instance().Store("song02.txt", "");
        engine::LogCapture log;
        // Set for this round so that the scene's message about the missing file is written and can
        // be captured.
        TernGameLibs::GameLog::DebugLevel = 0;
        const double from = world->Time().time;
        Gm()->InitCurrentSongData(song);
        ASSERT_TRUE(Until([&] { return !Gm()->IsLoadAndEnterGame(); }, 600));
        // Far below the 15 s rule, so the load was given up because of the missing file and not
        // for lack of progress.
        EXPECT_LT(world->Time().time - from, 2.0) << "no waiting for what is known to be missing";
        EXPECT_TRUE(log.Contains(which == 0 ? "GameScene: the song's audio \"nosuch_audio\" was not found"
                                            : "GameScene: the song's chart \"song02\" is missing or empty"));
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        song->File = file;
    }
}

} // namespace

namespace {

std::string Label(engine::GameObject* go) {
    auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : "<none>";
}

TEST_F(GameFlowTest, TheStartUpLanguageComesFromTheRunThenTheProfileThenTheDevice) {
    struct Case {
        const char* run;
        const char* stored;
        const char* device;
        const char* tagline;
    } cases[] = {
        {"", "", "English", "PICK A SONG  ·  TAP TO PLAY"},
        {"", "", "Chinese", "选一首歌  ·  点击开始"},
        {"", "Arabic", "Chinese", "اختر أغنية  ·  انقر للعب"},
        {"ChineseSimplified", "Arabic", "English", "选一首歌  ·  点击开始"},
    };
    for (const Case& c : cases) {
        TearDown();
        // A fresh world for each case, so neither the language stored nor the one set for the run
        // carries over.
        SetUp();
        // Overrides the English that SetUp put in place. Like the two settings below, it must come
        // before Start, where the language is chosen.
        engine::Device::SetSystemLanguage(c.device);
        if (*c.stored) engine::Prefs().SetString("Language", c.stored);
        if (*c.run) LanguagesManager::Instance().SetRunLanguage(std::string(c.run));
        Start(false);
        ASSERT_TRUE(Until([&] { return SongListWnd::Exist(); }));
        EXPECT_EQ(Label(Child<SongListWnd>("Tagline")), c.tagline)
            << c.run << "/" << c.stored << "/" << c.device;
        // With nothing stored the default "" comes back, which equals the case's empty entry. A
        // start that saved its chosen language would fail here.
        EXPECT_EQ(engine::Prefs().GetString("Language", ""), c.stored) << "starting stores nothing";
    }
}

// Reads the data folder as its object goes, as a singleton saving on the way out would.
struct DataFolderOnDestroy : engine::Component {
    // Points at a variable of the test that outlives the world, because it is written while the
    // world is being destroyed.
    std::filesystem::path* seen = nullptr;
    void OnDestroy() override { *seen = engine::Paths::DataFolder(); }
};

// A boot's folders are its world's: they hold while the world's objects go, and the folders from before
// come back after, so the app's own hold across the worlds it makes and end.
TEST(GameBootFolders, HoldUntilTheWorldIsGoneThenTheOnesFromBeforeComeBack) {
    engine::test::TempFolder app, boot;
    engine::Paths::SetDataFolder(app.Path());
    std::filesystem::path seen;
    // Twice, so the second boot begins from the folder the first one gave back. A folder restored
    // wrongly would show on the second round or after it.
    for (int start = 0; start < 2; ++start) {
        engine::World world;
        // Declared after the world, so the boot is destroyed first. The world's objects go later
        // still and must find the boot's folder in place, which is what the saver records.
        GameBoot b(world, {.dataDir = boot.Path().string()});
        EXPECT_EQ(engine::Paths::DataFolder(), boot.Path());
        world.CreateObject("saver")->AddComponent<DataFolderOnDestroy>()->seen = &seen;
    }
    EXPECT_EQ(seen, boot.Path());
    EXPECT_EQ(engine::Paths::DataFolder(), app.Path());
}

TEST(CalibrationOffsets, OutliveARestartOfTheGame) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tt_offsets_" + std::to_string(::getpid()));
    // Clears what an earlier run under the same process id may have left, which the second boot
    // could read instead.
    fs::remove_all(dir);
    auto options = [&] {
        GameBoot::Options o;
        o.persistentPrefs = true;
        o.dataDir = dir.string();
        return o;
    };
    {
        // The inner scope ends this world and its boot before the next begins, so the offsets can
        // pass between them only through the data folder.
        engine::World world;
        GameBoot boot(world, options());
        DataManager::SetAudioOffsetMs(83.5f);
        DataManager::SetVisualOffsetMs(-15.f);
        world.RunFrames(1, 1.0 / 60.0); // stored by the end of the frame
    }
    {
        engine::World world;
        GameBoot boot(world, options());
        // Nothing sets the offsets in this second world. The values must have been read back from
        // the stored preferences.
        EXPECT_FLOAT_EQ(DataManager::AudioOffsetMs(), 83.5f);
        EXPECT_FLOAT_EQ(DataManager::VisualOffsetMs(), -15.f);
    }
    fs::remove_all(dir);
}

} // namespace
