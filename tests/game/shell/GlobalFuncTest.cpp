/*
 * Checks GlobalFunc's static helpers through fakes that record what they are asked: a platform, an
 * activity and a window class. The platform and activity are handed over to process-wide managers,
 * so they report through pointers to lists and counters that the tests keep. Timed behaviour is
 * driven by stepping the fixture's World in quarter-second frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/files/Paths.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/INativeActivity.h"
#include "game/shell/IPlatformCall.h"
#include "game/shell/NativeBridge.h"
#include "game/shell/PlatformCallMgr.h"
#include "game/shell/Timer.h"

using namespace engine;
using namespace TernGames;

namespace {

struct RecordingPlatform : IPlatformCall {
    // Not owned: it points at the fixture's list, so SetUp installs a new platform for each test.
    std::vector<int>* waits;
    explicit RecordingPlatform(std::vector<int>* w) : waits(w) {}
    void SetOpenAdWaitTime(int seconds) override { waits->push_back(seconds); }
    std::string GetCountryCode() override { return "BR"; }
};

// Only the permission answer and the count of requests matter to the tests; the other methods give
// fixed answers.
struct ScriptedActivity : INativeActivity {
    int permission = 1;
    int* requests;
    explicit ScriptedActivity(int p, int* r) : permission(p), requests(r) {}
    int GetPermission() override { return permission; }
    void myRequestPersmission() override { ++*requests; }
    bool GetPermission1() override { return true; }
    void newclip() override {}
    int listcount() override { return 0; }
    std::string getMusic(int) override { return {}; }
    bool HasNotch() override { return false; }
    int GetNotchHeight() override { return 0; }
};

// The window classes' static interface, as the window framework offers it.
struct FakeWnd {
    // Static, so a window made by one call is still there for the next until a test resets it. The
    // calls list must be set before Show or Open is used.
    static inline std::unique_ptr<FakeWnd> instance;
    static inline std::vector<std::string>* calls = nullptr;
    static bool Exist() { return instance != nullptr; }
    static FakeWnd* Instance() {
        if (!instance) instance = std::make_unique<FakeWnd>();
        return instance.get();
    }
    void Show() { calls->push_back("Show"); }
    void Open() { calls->push_back("Open"); }
};

class GlobalFuncTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformCallMgr::Instance().SetPlatformCall(std::make_unique<RecordingPlatform>(&waits));
        // This is the value a temporary wait time returns to, seen as the 5 in the expected lists.
        GlobalFunc::SetDefaultOpenAdWaitTime(5);
    }
    World world;
    std::vector<int> waits;
};

} // namespace

TEST_F(GlobalFuncTest, TemporaryAdWaitTimeFallsBackToTheDefaultAndALaterOneReplacesThePendingRestore) {
    GlobalFunc::SetOpenAdWaitTime(30, true);
    world.RunFrames(40, 0.25); // 10 s
    // Asking again at 10 s moves the pending restore from 30 s to 40 s instead of adding a second
    // one.
    GlobalFunc::SetOpenAdWaitTime(30, true);
    world.RunFrames(100, 0.25); // 35 s: the first restore would have come at 30 s
    EXPECT_EQ(waits, (std::vector<int>{30, 30}));
    // Only one 5 appears, and the empty timer list checked next shows that no replaced restore is
    // left waiting.
    world.RunFrames(20, 0.25); // 40 s
    EXPECT_EQ(waits, (std::vector<int>{30, 30, 5}));
    EXPECT_TRUE(TernGameLibs::Timer::Instance()->TimeEvents().empty());

    GlobalFunc::SetOpenAdWaitTime(12, false);
    // 20 s pass and no 5 follows the 12, because false makes the new value stay.
    world.RunFrames(80, 0.25);
    EXPECT_EQ(waits, (std::vector<int>{30, 30, 5, 12}));
}

TEST_F(GlobalFuncTest, PermissionScanAsksWhenNotGrantedAndLogsOddAnswers) {
    struct Case {
        int answer;
        int requests;
        bool oddLogged;
    };
    // An answer of 1 counts as granted, while 0 and -1 each lead to one request. 2 is neither: it
    // is logged as an error and nothing is requested.
    const Case cases[] = {{1, 0, false}, {0, 1, false}, {-1, 1, false}, {2, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        int requests = 0;
        // The bridge takes the activity over, but the counter stays local to this pass, so each
        // case needs its own activity.
        NativeBridge::Instance().SetActivity(std::make_unique<ScriptedActivity>(c.answer, &requests));
        // Without this the 60 recorded by earlier cases would still be in the list compared below.
        waits.clear();
        LogCapture log;
        GlobalFunc::GetPerMissionScanning();
        EXPECT_EQ(requests, c.requests);
        EXPECT_TRUE(log.Contains("GetPerMissionScanning result:  " + std::to_string(c.answer)));
        EXPECT_EQ(log.Contains("GetPerMissionScanning Error:   result=" + std::to_string(c.answer)),
                  c.oddLogged);
        // The scan sets the ad wait time to 60 whatever the answer was.
        EXPECT_EQ(waits, (std::vector<int>{60}));
    }
}

TEST_F(GlobalFuncTest, CountryCodeComesFromThePlatformAndIsLogged) {
    LogCapture log;
    EXPECT_EQ(GlobalFunc::GetMobileCountryCode(), "BR");
    // Has to come before the GetCountryCode call, since one capture covers both and only that call
    // logs the code.
    EXPECT_FALSE(log.Contains("country code:"));
    EXPECT_EQ(GlobalFunc::GetCountryCode(), "BR");
    EXPECT_TRUE(log.Contains("country code:BR"));
}

TEST_F(GlobalFuncTest, DIYSongIdIsAStableNonPositiveHash) {
    // Exact values are compared, not just the sign, so a changed hash that would give the same
    // name another id fails here. An empty name has an id too.
    const std::pair<const char*, int32_t> cases[] = {
        {"", -2128831035}, {"a", -468965076}, {"abc", -440920331}, {"My Song", -2062287296}};
    for (auto [name, id] : cases)
        EXPECT_EQ(GlobalFunc::GetDIYSongId(name), id) << name;
}

TEST_F(GlobalFuncTest, OpenWndOpensOnceThenShowsAndLogsItsTiming) {
    std::vector<std::string> calls;
    FakeWnd::calls = &calls;
    // The first OpenWnd must find no window, otherwise it would show an existing one instead of
    // opening it.
    FakeWnd::instance.reset();
    LogCapture log;
    // The first call opens the window and then runs the callback; the second finds it and only
    // shows it.
    GlobalFunc::OpenWnd<FakeWnd>(Action([&] { calls.push_back("onOpen"); }));
    GlobalFunc::OpenWnd<FakeWnd>();
    EXPECT_EQ(calls, (std::vector<std::string>{"Open", "onOpen", "Show"}));
    // The prefix is the one GameLog::Debug writes, which appears only while the debug level is
    // below 2.
    EXPECT_TRUE(log.Contains("[DEBUG]--FakeWnd_startTime:"));
    EXPECT_TRUE(log.Contains("[DEBUG]--FakeWnd_endTime:"));
    EXPECT_TRUE(log.Contains("[DEBUG]--FakeWnd_delta:"));
    bool loaded = false;
    GlobalFunc::PreloadWnd<FakeWnd>(Action([&] { loaded = true; }));
    // No frame is run in between, so the callback has to be called inside PreloadWnd itself.
    EXPECT_TRUE(loaded);
    // The instance is static and would otherwise outlive this test.
    FakeWnd::instance.reset();
}

TEST_F(GlobalFuncTest, PathsAndLinks) {
    const auto dir = std::filesystem::temp_directory_path() / "tt-globalfunc-data";
    Paths::SetDataFolder(dir);
    EXPECT_EQ(GlobalFunc::GetPersisentPath(), Paths::DataFolder().string());
    // remove_all does not mind a folder that was never created.
    std::filesystem::remove_all(dir);
    GlobalFunc::SetAppUrl("https://store.example/tempotrail");
    EXPECT_EQ(GlobalFunc::GetAppUrl(), "https://store.example/tempotrail");
}
