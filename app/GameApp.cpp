/*
 * Brings the game up inside an engine world and follows it to the point where the player can tap.
 * Begin installs the sound, screen and start-up services, asks for the home scene and starts its
 * routines on one object that outlives scene changes. AfterStartUp waits for the game scene, asks
 * for tracking consent and notes when the song list takes taps, while WatchFirstScreens times the
 * tables and the first tappable screen. With m_imports set, PlayerImports also feeds the player's
 * audio files to the import queue. In the times that WatchFirstScreens tests, a negative value
 * means not reached yet.
 */
#include "app/GameApp.h"

#include <algorithm>
#include <filesystem>

#include "app/ChartCheck.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/analytics/ATTManager.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticHelper.h"
#include "game/analytics/CloudSDKMgr.h"
#include "game/data/LanguagesManager.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DIYData.h"
#include "game/data/DataHooks.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/data/UILocalization.h"
#include "game/import/SongImportQueue.h"
#include "game/import/AudioFileReader.h"
#include "game/level/GameManager.h"
#include "game/resources/Const.h"
#include "game/resources/SoundAssetManager.h"
#include "game/resources/TextAssetManager.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/HomeScene.h"
#include "game/shell/StartUpServices.h"
#include "game/shell/NativeBridge.h"
#include "game/ui/HintBoxWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/DesktopKeys.h"
#include "game/ui/GameScreens.h"
#include "game/ui/GameStartUpServices.h"
#include "game/ui/StartUpWnd.h"
#include "game/ui/UIRoot.h"
#include "engine/ui/CanvasGroup.h"
#include "game/data/DataManager.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/WindowManager.h"

namespace {
// Runs the start-up routine; lives in the persistent scene, like the application object.
class StartUpDriver : public engine::Component {};
} // namespace

GameApp::GameApp(engine::World& world) : m_world(world) {}

// Analytics hears of the quit first, while the start-up services are still installed. The rest
// takes back what was set outside this object, including the cards PlayerImports handed to the
// song list.
GameApp::~GameApp() {
    TernGames::AnalyticDataHelper::OnApplicationQuit();
    if (m_imports) TernGames::SongListWnd::SetImportingSongs({});
    TernGameLibs::StartUpServices::Install(nullptr);
    TernGameRes::TextAssetManager::UninstallAsTableSource();
}

// The order matters: the services are in place before the home scene is asked for, and the driver
// object exists before any routine is started on it.
void GameApp::Begin() {
    TernGameRes::SoundAssetManager::Instance().Install();
    // Imported songs may be OGG Vorbis or FLAC as well as MP3.
    TernGameRes::SoundAssetManager::Instance().SetDIYDecoder(
        [](const std::string& path, int frequency) -> TernGameRes::ClipPtr {
            return TernGames::AudioFileReader::ReadClip(path, frequency);
        });
    TernGames::UIRoot::Ensure();
    m_screens = std::make_unique<TernGames::GameScreens>();
    m_screens->Install();
    TernGameLibs::StartUpServices::Install(std::make_shared<TernGames::GameStartUpServices>(m_contentUrl));
    m_world.LoadSceneAsync(TernGameLibs::HomeScene::kSceneName);
    m_driver = m_world.CreateObject("GameApp");
    // The routines run on this object. Without this call it would go with its scene, and
    // AfterStartUp would end at the very scene change it waits for.
    m_world.DontDestroyOnLoad(m_driver);
    auto* driver = m_driver->AddComponent<StartUpDriver>();
    m_driver->AddComponent<TernGames::DesktopKeys>();
    // Read before the routines start, so it keeps the answer as it was at launch.
    m_firstStart = TernGames::DataManager::IsFirstStart();
    driver->StartRoutine(AfterStartUp());
    driver->StartRoutine(WatchFirstScreens());
    if (m_imports) {
        TernGames::DataHooks::SetMusicBridge({
            [] { return TernGames::NativeBridge::Instance().Activity().GetPermission1(); },
            [] { TernGames::NativeBridge::Instance().Activity().newclip(); },
            [] { return TernGames::NativeBridge::Instance().Activity().listcount(); },
            [](int i) { return TernGames::NativeBridge::Instance().Activity().getMusic(i); },
        });
        // The check runs in a child process because the in-process one uses the level managers,
        // which belong to the running game.
        TernGames::SongImportQueue::Instance().SetCheck(CheckChartInChildProcess);
        driver->StartRoutine(PlayerImports());
    }
}

