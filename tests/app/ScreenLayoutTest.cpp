/*
 * Plays the game through on every window shape in kShapes and stops at ten screens to look for
 * controls that cannot be tapped. SetUp puts the shape into the static Device and Screen state,
 * then builds the world, the boot and the steering; the test body adds the app after marking the
 * run as a first start. From there a step taps a control, runs frames until the next window is up
 * and calls Check. Each step needs the screen the last one reached, so a failed ASSERT ends the
 * tour there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/ScriptedSteering.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "game/boot/GameBoot.h"
#include "game/data/DataManager.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/resources/NoteAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/CalibrationWnd.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PlayCurrBtn.h"
#include "game/ui/PointerTap.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/SettingsWnd.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/SongListWnd.h"
#include "tests/app/LayoutCheck.h"

using namespace TernGames;

namespace {

// The label in what goes into failure messages and, with its punctuation replaced, into the test
// name, so two rows need labels that still differ after that. A row that leaves language out gets
// English.
struct Shape {
    const char* what;
    int width, height; // the window
    int top, bottom;   // safe-area insets
    const char* language = "English";
};

// Phones from small to notched and tall, a tablet, and desktop windows wider than tall.
const Shape kShapes[] = {
    {"540x960", 540, 960, 0, 0},
    {"720x1280 with 60,40", 720, 1280, 60, 40},
    {"1080x1920", 1080, 1920, 0, 0},
    {"1080x2340", 1080, 2340, 0, 0},
    {"1080x2340 with 90,0", 1080, 2340, 90, 0},
    {"1080x2340 with 90,0 in Arabic", 1080, 2340, 90, 0, "Arabic"},
    {"1536x2048", 1536, 2048, 0, 0},
    {"1280x1024", 1280, 1024, 0, 0},
    {"1920x1080", 1920, 1080, 0, 0},
};

// Every screen of a play-through, each checked for controls a finger cannot reach: overlapping, outside
// the safe area, or covered. A new screen joins the tour here.
class ScreenLayoutTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        const Shape& s = GetParam();
        engine::Device::SetSystemLanguage(s.language);
        // The screen takes the width and height that FrameIn returns in z and w, which need not be
        // the window's own.
        const glm::ivec4 frame = engine::Screen::FrameIn({s.width, s.height});
        engine::Screen::Set(frame.z, frame.w, 160.f);
        engine::Screen::SetSafeAreaInsets(s.top, s.bottom);
        world = std::make_unique<engine::World>();
        GameBoot::Options options;
        options.consentWindow = true;
        boot = std::make_unique<GameBoot>(*world, std::move(options));
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        steering = std::make_unique<ScriptedSteering>(*world);
        // Three tiles, then a lane change the finger is not on: the revive screen comes up.
        auto text = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/lane_change.txt");
        // A failed ASSERT here skips the test body but not TearDown, which then resets an empty
        // app pointer, and that does nothing.
        ASSERT_TRUE(text);
        TernGameRes::NoteAssetManager::Instance().Store("song01.txt", *text);
        TernGameRes::NoteAssetManager::Instance().Store("song02.txt", *text);
    }
    void TearDown() override {
        // The steering, the app and the boot were all built on a reference to the world, so the
        // world goes last.
        steering.reset();
        app.reset();
        boot.reset();
        world.reset();
        engine::Screen::SetSafeAreaInsets(0, 0);
    }
    void Frame(int n = 1) { world->RunFrames(n, 1.0 / 60.0); }
    // Runs at most 6000 frames by default, 100 seconds of game time at 60 frames a second. The
    // condition is asked once more for the return value, so it must have no side effects.
    bool Until(const std::function<bool()>& done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            Frame();
        return done();
    }
    // Press and release fall in different frames, so the game runs one frame with the finger down.
    // True means the press was accepted, not that the button did its work; the tour learns that
    // from the next screen.
    bool Tap(engine::GameObject* go) {
        if (!go || !PointerTap::Press(go)) return false;
        Frame();
        PointerTap::Release();
        Frame();
        return true;
    }
    // Null when the window is not up, which Tap turns into false and the caller's ASSERT into a
    // failure.
    template <class W> engine::GameObject* Child(const char* name) {
        return W::Exist() ? W::Instance()->Control(name) : nullptr;
    }
    // Uses only non-fatal failures, so one run reports the problems of all the screens it reaches.
    // The check for an empty target list matters because a screen without controls would have no
    // layout problems either.
    void Check(const char* screen) {
        SCOPED_TRACE(screen);
        const auto targets = tt::test::TapTargets(*world);
        EXPECT_FALSE(targets.empty()) << "nothing to tap on " << screen;
        for (const std::string& problem : tt::test::LayoutProblems(*world))
            ADD_FAILURE() << GetParam().what << ", " << screen << ": " << problem;
        ++checked;
    }

    std::unique_ptr<engine::World> world;
    std::unique_ptr<GameBoot> boot;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<ScriptedSteering> steering;
    int checked = 0;
};

TEST_P(ScreenLayoutTest, EveryControlOfEveryScreenCanBeTapped) {
    auto player = [] { return PlayerMgr::Instance().CurrentPlayer(); };
    // Has to be set before the app begins: a first start leads from the consent question straight
    // into a level, not to the song list.
    DataManager::SetIsFirstStart(true);
    app = std::make_unique<GameApp>(*world);
    app->Begin();

    ASSERT_TRUE(Until([] { return ConsentWnd::Exist(); }));
    Frame(30);
    Check("consent");
    ASSERT_TRUE(Tap(Child<ConsentWnd>("AllowBtn")));
    ASSERT_TRUE(Until([&] { return PrepareWnd::Exist() && player() && player()->EnterGameRotateComplete(); }));
    Frame(30);
    Check("prepare");
    ASSERT_TRUE(Tap(Child<PrepareWnd>("StartBtn")));
    Frame(20);
    Check("ingame");
    ASSERT_TRUE(Tap(Child<IngameWnd>("PauseBtn")));
    Frame(20);
    Check("pause");
    ASSERT_TRUE(Tap(Child<PauseWnd>("ContinueBtn")));
    // Nothing has switched the steering on yet, so the lane change in the stored level ends the
    // run here.
    ASSERT_TRUE(Until([] { return ReviveWnd::Exist(); }));
    Frame(40);
    Check("revive");
    ASSERT_TRUE(Tap(Child<ReviveWnd>("ContinueBtn")));
    steering->SetActive(true);
    ASSERT_TRUE(Until([] { return SettlementWnd::Exist(); }));
    steering->SetActive(false);
    Frame(150);
    Check("settlement");
    ASSERT_TRUE(Tap(Child<SettlementWnd>("BackBtn")));
    // Waits for the settlement to go as well, or its controls could still be counted among the
    // song list's.
    ASSERT_TRUE(Until([] { return SongListWnd::Exist() && !SettlementWnd::Exist(); }));
    Frame(60);
    Check("songlist");
    ASSERT_TRUE(Tap(Child<SongListWnd>("SettingsBtn")));
    ASSERT_TRUE(Until([] { return SettingsWnd::Exist(); }, 120)) << "the gear takes the tap";
    Frame(30);
    Check("settings");
    ASSERT_TRUE(Tap(Child<SettingsWnd>("CalibrateBtn")));
    ASSERT_TRUE(Until([] { return CalibrationWnd::Exist(); }, 120)) << "the settings' calibrate button takes the tap";
    Frame(30);
    Check("calibration");
    ASSERT_TRUE(Tap(Child<CalibrationWnd>("CloseBtn")));
    ASSERT_TRUE(Until([] { return !CalibrationWnd::Exist(); }, 120));
    Frame(10);
    // The settings stayed open under the calibration, so they are closed second.
    ASSERT_TRUE(Tap(Child<SettingsWnd>("CloseBtn")));
    ASSERT_TRUE(Until([] { return !SettingsWnd::Exist(); }, 120));
    Frame(10);
    auto* play = world->FindObjectOfType<PlayCurrBtn>();
    ASSERT_TRUE(play && Tap(play->GetGameObject()));
    // The one screen checked without settling frames; being visible is the condition instead.
    ASSERT_TRUE(Until([] { return LoadingWnd::Exist() && LoadingWnd::Instance()->Visible(); }, 120));
    Check("loading");
    EXPECT_EQ(checked, 10);
}

// Test names may hold only letters, digits and underscores: "720x1280 with 60,40" becomes
// 720x1280_with_60_40. The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayoutTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
