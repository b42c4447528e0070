/*
 * Carries out the level's requests by passing them to the windows, the game scene and the coin
 * flights. Install makes this object the game manager's host, and the level's calls then arrive
 * through the overrides. Windows are looked up at each call and skipped when they do not exist, so
 * most calls are harmless in any state. The resource bar is the one piece of UI owned here:
 * ShowCommonUi creates it and lends it to the scene and the flight manager, and the destructor
 * takes back the flight manager's providers.
 */
#include "game/ui/GameScreens.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"
#include "game/level/ResourceTrackMoverManager.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/GameLog.h"
#include "game/data/UILocalization.h"
#include "game/ui/HintBoxWnd.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/StartUpWnd.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/UIRoot.h"

namespace TernGames {

using TernGameLibs::GameLog;

namespace {
constexpr float kFlightDepth = 10.f; // coin flights travel this far in front of the UI camera
constexpr float kFlightRise = 0.6f;        // a box's coin starts this far above the main canvas
constexpr float kFlightStartAngle = 270.f; // pitched to head straight up
} // namespace

// Defined here, where UIResourceBar is a complete type. The header only declares it, and the
// unique_ptr member needs the full type to destroy the bar.
GameScreens::GameScreens() = default;

GameScreens::~GameScreens() {
    if (m_installed)
        if (GameManager* gm = GameManager::TryInstance())
            if (&gm->Host() == this) gm->SetHost(nullptr);
    // targetProvider holds a raw pointer to the resource bar. Members are destroyed after this
    // body has run, so clearing the providers here means no flight can ask for a bar that is gone.
    if (auto* flights = ResourceTrackMoverManager::TryInstance()) {
        flights->targetProvider = {};
        flights->cameraProvider = {};
    }
}

void GameScreens::Install() {
    if (GameManager* gm = GameManager::Instance()) {
        gm->SetHost(this);
        m_installed = true;
    }
}

void GameScreens::OpenPrepareWnd(engine::Action onOpen) {
    GlobalFunc::OpenWnd<PrepareWnd>(std::move(onOpen));
}

void GameScreens::OpenIngameWnd() {
    // Opened while loading and hidden until play starts, so the first frame of the run has it ready.
    GlobalFunc::OpenWnd<IngameWnd>(engine::Action([] {
        // Hidden by the open callback, not after the OpenWnd call, so it works whenever the window
        // finishes opening. ShowIngameWnd brings it back.
        if (IngameWnd::Exist()) IngameWnd::Instance()->Hide();
    }));
}

void GameScreens::ShowIngameWnd() {
    if (IngameWnd::Exist()) IngameWnd::Instance()->Show();
}

void GameScreens::HideIngamePauseButton() {
    if (IngameWnd::Exist()) IngameWnd::Instance()->SetPauseBtnActive(false);
}

void GameScreens::UpdateProgress(float value, float passTime) {
    if (IngameWnd::Exist()) IngameWnd::Instance()->UpdateProgress(value, passTime);
}

// Each window is tested by itself, since a level can end with the pause or revive screen open or
// with neither.
void GameScreens::CloseLevelWindows() {
    if (IngameWnd::Exist()) IngameWnd::Instance()->Close();
    if (PauseWnd::Exist()) PauseWnd::Instance()->Close();
    if (ReviveWnd::Exist()) ReviveWnd::Instance()->Close();
}

void GameScreens::OpenReviveWnd() {
    GlobalFunc::OpenWnd<ReviveWnd>();
}

void GameScreens::OpenSettlementWnd() {
    GlobalFunc::OpenWnd<SettlementWnd>();
}

namespace {
// The profile notice goes up once a world.
struct ProfileNoticeShown {};

// A damaged profile that was restored or started afresh, or one that is not being saved, is told in the
// game as well as on the terminal.
void ShowProfileNotice() {
    engine::World* world = engine::World::Current();
    // The empty ProfileNoticeShown type serves as a marker: once it is registered as a service of
    // this world, later openings of the song list return here. A new world starts without it.
    if (!world || world->FindService<ProfileNoticeShown>()) return;
    const engine::PreferenceStore* prefs = world->FindService<engine::PreferenceStore>();
    if (!prefs) return;
    using Outcome = engine::PreferenceOpenReport::Outcome;
    const engine::PreferenceOpenReport& r = prefs->OpenReport();
    std::string text;
    if (r.outcome == Outcome::Restored) text = UILocalization::Name("profile_restored_from_copy", r.copyTime);
    if (r.outcome == Outcome::StartedAfresh) text = UILocalization::Name("profile_started_afresh");
    if (r.outcome == Outcome::ReadOnly) text = UILocalization::Name("profile_not_saved");
    // Other outcomes leave the text empty and return before the marker is set, so the report is
    // looked at again the next time the list opens.
    if (text.empty()) return;
    world->Service<ProfileNoticeShown>();
    HintBoxWnd::Show(text);
}
} // namespace

void GameScreens::OpenSongListWnd(engine::Action onOpen) {
    // A first start that failed never reached the camera that closes the start-up screen: the list would
    // open under it.
    CloseStartUpWnd();
    GlobalFunc::OpenWnd<SongListWnd>(std::move(onOpen));
    ShowProfileNotice();
}

// Makes the list usable again after a failed load: input first, then the current song's music.
void GameScreens::AfterLoadFailSongListOpened() {
    SetSongListInput(true);
    if (SongListWnd::Exist()) SongListWnd::Instance()->PlayCurrentMusic();
}

void GameScreens::ShowHint(const std::string& textKey) {
    HintBoxWnd::ShowKey(textKey);
}

void GameScreens::HideLoadingAndCloseSettlement() {
    if (LoadingWnd::Exist()) LoadingWnd::Instance()->Hide();
    if (SettlementWnd::Exist()) SettlementWnd::Instance()->Close();
}

void GameScreens::ShowCommonUi() {
    UIRoot* root = UIRoot::Ensure();
    if (!root) return;
    root->CreateCommonComponent();
    // Created on the first call and kept after that, so calling again is fine. The pointers handed
    // out below stay valid because the bar is not replaced while this object lives.
    if (!m_resourceBar) m_resourceBar = UIItem::Create<UIResourceBar>(root->SafeLayer(ECanvasLayer::Common));
    if (GameScene* scene = GameScene::Instance())
        scene->SetResourceBar(engine::Ref<UIResourceBar>(m_resourceBar.get()));
    if (auto* flights = ResourceTrackMoverManager::Instance()) {
        UIResourceBar* bar = m_resourceBar.get();
        // The bar is captured as a pointer, which is why the destructor must clear this provider.
        // The camera provider captures nothing and looks the UI root up at each call, giving null
        // when there is none.
        flights->targetProvider = [bar] { return bar ? bar->GetDiamondTF() : nullptr; };
        flights->cameraProvider = [] {
            UIRoot* r = UIRoot::Instance();
            return r ? r->MainUICamera() : nullptr;
        };
    }
}

void GameScreens::OpenSongListFromScene() {
    OpenSongListWnd({});
}

// Both flags move together: blocksRaycasts decides whether the list catches touches, interactable
// whether its controls respond to them.
void GameScreens::SetSongListInput(bool receive) {
    if (!SongListWnd::Exist()) return;
    if (engine::ui::CanvasGroup* group = SongListWnd::Instance()->CanvasGroup()) {
        group->blocksRaycasts = receive;
        group->interactable = receive;
    }
}

void GameScreens::OpenLoadingWnd() {
    GlobalFunc::OpenWnd<LoadingWnd>();
}

void GameScreens::HideLoadingWnd() {
    if (LoadingWnd::Exist()) LoadingWnd::Instance()->Hide();
}

// True for a hidden loading window as well, since HideLoadingWnd hides it without closing it.
bool GameScreens::HasLoadingWnd() {
    return LoadingWnd::Exist();
}

// With no loading window there is no bar to wait for, so the value is 1 and not 0.
float GameScreens::LoadingSliderValue() {
    return LoadingWnd::Exist() ? LoadingWnd::Instance()->GetSliderValue() : 1.f;
}

void GameScreens::SetLoadingSlider(float value) {
    if (LoadingWnd::Exist()) LoadingWnd::Instance()->UpdateSlider(value);
}

void GameScreens::SetLoadingBackBtnActive(bool active) {
    if (LoadingWnd::Exist()) LoadingWnd::Instance()->SetBackBtnActive(active);
}

bool GameScreens::HasPrepareWnd() {
    return PrepareWnd::Exist();
}

void GameScreens::CloseStartUpWnd() {
    if (StartUpWnd::Exist()) StartUpWnd::Instance()->Close();
}

void GameScreens::LoadSongData() {
    if (GameScene* scene = GameScene::Instance())
        scene->LoadSongData();
    else
        GameLog::Error("LoadSongData: no game scene");
}

void GameScreens::UnloadActiveScene() {
    if (GameScene* scene = GameScene::Instance()) scene->UnloadActiveScene();
}

void GameScreens::StopCheckLoaded() {
    if (GameScene* scene = GameScene::Instance()) scene->StopCheckLoaded();
}

// The action joins the scene's LoadedAction list and does not run here. Without a game scene it is
// not kept for later.
void GameScreens::AddLoadedAction(engine::Action action) {
    if (GameScene* scene = GameScene::Instance()) scene->LoadedAction.Add(std::move(action));
}

void GameScreens::CoinFlight(engine::Action onArrive) {
    auto* flights = ResourceTrackMoverManager::Instance();
    if (!flights) {
        // With nothing to fly the coin, the arrival action runs at once, so whatever waits for the
        // coin still goes ahead.
        onArrive();
        return;
    }
    // From just above the main canvas's centre (where the runner is), launched straight up, to the coin
    // counter. The canvas stands at the flights' depth in front of the UI camera that draws them.
    glm::vec3 from(0.f);
    UIRoot* root = UIRoot::Instance();
    if (engine::Camera* cam = root ? root->MainUICamera() : nullptr) {
        const glm::vec4 r = cam->PixelRect();
        // The rectangle is x, y, width, height, so this is the middle of the camera's view. For 0,
        // 0, 1080, 1920 the screen point is 540, 960 at depth 10, which is then turned into a
        // world position.
        from = cam->ScreenToWorldPoint({r.x + r.z * 0.5f, r.y + r.w * 0.5f, kFlightDepth});
    }
    // Applied with or without a camera: lacking one, the flight starts kFlightRise above the world
    // origin.
    from.y += kFlightRise;
    flights->CreateDiamondOrReviveCoinTrackMover(0, 1, from, std::move(onArrive), kFlightStartAngle);
}

void GameScreens::UpdateCoin() {
    // Before ShowCommonUi has made the bar there is no counter to refresh, and the call does
    // nothing.
    if (m_resourceBar) m_resourceBar->UpdateCoin();
}

} // namespace TernGames
