/*
 * Runs the whole game frame by frame on a manual clock and acts as the player: it taps cards,
 * presses a key and drops files. Each test first points the data folder at a temporary directory,
 * then builds the world, the boot and the app in that order and steps frames until the song list
 * exists. One plays an imported song to its end, one deletes a song from its card, and one imports
 * files in the background while frames go on. Waits are bounded by a number of frames, so a
 * condition that never comes true fails the test and does not hang it. The game objects live in an
 * inner block, so they are destroyed before the folder is removed.
 */
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <nlohmann/json.hpp>

#include "app/AutoPlay.h"
#include "app/ChartCheck.h"
#include "app/GameApp.h"
#include "game/boot/GameBoot.h"
#include "app/ScriptedSteering.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "game/data/DataManager.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/data/DataHooks.h"
#include "game/import/SongImportQueue.h"
#include "game/import/SongImporter.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/PlayCurrBtn.h"
#include "game/ui/PointerTap.h"
#include "game/ui/UIItem.h"
#include "game/data/DIYData.h"
#include "engine/files/Files.h"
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
    engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    // Each test has its own prefix, and the process id separates test processes running side by
    // side.
    const fs::path dir = fs::temp_directory_path() / ("tt_importplay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Set before the analysis and the boot, so that the chart and the records go to the temporary
    // folder and not to a real profile.
    engine::Paths::SetDataFolder(dir / "data");
    const std::string audio = (dir / "Evening Walk.wav").string();
    ASSERT_TRUE(synth::WriteWav(audio, synth::Tune(120, 24)));
    // Analysis comes before the game is up and only yields a result; the song is put in the
    // profile by Store, further down.
    auto imported = SongImporter::Analyze(audio, ImportDifficulty::Normal, CheckChartPlayable);
    ASSERT_TRUE(imported.ok) << imported.refusal;

    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    // A portrait screen, set before the world is built, so the windows and the taps on them work
    // with one size throughout.
    engine::Screen::Set(1080, 1920, 160.f);
    {
        engine::World world;
        GameBoot boot(world, GameBoot::Options{});
        // Stored after the boot and before the app begins, so the song is already there when the
        // list is filled for the first time.
        ASSERT_TRUE(SongImporter::Store(audio, imported));
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        ScriptedSteering steering(world);
        DataManager::SetIsFirstStart(false);
        GameApp app(world);
        app.Begin();
        // The decode runs on a worker while the manual clock races on; give it real time between frames, so
        // the loading screen's 15 s of game time are always well over the decode's real time.
        auto until = [&](const std::function<bool()>& done, int maxFrames) {
            // The condition is tested before each frame and once more after the loop, so one that
            // comes true on the very last frame still counts.
            for (int i = 0; i < maxFrames && !done(); ++i) {
                world.RunFrames(1, 1.0 / 60.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        };
        // At 60 frames a second, 6000 frames are 100 s of game time.
        ASSERT_TRUE(until([] { return SongListWnd::Exist(); }, 6000));
        auto* list = SongListWnd::Instance()->ScrollView();
        ASSERT_TRUE(list);
        // Set from inside the wait below, so it still points to the card afterwards. The cast
        // gives null while there is no such card at that place, and the wait then tries again on
        // the next frame.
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
        // Half a second of game time passes before the key is pressed.
        world.RunFrames(30, 1.0 / 60.0);

        // Up from the first table song previews the imported one above it: it becomes current, and the
        // bar's pill names it.
        auto* pill = world.FindObjectOfType<TernGames::PlayCurrBtn>();
        ASSERT_TRUE(pill && pill->m_nameTxt.Get());
        // The key stays down for one whole frame, because a press and a release with no frame
        // between them would give the game no frame in which to see it held.
        engine::Input::InjectKey(engine::Key::Up, true);
        world.RunFrames(1, 1.0 / 60.0);
        engine::Input::InjectKey(engine::Key::Up, false);
        // Compares the pointers, so the current song has to be the very object the card holds, not
        // just one with the same id.
        ASSERT_TRUE(until([&] { return GameManager::Instance()->CurrentSongData() == song; }, 240));
        // The label may follow the change of song a little later, so it gets two more frames.
        world.RunFrames(2, 1.0 / 60.0);
        EXPECT_EQ(pill->m_nameTxt->text, "Evening Walk");
        world.RunFrames(30, 1.0 / 60.0);

        // Declared before the autoplay, whose callback keeps a reference to it, so it is destroyed
        // after it.
        std::vector<std::string> lines;
        AutoPlay autoplay(world, steering, 1, nullptr);
        // Connected before the tap that starts the song, so no line can be missed.
        autoplay.onLine = [&](const std::string& l) { lines.push_back(l); };
        ASSERT_TRUE(TernGames::PointerTap::Press(card->m_playBtnGo.Get()));
        world.RunFrames(1, 1.0 / 60.0);
        TernGames::PointerTap::Release();
        // This allows 90 s of game time for a song of 24 s, which leaves room for loading and the
        // settlement.
        ASSERT_TRUE(until([&] { return autoplay.Done(); }, 60 * 90));
        ASSERT_EQ(lines.size(), 1u);
        auto line = nlohmann::json::parse(lines[0]);
        EXPECT_EQ(line["song_id"], imported.songId);
        EXPECT_EQ(line["result"], "finished");
        // A run could reach the end after being revived, so a finished result alone would not show
        // that the road was passed without a fall.
        EXPECT_EQ(line["revives"], 0);
        EXPECT_TRUE(TernGameRes::SoundAssetManager::Instance().LoadDIY()) << "its audio played from the import";
    }
    fs::remove_all(dir);
}

// Deleting takes two taps on the same control. The test looks at the chart file after each, then
// at the records, the refilled list and the source audio.
TEST(ImportPlayTest, AnImportedSongsCardDeletesItOnTheSecondTap) {
    engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    const fs::path dir = fs::temp_directory_path() / ("tt_importdelete_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Paths::SetDataFolder(dir / "data");
    const std::string audio = (dir / "Short Loop.wav").string();
    auto clicks = synth::Silence(24);
    synth::ClickTrack(clicks, 120, 0.5, 23.5);
    ASSERT_TRUE(synth::WriteWav(audio, clicks));
    // The empty function stands where the playability check would go. This chart is never played,
    // so the test does without it.
    auto imported = SongImporter::Analyze(audio, ImportDifficulty::Easy, {});
    ASSERT_TRUE(imported.ok);

    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    engine::Screen::Set(1080, 1920, 160.f);
    {
        engine::World world;
        GameBoot boot(world, GameBoot::Options{});
        ASSERT_TRUE(SongImporter::Store(audio, imported));
        DataManager::SetIsFirstStart(false);
        GameApp app(world);
        app.Begin();
        auto frames = [&](int n) { world.RunFrames(n, 1.0 / 60.0); };
        // Reports false when the target is missing, hidden or cannot be pressed. Press and release
        // fall in different frames, and one more frame lets the release take effect before the
        // caller looks at the result.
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
        // The frame runs in the loop's step, so leaving by break runs no further frame and the
        // card is used just as it was found.
        for (int i = 0; i < 240; ++i, frames(1)) {
            card = dynamic_cast<NormalSongCard*>(list->CardAt(0));
            if (card && card->m_deleteBtnGo.Get() && card->m_deleteBtnGo.Get()->ActiveInHierarchy()) break;
        }
        ASSERT_TRUE(card && card->m_deleteBtnGo.Get());
        frames(30);
        // Makes sure that the taps below hit the imported song and not a catalogue song that
        // happens to come first.
        ASSERT_TRUE(card->Song() && card->Song()->SongId == imported.songId);
        // Catalogue cards have no delete control.
        auto* second = dynamic_cast<NormalSongCard*>(list->CardAt(1));
        // The control exists on this card too but is switched off, so the test asks whether it is
        // active, not whether it is there.
        ASSERT_TRUE(second && second->m_deleteBtnGo.Get());
        EXPECT_FALSE(second->m_deleteBtnGo.Get()->ActiveInHierarchy());

        ASSERT_TRUE(tap(card->m_deleteBtnGo.Get()));
        EXPECT_TRUE(fs::exists(imported.chartPath)) << "one tap only arms it";
        ASSERT_TRUE(tap(card->m_deleteBtnGo.Get()));
        frames(60); // the list is filled again a moment later
        EXPECT_FALSE(fs::exists(imported.chartPath));
        // A new object that carries just the id: its answer comes from the stored records and not
        // from anything the old card still holds.
        SongData gone;
        gone.SongId = imported.songId;
        EXPECT_FALSE(gone.IsDIY());
        // The card is fetched again because the list was refilled, and the earlier pointer may no
        // longer stand for the same song.
        auto* first = dynamic_cast<NormalSongCard*>(list->CardAt(0));
        ASSERT_TRUE(first && first->Song());
        EXPECT_NE(first->Song()->SongId, imported.songId) << "the list no longer holds it";
        // With equal sizes the list shows as many entries as the catalogue holds, so refilling did
        // not append to the old content.
        EXPECT_EQ(list->Data().size(), SongDataManager::Instance().GetAllItem().size()) << "listed once, not twice";
        EXPECT_TRUE(fs::exists(audio)) << "the player's own file stays";
    }
    fs::remove_all(dir);
}

// The game's own background imports: a file dropped on the window and one found in the music folder both
// become cards while the frames keep coming; the chart check runs the game binary as a child.
TEST(ImportPlayTest, DroppedAndScannedFilesBecomeCardsWithoutStoppingTheFrames) {
    const std::string program = std::string(TT_BINARY_DIR) + "/app/tempotrail";
    if (!fs::exists(program)) GTEST_SKIP() << "the game binary is not built";
    // In place before the app begins, as the background imports use this program for their chart
    // checks.
    ScopedChartCheckProgram useProgram(program);
    engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    const fs::path dir = fs::temp_directory_path() / ("tt_importbg_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Music");
    // Together with the music folder set on the next line this has to come before the app begins,
    // so that neither the scan nor the profile touches the user's own files.
    engine::Paths::SetDataFolder(dir / "data");
    ::setenv("XDG_MUSIC_DIR", (dir / "Music").c_str(), 1);
    // The same samples serve for the three files that should be accepted, so these differ only in
    // name, format and the way they reach the game.
    auto clicks = synth::Silence(24);
    synth::ClickTrack(clicks, 120, 0.5, 23.5);
    ASSERT_TRUE(synth::WriteWav((dir / "Dropped Song.wav").string(), clicks));
    // The scan lists MP3, OGG and FLAC files; a FLAC made from the same samples stands in for one.
    {
        // For writing, libsndfile needs the rate, the channels and the format filled in before the
        // file is opened.
        SF_INFO info{};
        info.samplerate = synth::kRate;
        info.channels = 1;
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((dir / "Music" / "Found Song.flac").c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f);
        // The count is in frames, not samples. With one channel the two are equal, so the vector's
        // size can be passed as it is.
        sf_writef_float(f, clicks.data(), static_cast<sf_count_t>(clicks.size()));
        // Closing completes the file, which has to happen before the scan can find it.
        sf_close(f);
    }
    // Five seconds of silence, which the import has to turn away. It goes next to the dropped
    // song, outside the scanned folder, and is dropped by hand.
    ASSERT_TRUE(synth::WriteWav((dir / "Too Short.wav").string(), synth::Silence(5)));
    // The scan takes WAV as well, as the import does.
    ASSERT_TRUE(synth::WriteWav((dir / "Music" / "Scanned Wave.wav").string(), clicks));

    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    engine::Screen::Set(1080, 1920, 160.f);
    {
        engine::World world;
        GameBoot boot(world, GameBoot::Options{});
        DataManager::SetIsFirstStart(false);
        GameApp app(world);
        // The two tests above leave this off. It comes before Begin, and Found Song then arrives
        // without anyone handing it over.
        app.EnablePlayerImports(true);
        app.Begin();
        // Counts the frames run by the waits, over all of them together, so a difference between
        // two readings tells how far the game went on in between.
        int frames = 0;
        auto until = [&](const std::function<bool()>& done, int maxFrames) {
            for (int i = 0; i < maxFrames && !done(); ++i, ++frames) {
                world.RunFrames(1, 1.0 / 60.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        };
        ASSERT_TRUE(until([] { return SongListWnd::Exist(); }, 6000));
        // Dropped only once the list exists; the frames that follow pick both files up.
        engine::Input::InjectDroppedFile((dir / "Dropped Song.wav").string());
        engine::Input::InjectDroppedFile((dir / "Too Short.wav").string());
        // True once the song is really in: the entry has the name, is no longer the placeholder
        // and has its stored records. It searches the list's data and not its cards, so it does
        // not matter which cards are in view.
        auto listed = [&](const std::string& name) {
            auto* list = SongListWnd::Instance()->ScrollView();
            for (const auto& item : list->Data())
                if (auto song = std::dynamic_pointer_cast<SongData>(item.TableItem);
                    song && song->Name == name && !song->importing && song->IsDIY())
                    return true;
            return false;
        };
        const int before = frames;
        // While its chart is made the file has a card already, with the import's ring and nothing to play.
        std::shared_ptr<SongData> placeholder;
        // The list is walked anew each frame. Holding the entry by shared pointer keeps it
        // readable even if the list drops it when the import ends. With the pause of 1 ms per
        // frame, 30000 frames give the imports at least 30 s of real time.
        ASSERT_TRUE(until([&] {
            for (const auto& item : SongListWnd::Instance()->ScrollView()->Data())
                if (auto song = std::dynamic_pointer_cast<SongData>(item.TableItem); song && song->importing)
                    placeholder = song;
            return placeholder != nullptr;
        }, 30000));
        EXPECT_GT(placeholder->downLoadProgress, 0.f);
        ASSERT_TRUE(until([&] { return listed("Dropped Song") && listed("Found Song") && listed("Scanned Wave"); }, 30000));
        EXPECT_GT(frames - before, 10) << "the frames went on while the imports ran";
        // The refused file may still be waiting its turn when the other three are listed. Only an
        // idle queue makes its missing chart mean that it was refused and not merely late.
        ASSERT_TRUE(until([&] { return !SongImportQueue::Instance().Busy(); }, 30000));
        EXPECT_FALSE(fs::exists(dir / "data" / "DIYNotes" / "Too Short.txt"));
        EXPECT_TRUE(fs::exists(dir / "data" / "DIYNotes" / "Found Song.txt"));
        world.RunFrames(30, 1.0 / 60.0);

        // The player picks Hard on the card: the song is charted again, in the background, and stays Hard.
        const int songId = DIYData::SongIdOf("Found Song");
        // Nothing chose a difficulty for the scanned file, so Normal is what a background import
        // uses by itself.
        EXPECT_EQ(SongImporter::StoredDifficulty(songId), ImportDifficulty::Normal);
        // Read before the tap, because the new chart is written to the same path.
        const auto chartBefore = engine::ReadFile(dir / "data" / "DIYNotes" / "Found Song.txt");
        // Found by the song's Note and not by position, since the order of the imported songs is
        // not fixed here. The wait also asks for a screen position, without which the tap would
        // have no place to land.
        engine::GameObject* hard = nullptr;
        ASSERT_TRUE(until([&] {
            auto* list = SongListWnd::Instance()->ScrollView();
            for (int i = 0; i < static_cast<int>(list->Data().size()); ++i)
                if (auto* card = dynamic_cast<NormalSongCard*>(list->CardAt(i));
                    card && card->Song() && card->Song()->Note == "Found Song")
                    if (engine::GameObject* info = UIItem::Control("Info", card->GetGameObject()))
                        hard = info->FindChild("Difficulty/Hard");
            return hard && hard->ActiveInHierarchy() && PointerTap::ScreenCentre(hard);
        }, 600));
        ASSERT_TRUE(PointerTap::Press(hard));
        world.RunFrames(1, 1.0 / 60.0);
        PointerTap::Release();
        world.RunFrames(1, 1.0 / 60.0);
        // Both parts are needed: the queue is also idle before the tap has taken effect, and the
        // second part rules that moment out by asking for the new difficulty.
        ASSERT_TRUE(until([&] {
            return !SongImportQueue::Instance().Busy() && SongImporter::StoredDifficulty(songId) == ImportDifficulty::Hard;
        }, 30000));
        EXPECT_NE(engine::ReadFile(dir / "data" / "DIYNotes" / "Found Song.txt"), chartBefore);
        for (const auto& item : SongListWnd::Instance()->ScrollView()->Data()) {
            auto song = std::dynamic_pointer_cast<SongData>(item.TableItem);
            // An entry that is not a song casts to null and passes.
            EXPECT_FALSE(song && song->importing) << "no import card is left once the imports are in";
        }
    }
    ::unsetenv("XDG_MUSIC_DIR");
    // The app and the world are gone by now, so nothing of the game still works in the folder.
    fs::remove_all(dir);
}

} // namespace
