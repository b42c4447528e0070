/*
 * Drives the start-up scene from its configuration to the loaded game, with the outside services
 * replaced by a recorder. The fixture installs the recorder and serves configuration, service
 * templates and the game scene from an in-memory map, so that a test changes an input by editing
 * the map or the recorder before it loads the scene. Control then runs frame by frame:
 * configuration, content update, tables, analytics, game scene. The last tests leave the scene out
 * and create MainScript directly, to check the daily reset and the pause handling.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/ScopedAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/files/Resources.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/ScopedPrefs.h"
#include "game/boot/GameBoot.h"
#include "game/shell/GameLog.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/HomeScene.h"
#include "game/shell/MainScript.h"
#include "game/shell/StartUpServices.h"

using TernGameLibs::HomeScene;
using TernGameLibs::MainScript;
using TernGameLibs::StartUpServices;

namespace {

// Records what the start-up scene asks for; the tables answer as the test says.
struct FakeServices : StartUpServices {
    // The arguments of one BeginUpdate call, copied so that a test can look at them after the
    // frames have run.
    struct Update {
        std::string url;
        std::vector<std::string> groups;
        int maxTaskCount = 0;
        bool checkUpdate = false;
    };
    std::vector<Update> updates;
    std::function<void()> finishUpdate; // the pending update's answer
    // When true, the update finishes inside BeginUpdate itself; when false, the start-up stays
    // waiting until the test calls finishUpdate.
    bool answerAtOnce = true;
    std::string verCode;
    int languageInits = 0;
    int windowOpens = 0;
    std::vector<float> progress;
    int analyticsStarts = 0;
    int dailyResets = 0;
    int tableNums = 0;
    std::vector<int> outstanding; // counts reported, one a frame, before the tables are in

    void SetVerCode(const std::string& v) override { verCode = v; }
    void BeginUpdate(const std::string& url, const std::vector<std::string>& groups, std::int32_t max, bool check,
                     std::function<void()> onFinish) override {
        // The call is recorded before it is answered, since onFinish may carry the start-up
        // further straight away.
        updates.push_back({url, groups, max, check});
        if (answerAtOnce)
            onFinish();
        else
            finishUpdate = std::move(onFinish);
    }
    void InitLanguage() override { ++languageInits; }
    engine::Routine LoadAllTables(HomeScene& scene) override {
        // The total goes in before the first count is reported, because the progress fraction is
        // worked out from both.
        scene.SetTableNums(tableNums);
        for (int count : outstanding) {
            // One count is reported and then a frame passes, so three counts keep the tables
            // loading over three frames. With no counts the routine ends without waiting at all.
            scene.OnLoadingTables.Invoke(count);
            co_await engine::NextFrame();
        }
    }
    void OpenStartUpWnd() override { ++windowOpens; }
    void UpdateStartUpProgress(float f) override { progress.push_back(f); }
    void StartAnalytics() override { ++analyticsStarts; }
    void DailyReset() override { ++dailyResets; }
};

// The world is declared last and is therefore destroyed first, while the texts its loader reads,
// the preferences and the audio device still exist. Being the outermost world, it also keeps the
// installed services in place when a test makes further worlds of its own.
class StartUpTest : public ::testing::Test {
protected:
    // Besides running before a test, this is called again by the broken configuration test to get
    // a fresh recorder and the original texts, so it has to stay repeatable.
    void SetUp() override {
        GameBoot::RegisterComponents();
        services = std::make_shared<FakeServices>();
        StartUpServices::Install(services);
        engine::Device::SetLocalNow(engine::LocalTime{2026, 3, 10, 12});
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        texts["LocalData/Config"] =
            R"({"DefaultOpenAdWaitTime": "7", "VerCode": "12", "IOSRemoteUrl": "http://ios/{0}",
                "ANDRemoteUrl": "http://and/{0}", "AppUrl": "https://store.example/tempotrail"})";
        // Two services are listed but only Ads has a template below, which gives the tests one
        // service that is made and one that has to be skipped.
        texts["LocalData/ThirdAddTo"] = R"(["Ads", "Missing"])";
        texts["ThirdAdd/Ads"] = R"({"name": "Ads"})";
        texts["Scenes/Game"] = R"({"objects": [{"name": "GameRoot"}]})";
        // Texts in the map win, then the real start-up scene is let through; any other path reads
        // as missing. Erasing a map entry is therefore enough to simulate a missing file.
        world.SetTextLoader([this](const std::string& path) -> std::optional<std::string> {
            auto it = texts.find(path);
            if (it != texts.end()) return it->second;
            if (path == "Scenes/StartUp") return engine::Resources::LoadText(path); // the shipped scene
            return std::nullopt;
        });
    }
    void LoadStartUp() {
        world.LoadSceneAsync(HomeScene::kSceneName);
        world.RunFrames(1);
    }
    bool GameLoaded() const { return world.GetScene(HomeScene::kGameScene) != nullptr; }
    MainScript* Main() const { return world.FindObjectOfType<MainScript>(true); }

    engine::NullAudioDevice audio;
    engine::ScopedAudioDevice useAudio{audio};
    engine::ScopedPrefs prefs;
    std::shared_ptr<FakeServices> services;
    std::map<std::string, std::string> texts;
    engine::World world;
};

} // namespace

TEST_F(StartUpTest, TheConfigurationStartsTheUpdateWithTheGameAndResourceGroups) {
    engine::LogCapture log;
    TernGameLibs::GameLog::DebugLevel = 0; // the device level is a debug line
    LoadStartUp();
    ASSERT_EQ(services->updates.size(), 1u);
    const FakeServices::Update& u = services->updates[0];
    // The first group is built from the configured version code: VerCode "12" gives "game-12".
    EXPECT_EQ(u.groups, (std::vector<std::string>{"game-12", "resources"}));
    EXPECT_EQ(u.maxTaskCount, 5);
    EXPECT_EQ(u.url, "http://and/{0}") << "every platform but iOS takes the other address";
    EXPECT_EQ(services->verCode, "12");
    EXPECT_EQ(TernGames::GlobalFunc::DefaultOpenAdWaitTime, 7) << "numeric text is read as a number";
    EXPECT_EQ(TernGames::GlobalFunc::GetAppUrl(), "https://store.example/tempotrail") << "the store link";
    EXPECT_EQ(services->languageInits, 1);
    EXPECT_EQ(services->windowOpens, 1);
    EXPECT_EQ(world.TargetFrameRate(), 60);
    EXPECT_TRUE(log.Contains("DeviceLevel:"));
    world.RunFrames(3);
    EXPECT_TRUE(GameLoaded());
    EXPECT_FALSE(world.GetScene(HomeScene::kSceneName)) << "the start-up scene goes as the game comes in";
    ASSERT_TRUE(Main());
    EXPECT_TRUE(Main()->GetGameObject()->GetScene()->IsPersistent()) << "the application object stays";
    EXPECT_EQ(services->analyticsStarts, 1);
}

TEST_F(StartUpTest, AMissingOrBrokenConfigurationStartsOnBuiltInContentOnly) {
    // Four ways to fail: no file, text that does not parse, JSON that is not an object, and an
    // object that lacks the other settings.
    const std::optional<std::string> configs[] = {std::nullopt, "{ not json", "[1, 2]", R"({"ANDRemoteUrl": "x"})"};
    for (const auto& config : configs) {
        SCOPED_TRACE(config.value_or("(missing)"));
        // Starts the round with a new recorder, so that the empty update list and the single
        // language start below count this configuration alone.
        SetUp();
        if (config)
            texts["LocalData/Config"] = *config;
        else
            texts.erase("LocalData/Config");
        engine::LogCapture log;
        TernGameLibs::GameLog::DebugLevel = 0;
        // A world for this round only, nested in the fixture's. It needs its own text loader, as
        // the one given in SetUp belongs to the other world.
        engine::World local;
        local.SetTextLoader([this](const std::string& path) -> std::optional<std::string> {
            auto it = texts.find(path);
            if (it != texts.end()) return it->second;
            if (path == "Scenes/StartUp") return engine::Resources::LoadText(path);
            return std::nullopt;
        });
        local.LoadSceneAsync(HomeScene::kSceneName);
        local.RunFrames(4);
        EXPECT_TRUE(services->updates.empty()) << "no content update";
        EXPECT_TRUE(log.Contains("LocalData/Config")) << "an error names the configuration";
        EXPECT_TRUE(local.GetScene(HomeScene::kGameScene)) << "the start-up never stops at its window";
        EXPECT_EQ(services->languageInits, 1);
    }
}

TEST_F(StartUpTest, ServicesAreMadeUnderTheSdkManagerAndAMissingTemplateIsSkipped) {
    engine::LogCapture log;
    LoadStartUp();
    world.RunFrames(3);
    engine::GameObject* ads = world.Find("MainScript/SDKManager/Ads");
    ASSERT_TRUE(ads) << "placed under the application object's service holder";
    EXPECT_TRUE(log.Contains("ThirdAdd/Missing is missing: service skipped"));
}

TEST_F(StartUpTest, TheTablesProgressIsAFractionAndAnalyticsStartsWhenTheyAreIn) {
    // The fraction counts the table in hand as done: (10 - 4 + 1) / 10 = 0.7. With 3 of 3
    // outstanding that gives 1/3, and a total of 0 gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(MainScript::TableProgress(10, 4), 0.7f) << "10 tables, 4 outstanding";
    EXPECT_FLOAT_EQ(MainScript::TableProgress(3, 3), 1.f / 3.f) << "not 0 until the end";
    EXPECT_FLOAT_EQ(MainScript::TableProgress(0, 0), 0.f);

    services->tableNums = 10;
    services->outstanding = {6, 4, 1};
    LoadStartUp();
    world.RunFrames(1);
    EXPECT_EQ(services->analyticsStarts, 0) << "not while tables are outstanding";
    world.RunFrames(6);
    // Three reports and one final step: 6 outstanding gives (10 - 6 + 1) / 10 = 0.5, 4 gives 0.7,
    // 1 gives 1.0, and the fourth value follows when loading has ended.
    ASSERT_EQ(services->progress.size(), 4u);
    EXPECT_FLOAT_EQ(services->progress[0], 0.5f);
    EXPECT_FLOAT_EQ(services->progress[1], 0.7f);
    EXPECT_FLOAT_EQ(services->progress[2], 1.f);
    EXPECT_FLOAT_EQ(services->progress[3], 1.f) << "full once all are in";
    EXPECT_EQ(services->analyticsStarts, 1);
    EXPECT_TRUE(GameLoaded());
}

TEST_F(StartUpTest, TheStartUpWaitsForTheUpdateBeforeTheTables) {
    services->answerAtOnce = false;
    LoadStartUp();
    // Ten frames are well over what the other tests need to reach the game, so a start-up that did
    // not wait would show here.
    world.RunFrames(10);
    EXPECT_FALSE(GameLoaded());
    EXPECT_EQ(services->analyticsStarts, 0);
    ASSERT_TRUE(services->finishUpdate);
    services->finishUpdate();
    services->finishUpdate(); // a second answer changes nothing
    world.RunFrames(3);
    EXPECT_TRUE(GameLoaded());
    EXPECT_EQ(services->analyticsStarts, 1);
    EXPECT_EQ(world.Find("MainScript/SDKManager/Ads") != nullptr, true);
}

// The stored key is year * 1000 + day of the year. 1 February 2026 is day 32, so 2026032 stays the
// same until midnight and one reset runs; a minute into 2 February it is 2026033 and a second
// runs. The year is part of the key, so New Year's Day counts as a new day although its day number
// falls back to 1.
TEST_F(StartUpTest, TheDailyResetRunsOncePerDay) {
    struct Case {
        engine::LocalTime first, second;
        int resets;
        int stored;
    } cases[] = {
        {{2026, 2, 1, 8}, {2026, 2, 1, 23, 59}, 1, 2026 * 1000 + 32},
        {{2026, 2, 1, 8}, {2026, 2, 2, 0, 1}, 2, 2026 * 1000 + 33},
        {{2025, 12, 31, 22}, {2026, 1, 1, 0, 0}, 2, 2026 * 1000 + 1},
    };
    for (const Case& c : cases) {
        // Without this the day stored by the previous case would decide whether the first start of
        // this one resets.
        prefs->DeleteAll();
        services->dailyResets = 0;
        engine::Device::SetLocalNow(c.first);
        {
            // Creating the script in a world of its own stands for one start of the application.
            // No frame is run, so the daily check must not depend on one.
            engine::World w;
            MainScript::Create(w);
        }
        EXPECT_EQ(services->GameDayofYear(), MainScript::DayKey(c.first));
        engine::Device::SetLocalNow(c.second);
        {
            engine::World w;
            MainScript::Create(w);
        }
        EXPECT_EQ(services->dailyResets, c.resets);
        EXPECT_EQ(prefs->GetInt("GameDayofYear", 0), c.stored);
    }
}

TEST_F(StartUpTest, PauseMutesAndResumeRestores) {
    MainScript* main = MainScript::Create(world);
    world.SetApplicationPaused(true);
    EXPECT_EQ(audio.GetListenerVolume(), 0.f);
    world.SetApplicationPaused(false);
    EXPECT_EQ(audio.GetListenerVolume(), 1.f);

    // The advert override: only a change of state acts, and the callback only with the setting on.
    main->OnPauseCallback(true);
    EXPECT_FALSE(main->IsPaused()) << "usePauseOverride is off";
    main->usePauseOverride = true;
    main->OnPauseCallback(true);
    EXPECT_TRUE(main->IsPaused());
    EXPECT_EQ(audio.GetListenerVolume(), 0.f);
    // 0.5 is neither the muted nor the full volume, so a second mute or an early restore would be
    // noticed.
    audio.SetListenerVolume(0.5f);
    main->PauseOverride(true);
    EXPECT_EQ(audio.GetListenerVolume(), 0.5f) << "already paused: the volume is left alone";
    main->OnPauseCallback(false);
    EXPECT_FALSE(main->IsPaused());
    // Resuming sets full volume; it does not go back to the 0.5 that was set during the pause.
    EXPECT_EQ(audio.GetListenerVolume(), 1.f);
}