// Never finishes: each frame it takes dropped files, looks at the music folder if the list has
// just opened, collects finished imports and rebuilds the cards. importing lives across frames so
// that a path keeps its SongData from one frame to the next.
engine::Routine GameApp::PlayerImports() {
    using namespace TernGames;
    SongImportQueue& queue = SongImportQueue::Instance();
    bool listWasOpen = false;
    std::vector<std::pair<std::string, std::shared_ptr<SongData>>> importing;
    for (;;) {
        for (const std::string& file : engine::Input::TakeDroppedFiles()) {
            if (queue.Enqueue(file, true))
                HintBoxWnd::Show(UILocalization::Name("making_a_chart_for_your_song"));
            else
                engine::Log::Info("import: already seen " + file);
        }
        // Each time the list opens, the music folder is looked at again for songs not imported yet.
        const bool listOpen = SongListWnd::Exist();
        // Acts only on the change from closed to open; otherwise the folder would be scanned in
        // every frame the list is up.
        if (listOpen && !listWasOpen) {
            SongDataManager& songs = SongDataManager::Instance();
            songs.ScanningSongs();
            const auto charts = engine::Paths::DataFolder() / "DIYNotes";
            for (const auto& [name, path] : songs.SongsDIY()) {
                auto chart = engine::SafeJoin(charts, name + ".txt");
                const bool deleted = engine::Prefs().GetInt("DIYremoved" + std::to_string(DIYData::SongIdOf(name)), 0) == 1;
                // A song is queued when it has a usable chart path, no chart there yet and no
                // deletion mark. A song "walk" is looked for as DIYNotes/walk.txt. Without the
                // mark, a song the player deleted would be imported again the next time the list
                // opens.
                if (chart && !engine::FileExists(*chart) && !deleted) queue.Enqueue(path, false);
            }
        }
        listWasOpen = listOpen;
        // Set when a card comes or goes or an import ends, so that progress alone doesn't rebuild
        // the list.
        bool changed = false;
        for (const auto& done : queue.Poll()) {
            changed = true;
            // Only dropped files get a refusal hint; the player didn't ask for those found by the
            // folder scan.
            if (!done.result.ok && done.dropped) HintBoxWnd::Show(UILocalization::Name(done.result.refusal));
        }
        // A card per file still on its way, its ring following the import.
        const auto pending = queue.Pending();
        std::vector<std::shared_ptr<SongData>> cards;
        for (const auto& [path, progress] : pending) {
            auto it = std::find_if(importing.begin(), importing.end(),
                                   [&](const auto& c) { return c.first == path; });
            // Reusing the object lets a card already on show follow its import, since the progress
            // below is written into that same SongData.
            std::shared_ptr<SongData> card = it != importing.end() ? it->second : nullptr;
            if (!card) {
                card = std::make_shared<SongData>();
                card->Name = std::filesystem::path(path).stem().string();
                // The id comes from the file name without its extension, by the same function that
                // names the deletion mark above.
                card->SongId = DIYData::SongIdOf(card->Name);
                card->Cover = card->Name;
                card->importing = true;
                changed = true;
            }
            // The value runs down as the import advances: progress 0.25 gives 0.75, and progress 1
            // gives 0.02 instead of 0, so it stays above zero while the file is pending.
            card->downLoadProgress = std::max(0.02f, 1.f - progress);
            cards.push_back(card);
        }
        // Catches cards that went away. If one leaves as another arrives the sizes match, but the
        // new card has already set changed.
        if (cards.size() != importing.size()) changed = true;
        importing.clear();
        // importing.size() serves as the index: it is 0 for the first card and grows by one with
        // each insertion. This relies on the clear above and on cards having the order and length
        // of pending.
        for (const auto& card : cards)
            importing.emplace_back(pending[importing.size()].first, card);
        // Handed over in every frame, even with the list closed, so a list opened later finds the
        // current cards.
        SongListWnd::SetImportingSongs(cards);
        if (changed && SongListWnd::Exist()) SongListWnd::Instance()->RefreshSongs();
        co_await engine::NextFrame();
    }
}

