#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/files/Resources.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/boot/GameBoot.h"
#include "game/data/LanguagesManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"

// A world set up as the game sets it up, with the shipped UI root on a 1080x1920 screen, an in-memory
// preference store and the shipped English texts. Extra templates ("path" -> JSON) are served
// before the assets folder.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        boot = std::make_unique<GameBoot>(
            *world, GameBoot::Options{.resourceRoots = {std::string(TT_SOURCE_DIR) + "/assets"}});
        world->SetTextLoader([this](const std::string& p) -> std::optional<std::string> {
            for (auto& [path, text] : extra)
                if (p == path || p == path + ".json") return text;
            return engine::Resources::LoadText(p);
        });
        engine::Screen::Set(1080, 1920, 160.f);
        prefs = &engine::Prefs();
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Info);
        // The shipped texts in English, as a player with an English device sees them.
        TernGames::LanguagesManager::Instance().Initialize("Languages", "English");
        root = TernGames::UIRoot::Ensure();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        boot.reset();
        world.reset();
    }
    void Frame(int n = 1) { world->RunFrames(n, 1.0 / 60.0); }

    std::vector<std::pair<std::string, std::string>> extra;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<GameBoot> boot;
    engine::PreferenceStore* prefs = nullptr; // the world's
    TernGames::UIRoot* root = nullptr;
};
