#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/ScopedPrefs.h"
#include "game/data/ActorDataManager.h"
#include "game/data/DataHooks.h"
#include "game/data/DataManager.h"
#include "game/data/SongConfigManager.h"
#include "game/data/SongDataManager.h"
#include "game/data/TableParser.h"
#include "game/data/UIConstDataManger.h"
#include "tests/support/Restart.h"

// A fresh profile, table texts served from memory, fresh managers and default hooks for every test.
class DataTestEnv : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        InstallHooks();
    }
    void TearDown() override { world.reset(); }

    // A new start within the test: the world goes and a new one begins, so the managers read their
    // tables again (every singleton and hook is new, as after a process's end); the test's table source
    // and language hook come back.
    void Restart() {
        tt::test::EndProcess(world);
        world = std::make_unique<engine::World>();
        InstallHooks();
    }

    // What each start of the test's process installs.
    virtual void InstallHooks() {
        TernGames::TableParser::SetTextAssetLoader(
            [this](const std::string& name) -> std::optional<std::string> {
                auto it = tables.find(name);
                if (it == tables.end()) return std::nullopt;
                return it->second;
            });
        TernGames::DataHooks::SetLanguage([this] { return language; });
    }

    engine::ScopedPrefs prefs;
    std::unique_ptr<engine::World> world;
    std::map<std::string, std::string> tables;
    std::string language = "English";
    engine::LogCapture log;
};