// Ends as soon as a tappable screen is found. The tables are checked first in each pass, so when
// both are noticed in the same frame their time is not the later one.
engine::Routine GameApp::WatchFirstScreens() {
    using namespace TernGames;
    while (m_firstTappableAt < 0) {
        if (m_tablesAt < 0) {
            const engine::GameObject* home = m_world.Find("HomeScene");
            const auto* scene = home ? home->GetComponent<TernGameLibs::HomeScene>() : nullptr;
            // The start-up scene goes once the game scene is in, so its absence then means done.
            if ((scene && scene->TablesLoaded()) || m_world.GetScene(TernGameLibs::HomeScene::kGameScene))
                m_tablesAt = GlobalFunc::SecondsSinceStart();
        }
        // The top visible window, unless it is one of the screens that only show progress.
        const auto& open = WindowManager::AllWindows();
        // Goes from the top window down, skipping hidden ones, and lets the first visible one
        // decide. A loading screen over the song list therefore means not tappable yet, whatever
        // the list itself would accept.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            IWindow& w = **it;
            if (!w.Visible()) continue;
            if (w.WindowType() == typeid(StartUpWnd) || w.WindowType() == typeid(LoadingWnd)) break;
            const engine::GameObject* go = w.WndObject();
            if (go && engine::ui::CanvasGroup::InteractableOf(go) && engine::ui::CanvasGroup::BlocksRaycastsOf(go)) {
                m_firstTappableAt = GlobalFunc::SecondsSinceStart();
                m_firstTappableScreen = w.TemplateName();
            }
            break;
        }
        if (m_firstTappableAt < 0) co_await engine::NextFrame();
    }
}

// Three waits in a row: for the game scene, for the start-up screen to close, and for a song list
// that takes taps.
engine::Routine GameApp::AfterStartUp() {
    while (!m_world.GetScene(TernGameLibs::HomeScene::kGameScene))
        co_await engine::NextFrame();
    // Set before the consent wait, so anything that reads it need not wait for the question.
    m_gameLoaded = true;
    m_gameSceneAt = TernGames::GlobalFunc::SecondsSinceStart();
    // The consent question comes once the first screen is up, never over the start-up screen.
    for (int frames = 0; TernGames::StartUpWnd::Exist() && frames < kConsentWaitFrames; ++frames)
        co_await engine::NextFrame();
    // The wait above is capped at kConsentWaitFrames frames, so a start-up screen that stays open
    // can't hold the question back for good.
    TernGames::ATTManager::RequestIfUnanswered();
    // Interactive: the song list is up, nothing over it, and it takes taps.
    for (;;) {
        if (TernGames::SongListWnd::Exist() && !TernGames::StartUpWnd::Exist()) {
            // A list without a canvas group has nothing that could refuse input, so it counts as
            // ready.
            const auto* group = TernGames::SongListWnd::Instance()->CanvasGroup();
            if (!group || (group->interactable && group->blocksRaycasts)) break;
        }
        co_await engine::NextFrame();
    }
    // Reached only once the song list has been up. When a first start leads straight into a song,
    // this time comes much later than m_firstTappableAt.
    m_interactiveAt = TernGames::GlobalFunc::SecondsSinceStart();
}
