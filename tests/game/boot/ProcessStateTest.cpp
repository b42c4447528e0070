/*
 * Checks, from one table of cases, that the settings and hooks the game keeps in static state live
 * as long as the outermost engine::World. A case pairs a setter with a probe that tells whether
 * its value is in force. The loop takes each case through the same steps: not set before, set
 * inside an outer world, still set after a nested world has come and gone, and gone once the outer
 * world ends. A new hook needs only a row in the table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/resources/Const.h"
#include "game/resources/DownloadTaskHandler.h"
#include "game/shell/GameLog.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/RewardedAd.h"
#include "game/shell/SoundClipLoader.h"
#include "game/shell/StartUpServices.h"
#include "game/ui/UIResourceBar.h"

namespace {

// An advert source with nothing to show: it is never ready, and Show drops the callback without
// calling it. The case that installs it compares only its address.
struct NoAd : TernGameLibs::IRewardedAd {
    bool IsReady(const std::string&) override { return false; }
    void Show(const std::string&, std::function<void(TernGameLibs::RewardedAdResult)>) override {}
};

// What the game sets for a run (hooks into the world, settings read at its start) lasts exactly as long as
// the outermost world: a nested world's end leaves it, the last one's takes it, as a process's exit would.
TEST(ProcessStateTest, TheGamesHooksAndSettingsGoWithTheLastWorldOnly) {
    // The clip, the ad and the services are made before the table and outlive the loop, because
    // the lambdas capture them by reference. The probes compare identity, so they pass only for
    // the very object installed.
    auto clip = engine::AudioClip::Create("mine", engine::SampleBuffer(2, 0.f), 1, 48000);
    auto ad = std::make_shared<NoAd>();
    auto services = std::make_shared<TernGameLibs::StartUpServices>();
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<bool()> isSet;
    } cases[] = {
        {"log level", [] { TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception); },
         [] { return TernGameLibs::GameLog::DebugLevel != 0; }},
        {"sound loader", [&] { TernGameLibs::SoundClipLoader::SetLoader([&](const std::string&) { return clip; }); },
         [&] { return TernGameLibs::SoundClipLoader::Load("mine") == clip; }},
        {"imported song", [&] { TernGameLibs::SoundClipLoader::SetDIYSource([&] { return clip; }); },
         [&] { return TernGameLibs::SoundClipLoader::LoadDIY() == clip; }},
        {"analytics clock", [] { TernGames::AnalyticServices::SetMonotonicClock([] { return -5.0; }); },
         [] { return TernGames::AnalyticServices::MonotonicSeconds() == -5.0; }},
        {"analytics settings",
         [] { TernGames::AnalyticDataHelper::SetDeploymentSettings(TernGames::AnalyticDataHelper::Settings{"p", "", ""}); },
         [] { return TernGames::AnalyticDataHelper::DeploymentSettings().projectId == "p"; }},
        {"rewarded ads", [&] { TernGameLibs::RewardedAds::Install(ad); },
         [&] { return &TernGameLibs::RewardedAds::Current() == ad.get(); }},
        {"start-up services", [&] { TernGameLibs::StartUpServices::Install(services); },
         [&] { return &TernGameLibs::StartUpServices::Current() == services.get(); }},
        {"advert wait", [] { TernGames::GlobalFunc::SetDefaultOpenAdWaitTime(9); },
         [] { return TernGames::GlobalFunc::DefaultOpenAdWaitTime == 9; }},
        {"app link", [] { TernGames::GlobalFunc::SetAppUrl("https://store.example/x"); },
         [] { return !TernGames::GlobalFunc::GetAppUrl().empty(); }},
        {"download clock", [] { TernGameRes::DownloadTaskHandler::SetClock([] { return -1.0; }); },
         [] { return TernGameRes::DownloadTaskHandler::Now() == -1.0; }},
        {"cheat console", [] { TernGames::UIResourceBar::SetOpenCheatConsole(engine::Action([] {})); },
         [] { return static_cast<bool>(TernGames::UIResourceBar::openCheatConsole); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value left over from an earlier case or test stops the test here, as the check after
        // the nested world could then pass without the setter having done anything.
        ASSERT_FALSE(c.isSet());
        {
            auto outer = std::make_unique<engine::World>();
            c.set();
            { engine::World nested; }
            EXPECT_TRUE(c.isSet()) << "a nested world leaves it";
        }
        EXPECT_FALSE(c.isSet()) << "the last world takes it";
    }
}

} // namespace
