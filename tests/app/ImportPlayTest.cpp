#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/AutoPlay.h"
#include "app/ChartCheck.h"
#include "app/GameApp.h"
#include "app/GameBoot.h"
#include "app/ScriptedSteering.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "game/data/DataManager.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/import/SongImporter.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/PointerTap.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/WindowManager.h"
#include "tests/game/import/SynthAudio.h"

namespace fs = std::filesystem;
using namespace TernGames;

namespace {

// An imported song through the whole game: its card in the song list, its audio decoded by the sound asset
// manager, its generated chart laid as the road, and autoplay running it to the settlement.
TEST(ImportPlayTest, AnImportedSongPlaysFromItsCardToTheSettlement) {
    engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
    const fs::path dir = fs::temp_directory_path() / ("tt_importplay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Paths::SetDataFolder(dir / "data");
    const std::string audio = (dir / "Evening Walk.wav").string();
    ASSERT_TRUE(synth::WriteWav(audio, synth::Tune(120, 24)));
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    auto imported = SongImporter::Analyze(audio, ImportDifficulty::Normal, CheckChartPlayable);
    ASSERT_TRUE(imported.ok) << imported.refusal;

    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    TernGameRes::NoteAssetManager::DestroyInstance();
    WindowManager::Reset();
    engine::Input::Reset();
    engine::Screen::Set(1080, 1920, 160.f);
    {
        engine::World world;
        GameBoot boot(world, GameBoot::Options{});
        ASSERT_TRUE(SongImporter::Store(audio, imported));
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        ScriptedSteering steering(world);
        DataManager::SetIsFirstStart(false);
        GameApp app(world);
        app.Begin();
        // The decode runs on a worker while the manual clock races on; give it real time between frames.
        auto until = [&](const std::function<bool()>& done, int maxFrames) {
            for (int i = 0; i < maxFrames && !done(); ++i) {
                world.RunFrames(1, 1.0 / 60.0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            return done();
        };
        ASSERT_TRUE(until([] { return SongListWnd::Exist(); }, 6000));
        auto* list = SongListWnd::Instance()->ScrollView();
        ASSERT_TRUE(list);
        NormalSongCard* card = nullptr;
        ASSERT_TRUE(until([&] {
            card = dynamic_cast<NormalSongCard*>(list->CardAt(0));
            return card && card->m_playBtnGo.Get() && card->m_playBtnGo.Get()->ActiveInHierarchy();
        }, 240));
        auto song = std::dynamic_pointer_cast<SongData>(card->TableItem());
        ASSERT_TRUE(song);
        EXPECT_EQ(song->SongId, imported.songId) << "the imported song's card leads the list";
        EXPECT_EQ(song->Name, "Evening Walk");
        EXPECT_TRUE(song->IsDIY());
        world.RunFrames(30, 1.0 / 60.0);

        std::vector<std::string> lines;
        AutoPlay autoplay(world, steering, 1, nullptr);
        autoplay.onLine = [&](const std::string& l) { lines.push_back(l); };
        ASSERT_TRUE(TernGames::PointerTap::Press(card->m_playBtnGo.Get()));
        world.RunFrames(1, 1.0 / 60.0);
        TernGames::PointerTap::Release();
        ASSERT_TRUE(until([&] { return autoplay.Done(); }, 60 * 90));
        ASSERT_EQ(lines.size(), 1u);
        auto line = nlohmann::json::parse(lines[0]);
        EXPECT_EQ(line["song_id"], imported.songId);
        EXPECT_EQ(line["result"], "finished");
        EXPECT_EQ(line["revives"], 0);
        EXPECT_TRUE(TernGameRes::SoundAssetManager::Instance().LoadDIY()) << "its audio played from the import";
        PointerTap::Release();
        WindowManager::Reset();
    }
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    TernGameRes::NoteAssetManager::DestroyInstance();
    engine::Input::Reset();
    TernGameLibs::GameLog::DebugLevel = 0;
    fs::remove_all(dir);
}

TEST(ImportPlayTest, AnImportedSongsCardDeletesItOnTheSecondTap) {
    engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
    const fs::path dir = fs::temp_directory_path() / ("tt_importdelete_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Paths::SetDataFolder(dir / "data");
    const std::string audio = (dir / "Short Loop.wav").string();
    auto clicks = synth::Silence(24);
    synth::ClickTrack(clicks, 120, 0.5, 23.5);
    ASSERT_TRUE(synth::WriteWav(audio, clicks));
    auto imported = SongImporter::Analyze(audio, ImportDifficulty::Easy, {});
    ASSERT_TRUE(imported.ok);

    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    TernGameRes::NoteAssetManager::DestroyInstance();
    WindowManager::Reset();
    engine::Input::Reset();
    engine::Screen::Set(1080, 1920, 160.f);
    {
        engine::World world;
        GameBoot boot(world, GameBoot::Options{});
        ASSERT_TRUE(SongImporter::Store(audio, imported));
        DataManager::SetIsFirstStart(false);
        GameApp app(world);
        app.Begin();
        auto frames = [&](int n) { world.RunFrames(n, 1.0 / 60.0); };
        auto tap = [&](engine::GameObject* go) {
            if (!go || !go->ActiveInHierarchy() || !PointerTap::Press(go)) return false;
            frames(1);
            PointerTap::Release();
            frames(1);
            return true;
        };
        for (int i = 0; i < 6000 && !SongListWnd::Exist(); ++i)
            frames(1);
        ASSERT_TRUE(SongListWnd::Exist());
        auto* list = SongListWnd::Instance()->ScrollView();
        NormalSongCard* card = nullptr;
        for (int i = 0; i < 240; ++i, frames(1)) {
            card = dynamic_cast<NormalSongCard*>(list->CardAt(0));
            if (card && card->m_deleteBtnGo.Get() && card->m_deleteBtnGo.Get()->ActiveInHierarchy()) break;
        }
        ASSERT_TRUE(card && card->m_deleteBtnGo.Get());
        frames(30);
        ASSERT_TRUE(card->Song() && card->Song()->SongId == imported.songId);
        // Catalogue cards have no delete control.
        auto* second = dynamic_cast<NormalSongCard*>(list->CardAt(1));
        ASSERT_TRUE(second && second->m_deleteBtnGo.Get());
        EXPECT_FALSE(second->m_deleteBtnGo.Get()->ActiveInHierarchy());

        ASSERT_TRUE(tap(card->m_deleteBtnGo.Get()));
        EXPECT_TRUE(fs::exists(imported.chartPath)) << "one tap only arms it";
        ASSERT_TRUE(tap(card->m_deleteBtnGo.Get()));
        frames(60); // the list is filled again a moment later
        EXPECT_FALSE(fs::exists(imported.chartPath));
        SongData gone;
        gone.SongId = imported.songId;
        EXPECT_FALSE(gone.IsDIY());
        auto* first = dynamic_cast<NormalSongCard*>(list->CardAt(0));
        ASSERT_TRUE(first && first->Song());
        EXPECT_NE(first->Song()->SongId, imported.songId) << "the list no longer holds it";
        EXPECT_EQ(list->Data().size(), SongDataManager::Instance().GetAllItem().size()) << "listed once, not twice";
        EXPECT_TRUE(fs::exists(audio)) << "the player's own file stays";
        PointerTap::Release();
        WindowManager::Reset();
    }
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    TernGameRes::NoteAssetManager::DestroyInstance();
    engine::Input::Reset();
    TernGameLibs::GameLog::DebugLevel = 0;
    fs::remove_all(dir);
}

} // namespace
