#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "game/data/LanguagesManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/GameUiComponents.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"

// A world with the shipped UI root on a 1080x1920 screen, an in-memory preference store, the shipped
// English texts and the input hooked to the frame loop. Extra templates ("path" -> JSON) are served
// before the assets folder.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets"});
        world = std::make_unique<engine::World>();
        world->SetTextLoader([this](const std::string& p) -> std::optional<std::string> {
            for (auto& [path, text] : extra)
                if (p == path || p == path + ".json") return text;
            return engine::Resources::LoadText(p);
        });
        engine::RenderSystem::RegisterComponents();
        TernGames::GameUiComponents::RegisterComponents();
        engine::Input::Reset();
        engine::Input::Attach(*world);
        engine::Screen::Set(1080, 1920, 160.f);
        prefs = engine::PreferenceStore::InMemory();
        engine::SetPrefs(prefs.get());
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Info);
        TernGames::WindowManager::Reset();
        // The shipped texts in English, as a player with an English device sees them.
        TernGames::LanguagesManager::DestroyInstance();
        TernGames::LanguagesManager::Instance().Initialize("Languages", "English");
        root = TernGames::UIRoot::Ensure();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        TernGames::WindowManager::Reset();
        world.reset();
        engine::Input::Detach();
        engine::Input::Reset();
        engine::SetPrefs(nullptr);
        TernGames::LanguagesManager::DestroyInstance();
        TernGameLibs::GameLog::DebugLevel = 0;
    }
    void Frame(int n = 1) { world->RunFrames(n, 1.0 / 60.0); }

    std::vector<std::pair<std::string, std::string>> extra;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::PreferenceStore> prefs;
    TernGames::UIRoot* root = nullptr;
};
