#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/prefs/ScopedPrefs.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/data/DataHooks.h"
#include "game/data/DataManager.h"
#include "game/shell/GameLog.h"
#include "tests/support/Restart.h"

// A world over an in-memory profile, the services recording in memory, a fixed device and a hand-moved
// monotonic clock. Start() begins a new "process" over the same profile.
class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        engine::Device::SetScreen(1080, 1920, 440.f);
        engine::Device::SetModel("Model X");
        engine::Device::SetAppVersion("1.2.3");
        engine::Device::SetMemoryMB(4096);
        engine::Device::SetLocalNow(engine::LocalTime{2026, 3, 7, 9, 5, 3, 42});
        TernGames::DataHooks::SetChannel([] { return std::string("B"); });
        NewProcess();
    }
    void TearDown() override {
        world.reset();
    }
    // A fresh process over the same profile: new world, services and per-process state.
    void NewProcess() {
        if (world) tt::test::EndProcess(world);
        recorder = &TernGames::AnalyticServices::UseRecorder();
        TernGames::AnalyticServices::SetMonotonicClock([this] { return clock; });
        TernGames::AnalyticServices::SetUtcClock([] { return std::int64_t{1772874303042}; });
        world = std::make_unique<engine::World>();
    }
    void Frame(int n = 1) { world->RunFrames(n, 1.0 / 60.0); }
    // Properties of the only record of an event (fails when there is not exactly one).
    nlohmann::json One(const std::string& event, const std::string& operation = "") {
        auto found = recorder->Find(event, "", operation);
        EXPECT_EQ(found.size(), 1u) << event;
        return found.empty() ? nlohmann::json::object() : found[0]["properties"];
    }

    engine::ScopedPrefs prefs;
    std::unique_ptr<engine::World> world;
    TernGames::EventRecorder* recorder = nullptr;
    double clock = 1000;
};
