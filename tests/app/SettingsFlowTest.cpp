/*
 * Drives the settings window through touches and keys in a running game and compares what the
 * player sees with what the managers hold. Start builds the world, boot, steering and app on a
 * data folder that belongs to the test, and Stop tears them down but leaves the folder, so Stop
 * followed by Start acts as a restart that finds the saved profile. Tests call Start, then
 * OpenSettings, then tap controls by name and read labels, sound gains, saved values or recorded
 * events. Screen size, insets and system language are static and outlive a run, so SetUp puts them
 * back before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

#include "app/GameApp.h"
#include "app/ScriptedSteering.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/analytics/EventForwarder.h"
#include "game/boot/GameBoot.h"
#include "game/data/DataManager.h"
#include "game/data/LanguagesManager.h"
#include "game/level/GameManager.h"
#include "game/level/InputManager.h"
#include "game/resources/NoteAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/SoundManager.h"
#include "game/ui/CalibrationWnd.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/PointerTap.h"
#include "game/ui/SettingsWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/WindowManager.h"

using namespace TernGames;
using TernGameLibs::SoundManager;
namespace fs = std::filesystem;

namespace {

// The game from its song list, with its profile in a data folder of its own so that a second start finds
// what the first one kept; every control pressed through the pointer events.
class SettingsFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        engine::Device::SetSystemLanguage("English");
        engine::Screen::Set(1080, 1920, 160.f);
        engine::Screen::SetSafeAreaInsets(0, 0);
        // The process id and the test name keep runs side by side out of each other's folders.
        // Process ids get reused, so anything left under the same name is deleted first.
        dir = fs::temp_directory_path() /
              ("tt_settings_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        // Stop comes before the folder is deleted, so that no running game still uses it. If the
        // test has already stopped the game, the call returns at once.
        Stop();
        engine::Screen::SetSafeAreaInsets(0, 0);
        engine::Screen::Set(1080, 1920, 160.f);
        fs::remove_all(dir);
    }
    // A start of the game on the data folder, up to a song list that takes taps.
    void Start() {
        world = std::make_unique<engine::World>();
        GameBoot::Options options;
        // These two options make a restart meaningful: preferences are kept, and they are kept in
        // this test's folder.
        options.persistentPrefs = true;
        options.dataDir = dir.string();
        options.consentWindow = true;
        boot = std::make_unique<GameBoot>(*world, std::move(options));
        // The recorder is borrowed, not owned, and is fetched again at every Start.
        events = &AnalyticServices::UseRecorder();
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        steering = std::make_unique<ScriptedSteering>(*world);
        auto text = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/straight.txt");
        ASSERT_TRUE(text);
        TernGameRes::NoteAssetManager::Instance().Store("song01.txt", *text);
        // Answered before, so the question does not cover the list.
        engine::Prefs().SetInt(ConsentWndBinding::kStatusKey, 2);
        // With the first-start flag off the app opens on the song list instead of leading into a
        // level, so this must come before Begin.
        DataManager::SetIsFirstStart(false);
        app = std::make_unique<GameApp>(*world);
        app->Begin();
        ASSERT_TRUE(Until([] { return SongListWnd::Exist(); }));
        Frame(60);
    }
    // Lifts the finger and closes the windows while the world can still run, and gives it two
    // frames to act on that. Then the objects built on the world go, and the world last. Does
    // nothing without a world, so it can be called twice.
    void Stop() {
        if (!world) return;
        PointerTap::Release();
        WindowManager::CloseAll();
        Frame(2);
        steering.reset();
        app.reset();
        boot.reset();
        world.reset();
    }
    void Frame(int n = 1) { world->RunFrames(n, 1.0 / 60.0); }
    // Asks before each frame and once more after the last, so a condition that already holds costs
    // no frame. The default limit is 100 seconds of game time; a limit of 60 is one second.
    bool Until(const std::function<bool()>& done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    bool Tap(engine::GameObject* go) {
        if (!PointerTap::Press(go)) return false;
        Frame();
        PointerTap::Release();
        Frame();
        return true;
    }
    // A finger that lands at a fraction of the way along a slider's rail and lifts there.
    void PressSlider(const char* slider, float at) {
        // The rail is looked up inside the given slider because the music and effects sliders each
        // have one under the same name.
        engine::GameObject* rail = SettingsWnd::Control("Rail", Child(slider));
        auto* rt = engine::ui::RectTransform::Of(rail);
        ASSERT_TRUE(rt && rt->Resolved()) << slider;
        const engine::ui::UiRect r = rt->ScreenRect();
        // The fraction runs from the left edge of the screen side, whatever the language: on a
        // rail from x 100 to 500, 0.25 lands at 200. In a mirrored window that same point stands
        // for 0.75.
        const glm::vec2 p{r.min.x + r.size.x * at, r.Center().y};
        // Builds the id from PointerTap's own pointer number, so the slider is pressed by the same
        // finger as the buttons.
        const int id = engine::Input::kTouchBase + PointerTap::kPointerId;
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Down, id, p);
        Frame();
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Up, id, p);
        Frame();
    }
    engine::GameObject* Child(const char* name) {
        return SettingsWnd::Exist() ? SettingsWnd::Instance()->Control(name) : nullptr;
    }
    // Gives "(none)" when the window, the control or its text is missing, so a comparison fails
    // with a readable value and not with a crash.
    std::string Label(const char* name) {
        engine::GameObject* go = Child(name);
        auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
        return t ? t->GetText() : std::string("(none)");
    }
    // Needs the song list to be up. It returns void because gtest's ASSERT macros can only be used
    // in functions that return nothing; the same goes for Start and PressSlider.
    void OpenSettings() {
        engine::GameObject* gear = SongListWnd::Instance()->Control("SettingsBtn");
        // Nothing of the coin bar above it takes the finger.
        engine::ui::Graphic* hit = engine::ui::CanvasWalker::Raycast(*world, ScreenRect(gear).Center());
        ASSERT_TRUE(hit && hit->GetGameObject() == gear) << (hit ? hit->GetGameObject()->GetName() : "nothing");
        ASSERT_TRUE(Tap(gear));
        ASSERT_TRUE(Until([] { return SettingsWnd::Exist(); }, 60));
        Frame(30); // the intro
    }
    // The control must exist and have a RectTransform. The result is in screen coordinates, so
    // rectangles of different windows can be compared.
    static engine::ui::UiRect ScreenRect(engine::GameObject* go) {
        return engine::ui::RectTransform::Of(go)->ScreenRect();
    }

    fs::path dir;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<GameBoot> boot;
    std::unique_ptr<ScriptedSteering> steering;
    std::unique_ptr<GameApp> app;
    EventRecorder* events = nullptr;
};

} // namespace

TEST_F(SettingsFlowTest, TheGearOpensItAndItsButtonOrEscapeClosesIt) {
    Start();
    OpenSettings();
    EXPECT_EQ(Label("Title"), "Settings");
    ASSERT_TRUE(Tap(Child("CloseBtn")));
    ASSERT_TRUE(Until([] { return !SettingsWnd::Exist(); }, 30));

    OpenSettings();
    engine::Input::InjectKey(engine::Key::Escape, true);
    Frame();
    engine::Input::InjectKey(engine::Key::Escape, false);
    ASSERT_TRUE(Until([] { return !SettingsWnd::Exist(); }, 30)) << "the back key";
    // The key must close the top window only: it neither asks the game to quit nor takes the song
    // list with it.
    EXPECT_FALSE(world->QuitRequested());
    EXPECT_TRUE(SongListWnd::Exist());
}

TEST_F(SettingsFlowTest, ArabicChosenHereMirrorsTheWindowAndWinsOverTheSystemAtTheNextStart) {
    Start();
    OpenSettings();
    const float englishClose = ScreenRect(Child("CloseBtn")).Center().x;
    // 540 is half of the 1080 that SetUp gives the screen as its width, so this and the later
    // comparisons ask which half the button is in.
    EXPECT_GT(englishClose, 540.f) << "the close button on the right in English";
    const auto& languages = LanguagesManager::Instance().SupportedList();
    ASSERT_EQ(languages.size(), 3u);
    // Pins the order of the list, since the language buttons are addressed by index: LangBtn2
    // below has to mean Arabic, and LangBtn0 further down English.
    ASSERT_EQ(languages[2], "Arabic");
    ASSERT_TRUE(Tap(Child("LangBtn2")));
    Frame(2);
    EXPECT_EQ(LanguagesManager::Instance().LoadedLanguage(), "Arabic");
    // A missing title would read "(none)" and pass here too; the next line settles which text it
    // must be.
    EXPECT_NE(Label("Title"), "Settings");
    EXPECT_EQ(Label("Title"), LanguagesManager::Instance().Name("settings"));
    EXPECT_LT(ScreenRect(Child("CloseBtn")).Center().x, 540.f) << "mirrored: the close button on the left";
    EXPECT_LT(ScreenRect(Child("MusicSlider")).Center().x, ScreenRect(Child("MusicLabel")).Center().x);
    // A mirrored slider grows from the right: a finger a quarter of the way from the left is three quarters up.
    PressSlider("MusicSlider", 0.25f);
    // One minus 0.25 is 0.75, and the tolerance accepts about 0.739 to 0.761.
    EXPECT_NEAR(SoundManager::MusicVolume(), 0.75f, 0.011f);
    auto* fill = SettingsWnd::Control("Fill", Child("MusicSlider"))->GetComponent<engine::ui::Image>();
    EXPECT_EQ(fill->fillOrigin, 1);
    // The rest of the interface follows too.
    engine::GameObject* tagline = SongListWnd::Instance()->Control("Tagline");
    // The song list was built before the switch, so this shows that text already on screen is
    // replaced, not just text made afterwards.
    EXPECT_EQ(tagline->GetComponent<engine::ui::Text>()->GetText(),
              LanguagesManager::Instance().Name("pick_a_song_tap_to_play"));
    Stop();

    // A third language, neither the saved choice nor English, so that following the system would
    // show up in the checks below.
    engine::Device::SetSystemLanguage("ChineseSimplified");
    Start();
    EXPECT_EQ(LanguagesManager::Instance().Language(), "Arabic") << "the choice, not the system's language";
    EXPECT_EQ(LanguagesManager::Instance().LoadedLanguage(), "Arabic");
    OpenSettings();
    ASSERT_TRUE(Tap(Child("LangBtn0")));
    Frame(2);
    EXPECT_EQ(Label("Title"), "Settings");
    EXPECT_GT(ScreenRect(Child("CloseBtn")).Center().x, 540.f);
}

TEST_F(SettingsFlowTest, EachSliderSetsItsChannelsLevelAtOnceAndKeepsIt) {
    Start();
    OpenSettings();
    SoundManager* sound = SoundManager::TryInstance();
    ASSERT_TRUE(sound && sound->audioSource);
    EXPECT_FLOAT_EQ(sound->audioSource->GetGain(), 1.f);
    PressSlider("MusicSlider", 0.25f);
    EXPECT_NEAR(sound->audioSource->GetGain(), 0.25f, 0.011f) << "heard at once";
    // Reads the slider itself, so the control and the audio source must agree on the level.
    EXPECT_NEAR(SettingsWnd::SliderValue(Child("MusicSlider")), 0.25f, 0.011f);
    for (engine::AudioSource* effects : sound->soundAudioSourceList)
        EXPECT_FLOAT_EQ(effects->GetGain(), 1.f) << "the music slider leaves the effects alone";
    // The left end of the rail must give exactly zero, so silence is compared without the
    // tolerance used elsewhere. The press at 0.7 then shows that a silenced channel comes back.
    PressSlider("EffectsSlider", 0.0f);
    for (engine::AudioSource* effects : sound->soundAudioSourceList)
        EXPECT_FLOAT_EQ(effects->GetGain(), 0.f);
    PressSlider("EffectsSlider", 0.7f);
    for (engine::AudioSource* effects : sound->soundAudioSourceList)
        EXPECT_NEAR(effects->GetGain(), 0.7f, 0.011f);
    // A preview's fade moves the volume under the level, never the level itself.
    EXPECT_NEAR(sound->audioSource->GetGain(), 0.25f, 0.011f);
    Stop();

    Start();
    // Fetched again because the pointer from before belongs to the run that Stop ended.
    sound = SoundManager::TryInstance();
    ASSERT_TRUE(sound && sound->audioSource);
    EXPECT_NEAR(sound->audioSource->GetGain(), 0.25f, 0.011f) << "kept across a start";
    // at() throws on an empty list, so this line also requires at least one effects source.
    EXPECT_NEAR(sound->soundAudioSourceList.at(0)->GetGain(), 0.7f, 0.011f);
    OpenSettings();
    EXPECT_NEAR(SettingsWnd::SliderValue(Child("MusicSlider")), 0.25f, 0.011f);
}

TEST_F(SettingsFlowTest, OffsetsMoveInFineStepsAndTheCalibrationOpensFromHere) {
    Start();
    OpenSettings();
    ASSERT_TRUE(Tap(Child("AudioPlusBtn")));
    ASSERT_TRUE(Tap(Child("AudioPlusBtn")));
    ASSERT_TRUE(Tap(Child("VisualMinusBtn")));
    EXPECT_EQ(DataManager::AudioOffsetMs(), 2 * SettingsWnd::kOffsetStepMs);
    EXPECT_EQ(DataManager::VisualOffsetMs(), -SettingsWnd::kOffsetStepMs);
    // The numbers above follow kOffsetStepMs, but the labels are written out for a step of 1 ms:
    // two steps up read +2, one step down reads -1. Another step size needs other texts here.
    EXPECT_EQ(Label("AudioOffsetValue"), "+2 ms");
    EXPECT_EQ(Label("VisualOffsetValue"), "-1 ms");
    // One of the two steps is taken back, which leaves a single step.
    ASSERT_TRUE(Tap(Child("AudioMinusBtn")));
    EXPECT_EQ(DataManager::AudioOffsetMs(), SettingsWnd::kOffsetStepMs);

    ASSERT_TRUE(Tap(Child("CalibrateBtn")));
    ASSERT_TRUE(Until([] { return CalibrationWnd::Exist(); }, 60));
    Frame(30);
    // Set while the calibration covers the settings. The label last stood at one step, so a label
    // that is not refreshed cannot pass for 37.
    DataManager::SetAudioOffsetMs(37); // what a calibration would keep
    ASSERT_TRUE(Tap(CalibrationWnd::Instance()->Control("CloseBtn")));
    ASSERT_TRUE(Until([] { return !CalibrationWnd::Exist(); }, 60));
    Frame();
    EXPECT_EQ(Label("AudioOffsetValue"), "+37 ms") << "the calibration's result shows when it closes";
}

TEST_F(SettingsFlowTest, TheConsentSwitchAnswersAsTheDialogDoesAndOnlySendingFollowsIt) {
    Start();
    OpenSettings();
    // Start stored status 2 for the consent question before the app began, and the forwarder reads
    // that as refused.
    EXPECT_FALSE(EventForwarder::SendingAllowed()) << "refused at the first question";
    // Each tap flips the switch and the game starts out refused, so the order matters: the first
    // tap allows, the second refuses.
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "allowed" : "refused");
        // Emptied in each round, so the counts of one below belong to this tap alone.
        events->records.clear();
        ASSERT_TRUE(Tap(Child("ConsentSwitch")));
        EXPECT_EQ(EventForwarder::SendingAllowed(), allow) << "what the forwarder reads before every send";
        EXPECT_EQ(DataManager::ATTResult(), allow ? 1 : 0);
        EXPECT_EQ(events->Find(allow ? "btn_allow_success" : "btn_allow_failed", "cloud").size(), 1u);
        auto result = events->Find("allow_result");
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0]["properties"]["is_allow"], allow);
        // The log on the device records either way.
        AnalyticHelper::FireEvent("settings_probe", std::nullopt, false, false);
        EXPECT_EQ(events->Find("settings_probe").size(), 1u);
        auto* knob = engine::ui::RectTransform::Of(Child("ConsentKnob"));
        // The knob sits at the right end, anchor 1, when allowed and at the left end, anchor 0,
        // when refused.
        EXPECT_EQ(knob->anchorMin.x, allow ? 1.f : 0.f) << "the switch shows the answer";
    }
    Stop();
    Start();
    EXPECT_FALSE(EventForwarder::SendingAllowed()) << "kept across a start";
    EXPECT_FALSE(ConsentWnd::Exist()) << "an answered question is not asked again";
}

TEST_F(SettingsFlowTest, ResetProgressAsksFirstAndOnlyAConfirmedResetDeletesAndCloses) {
    Start();
    // Both values differ from the zeros expected after the reset, so a reset that missed one of
    // them would show.
    DataManager::SetCoinCount(500);
    DataManager::SetAudioOffsetMs(20);
    OpenSettings();
    ASSERT_TRUE(Tap(Child("ResetBtn")));
    Frame(30);
    ASSERT_TRUE(SettingsWnd::Instance()->Confirming());
    EXPECT_EQ(Label("ConfirmBody"), LanguagesManager::Instance().Name("reset_progress_what_is_lost"));
    // Comparing with the language table alone would accept any wording; this also requires the
    // English text to name the coins as something that is lost.
    EXPECT_NE(Label("ConfirmBody").find("coins"), std::string::npos);
    ASSERT_TRUE(Tap(Child("ConfirmCancelBtn")));
    EXPECT_FALSE(SettingsWnd::Instance()->Confirming());
    EXPECT_EQ(DataManager::CoinCount(), 500) << "nothing lost without confirming";
    EXPECT_FALSE(world->QuitRequested());

    // Back leaves the confirmation before it leaves the settings.
    ASSERT_TRUE(Tap(Child("ResetBtn")));
    Frame(30);
    engine::Input::InjectKey(engine::Key::Escape, true);
    Frame();
    engine::Input::InjectKey(engine::Key::Escape, false);
    Frame(3);
    EXPECT_TRUE(SettingsWnd::Exist());
    EXPECT_FALSE(SettingsWnd::Instance()->Confirming());

    ASSERT_TRUE(Tap(Child("ResetBtn")));
    Frame(30);
    ASSERT_TRUE(Tap(Child("ConfirmResetBtn")));
    // The request is only a flag on the world, and the test goes on running. Stop and Start below
    // play the part of the player opening the game again.
    EXPECT_TRUE(world->QuitRequested()) << "the game closes for a clean start";
    Stop();

    Start();
    // The second start reads the same folder, so zeros here mean that the reset reached the saved
    // profile and that shutting down did not write the old values back.
    EXPECT_EQ(DataManager::CoinCount(), 0);
    EXPECT_EQ(DataManager::AudioOffsetMs(), 0.f);
}

// Every control inside the safe area and clear of every other one, on the shapes the tour covers, in a
// left-to-right and a right-to-left language, with the reset's confirmation too.
TEST_F(SettingsFlowTest, EveryControlFitsTheSafeAreaAndNoTwoOverlapOnEveryScreenShape) {
    struct Shape {
        int width, height, top, bottom;
    };
    // Width, height, then the top and bottom insets. Seven shapes in two languages make fourteen
    // starts, all on one data folder.
    const Shape shapes[] = {{540, 960, 0, 0},     {1080, 1920, 0, 0},   {1080, 2340, 90, 0},
                            {1080, 2400, 80, 60}, {1536, 2048, 0, 0},   {1668, 2388, 0, 40},
                            {720, 1280, 0, 0}};
    for (const Shape& s : shapes) {
        for (const char* language : {"English", "Arabic"}) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " " + language);
            // Set before Start, so the windows are built for this shape and not for the size from
            // SetUp.
            engine::Screen::Set(s.width, s.height, 320.f);
            engine::Screen::SetSafeAreaInsets(s.top, s.bottom);
            Start();
            // Forces the language for this run; InitLanguage then loads it, before the settings
            // window is opened and laid out.
            LanguagesManager::Instance().SetRunLanguage(std::string(language));
            LanguagesManager::Instance().InitLanguage();
            OpenSettings();
            const glm::vec4 safe = engine::Screen::SafeArea();
            // SafeArea gives a corner in x and y and a size in z and w, the same order in which
            // UiRect takes its minimum and size.
            const engine::ui::UiRect area{{safe.x, safe.y}, {safe.z, safe.w}};
            auto check = [&](const std::vector<engine::GameObject*>& controls) {
                // The loops below would pass on an empty list without checking anything.
                ASSERT_FALSE(controls.empty());
                for (size_t i = 0; i < controls.size(); ++i) {
                    const engine::ui::UiRect a = ScreenRect(controls[i]);
                    const std::string name = controls[i]->GetName();
                    // Half a pixel of slack on each side, so that rounding in the layout does not
                    // count as leaving the area.
                    const bool inside = a.min.x >= area.min.x - 0.5f && a.min.y >= area.min.y - 0.5f &&
                                        a.Max().x <= area.Max().x + 0.5f && a.Max().y <= area.Max().y + 0.5f;
                    EXPECT_TRUE(inside) << name << " leaves the safe area";
                    // Starts at i + 1 so that each pair is compared once and no control with
                    // itself: four controls give six pairs.
                    for (size_t j = i + 1; j < controls.size(); ++j) {
                        const engine::ui::UiRect o = a.Intersect(ScreenRect(controls[j]));
                        // An overlap counts only when it is more than half a pixel in both
                        // directions. Controls that share an edge meet in a strip of no width and
                        // pass; a shared patch of 20 by 5 fails.
                        EXPECT_TRUE(o.size.x <= 0.5f || o.size.y <= 0.5f)
                            << name << " overlaps " << controls[j]->GetName();
                    }
                }
            };
            check(SettingsWnd::Instance()->Controls());
            ASSERT_TRUE(Tap(Child("ResetBtn")));
            Frame(30);
            // Only the two confirmation buttons are compared with each other, since the dialog
            // lies over the controls checked before.
            check({Child("ConfirmResetBtn"), Child("ConfirmCancelBtn")});
            // Takes the forced language off again before this run ends, so that the next round
            // sets its own.
            LanguagesManager::Instance().SetRunLanguage(std::nullopt);
            Stop();
        }
    }
}
