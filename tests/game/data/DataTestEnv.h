#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/ActorDataManager.h"
#include "game/data/DataHooks.h"
#include "game/data/DataManager.h"
#include "game/data/SongConfigManager.h"
#include "game/data/SongDataManager.h"
#include "game/data/TableParser.h"
#include "game/data/UIConstDataManger.h"

// A fresh profile, table texts served from memory, fresh managers and default hooks for every test.
class DataTestEnv : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = engine::PreferenceStore::InMemory();
        engine::SetPrefs(prefs.get());
        TernGames::TableParser::SetTextAssetLoader(
            [this](const std::string& name) -> std::optional<std::string> {
                auto it = tables.find(name);
                if (it == tables.end()) return std::nullopt;
                return it->second;
            });
        ResetManagers();
        TernGames::DataHooks::Reset();
        TernGames::DataHooks::SetLanguage([this] { return language; });
        TernGames::DataManager::ForgetProcessState();
        engine::Log::SetLevel(engine::LogLevel::Debug);
    }

    void TearDown() override {
        ResetManagers();
        TernGames::DataHooks::Reset();
        TernGames::TableParser::ResetLoaders();
        TernGames::DataManager::ForgetProcessState();
        engine::SetPrefs(nullptr);
    }

    static void ResetManagers() {
        TernGames::UIConstDataManger::DestroyInstance();
        TernGames::ActorDataManager::DestroyInstance();
        TernGames::SongConfigManager::DestroyInstance();
        TernGames::SongDataManager::DestroyInstance();
    }

    std::unique_ptr<engine::PreferenceStore> prefs;
    std::map<std::string, std::string> tables;
    std::string language = "English";
    engine::LogCapture log;
};
