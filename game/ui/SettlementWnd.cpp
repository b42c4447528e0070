/*
 * Runs the result screen after a song: it saves and reveals the stars, shows the coins won and
 * offers the next song, a replay or a list of locked songs. Init looks the controls up into fields
 * first, and the steps it calls afterwards read those fields. The star routine, the loaded
 * listeners and the closing tweens run on other objects, so they hold the window weakly, and
 * OnClose stops the routine and removes the listeners. Next and Replay only start a load; the
 * screen slides away and closes when the scene reports the level loaded, while Back closes it at
 * once.
 */
#include "game/ui/SettlementWnd.h"

#include <algorithm>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/data/UIConstDataManger.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GameLog.h"
#include "game/shell/SoundManager.h"
#include "game/shell/SoundTagType.h"
#include "game/ui/ComStar.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/UIMotion.h"
#include "game/ui/WindowCallback.h"

using TernGameLibs::GameLog;
using TernGameLibs::SoundTagType;

namespace TernGames {
namespace {

constexpr const char* kPage = "SettlementWnd";
// Logged by SongToLeave when a button is pressed without a current song; it says that the song to
// play is empty.
constexpr const char* kNoSong = "播放歌曲为空";

// Without a sound manager the screen simply stays silent.
void PlaySound(const char* name) {
    if (auto* sound = TernGameLibs::SoundManager::Instance()) sound->PlaySound(name);
}

void SetLabel(engine::GameObject* go, const std::string& value) {
    if (auto* text = go ? go->GetComponent<engine::ui::Text>() : nullptr) text->SetText(value);
}

// The song list fades in over the screen it returns to.
void FadeInSongList() {
    // Looks the list up by template name among all windows; if it is not there, nothing fades.
    for (const auto& w : WindowManager::AllWindows()) {
        if (!w || w->TemplateName() != "SongListWnd") continue;
        engine::ui::CanvasGroup* group = engine::ui::CanvasGroup::Of(w->WndObject());
        if (!group) return;
        // Only a fully visible list is reset to 0. One caught in the middle of a fade, say at 0.4,
        // carries on from there instead of blinking out.
        if (group->alpha >= 1.f) group->alpha = 0.f;
        // The list may be destroyed while the tween runs. The getter then answers with the end
        // value and the setter does nothing.
        engine::Ref<engine::ui::CanvasGroup> ref(group);
        engine::TweenManager::Of(group->GetWorld())
            .To([ref] { return ref ? ref->alpha : 1.f; },
                [ref](float a) {
                    if (ref) ref->alpha = a;
                },
                1.f, UIConstDataManger::Instance().UI_Fade_Time())
            .SetTarget(group);
        return;
    }
}

} // namespace

// Sets up the controls, then returns the character to idle at its original position; Init has
// already turned it to this screen's angle. The position is reset even when there is no current
// player.
bool SettlementWnd::OnOpen() {
    UIMotion::FadeIn(WndObject());
    if (engine::GameObject* top = Control("Top")) UIMotion::PopIn(top, 0.92f);
    Init();
    PlayerMgr& roster = PlayerMgr::Instance();
    if (IPlayer* player = roster.CurrentPlayer()) player->Idle();
    roster.SetPlayerPos(roster.PlayerOriPos);
    return Window::OnOpen();
}

bool SettlementWnd::OnClose() {
    // The routine belongs to the component that started it, so it has to be stopped there, and
    // that component may already be gone. Clearing the handle makes IsCountingStars answer false
    // from here on.
    if (m_starCor) {
        if (engine::Component* owner = m_starCorOwner.Get()) owner->StopRoutine(m_starCor);
        m_starCor = {};
    }
    // The window may close before the camera rig or a level arrives, so both listeners come off
    // here.
    if (GameScene* scene = GameScene::Instance()) scene->LoadedAction.Remove(m_onLoadedGame);
    CameraMgr::Instance().CmCameraLoadedAction.Remove(m_onCmCameraLoaded);
    return Window::OnClose();
}

// The handle stays set after the routine has run to its end, so the scheduler is asked as well.
// The owner must still exist because the scheduler is reached through its world.
bool SettlementWnd::IsCountingStars() const {
    engine::Component* owner = m_starCorOwner.Get();
    return owner && m_starCor && owner->GetWorld().Routines().IsRunning(m_starCor);
}

// Copes with a missing song: the error is logged, the analytics are skipped, the name is left
// blank and there is no next song to offer.
void SettlementWnd::Init() {
    GameManager* gm = GameManager::Instance();
    std::shared_ptr<SongData> song = gm ? gm->CurrentSongData() : nullptr;
    if (!song) GameLog::Error("SettlementWnd: no current song");

    // The song can only have come from the game manager, so inside this block the manager is not
    // null.
    if (song) {
        AnalyticDataHelper::SetPageShow(
            kPage, {{"song_id", song->SongId}, {"song_name", song->Name}, {"process", song->process}},
            song->SongId);
        // The duration is multiplied by 1000 before it is sent: 95.5 goes out as 95500.
        AnalyticDataHelper::GameFinish({{"song_name", song->Name},
                                        {"song_id", song->SongId},
                                        {"process", song->process},
                                        {"star", gm->StarCount},
                                        {"game_duration", song->duration_time * 1000.f}});
    }

    engine::GameObject* starPanel = Control("StarPanel");
    // The controls count from 1 and the array from 0, so "Star1" fills slot 0. A missing star
    // leaves its slot empty; the routine still waits and plays the sound for it.
    for (int i = 0; i < kMaxStars; ++i) {
        const std::string name = "Star" + std::to_string(i + 1);
        engine::GameObject* go = starPanel ? Control(name, starPanel) : nullptr;
        ComStar* star = go ? go->GetComponent<ComStar>() : nullptr;
        if (!star) GameLog::Error("SettlementWnd: no star " + name);
        m_comStar[static_cast<size_t>(i)].Reset(star);
    }

    SetLabel(Control("SongNameText"), song ? song->Name : "");
    m_lastPlaySongData = song;

    // This one object serves twice: as the list to fill and as the rectangle that slides away at
    // the end.
    engine::GameObject* listGo = Control("ScrollViewExpand");
    m_scrollViewExpand.Reset(listGo ? listGo->GetComponent<ScrollViewExpand>() : nullptr);
    WireButton("BackBtn", &SettlementWnd::OnBackBtn);
    WireButton("ReplayBtn", &SettlementWnd::OnReplayBtn);
    m_settlementBgGo.Reset(Control("SettlementBg"));
    m_scrollViewRts.Reset(listGo ? engine::ui::RectTransform::Of(listGo) : nullptr);
    engine::GameObject* top = Control("Top");
    m_topRts.Reset(top ? engine::ui::RectTransform::Of(top) : nullptr);
    m_bottomGo.Reset(Control("Bottom"));

    // Looked up once and kept, so the button's appearance and its press refer to the same song.
    m_nextLockSongData = song ? SongDataManager::Instance().GetNextMusic(song) : nullptr;

    engine::GameObject* cheer = Control("CheerEffect");
    // Inactive children are searched too, because the effect's object may stay switched off until
    // StarRoutine turns it on.
    m_cheerEffect.Reset(cheer ? cheer->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr);

    LocalizationText::Set(Control("ListTitle"), "try_these_songs");
    if (engine::GameObject* next = Control("NextBtn"))
        LocalizationText::Set(Control("Text", next), "next_song");

    // From here on the steps use the fields set above: the stars and cheer effect, the finished
    // song, the next song, the list and the top panel.
    InitScore();
    InitStarCnt();
    CheckNextBtn();
    InitScrollView();
    LoadCMCamera();
    ResetPlayerUI();
    AddLoadGameListener();
    CheckPlatform();
}

// A missing button is logged and skipped, so the others keep working.
void SettlementWnd::WireButton(const char* name, void (SettlementWnd::*handler)()) {
    engine::GameObject* go = Control(name);
    auto* button = go ? go->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) {
        GameLog::Error(std::string("SettlementWnd: no button ") + name);
        return;
    }
    button->onClick.Add(WindowCallback<SettlementWnd>::Plain(this, handler));
}

// Has the host update the coins, then shows what this game added, 12 as "+12". Without a game
// manager the label reads "+0".
void SettlementWnd::InitScore() {
    GameManager* gm = GameManager::Instance();
    if (gm) gm->Host().UpdateCoin();
    SetLabel(Control("CoinText"), "+" + std::to_string(gm ? gm->CoinAddThisGame : 0));
}

// The count is stored on the song before the reveal starts, so closing the window halfway through
// loses nothing. All stars are switched off first and the routine lights them one by one.
void SettlementWnd::InitStarCnt() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const int stars = gm->StarCount;
    if (m_lastPlaySongData) m_lastPlaySongData->SetStarNum(stars);
    for (auto& s : m_comStar)
        if (ComStar* star = s.Get()) star->ActiveStar(false);
    // Started on the game manager rather than on the window, which is why the owner is remembered
    // next to the handle: OnClose needs both to stop it.
    m_starCor = gm->StartRoutine(StarRoutine(weak_from_this(), m_comStar, stars, m_cheerEffect));
    m_starCorOwner.Reset(m_starCor ? gm : nullptr);
}

// Every argument is taken by value because the routine goes on after its caller has returned; a
// reference would dangle after the first wait. The weak pointer and the Refs let the window, the
// stars and the effect disappear meanwhile.
engine::Routine SettlementWnd::StarRoutine(std::weak_ptr<IWindow> window,
                                           std::array<engine::Ref<ComStar>, kMaxStars> stars, int starCount,
                                           engine::Ref<engine::ParticleSystem> cheer) {
    // A window object that still exists may already have lost its game object, so both are
    // checked.
    auto open = [&window] {
        auto w = window.lock();
        return w && w->WndObject();
    };
    int i = 0;
    // With two stars it waits, lights the first, waits again and lights the second. With none the
    // loop is skipped and the closing sound plays without a wait.
    while (i < starCount && i < kMaxStars) {
        co_await engine::WaitSeconds(kStarInterval);
        // The window may have closed during the wait, so this is checked again after each one,
        // before anything is lit or played.
        if (!open()) co_return;
        if (ComStar* star = stars[static_cast<size_t>(i)].Get()) star->ActiveStar(true);
        PlaySound(SoundTagType::Settlement_Star);
        ++i;
    }
    if (!open()) co_return;
    // The cheer is kept for a full set of stars; one star short ends with the other sound.
    if (starCount == kMaxStars) {
        if (engine::ParticleSystem* fx = cheer.Get()) {
            fx->GetGameObject()->SetActive(true);
            fx->Play();
        }
        PlaySound(SoundTagType::cheer);
    } else {
        PlaySound(SoundTagType::Settlement_Fail);
    }
}

// Shows the button in one of two looks: with the ad image and its background when the next song is
// still locked, with the plain background when it is unlocked.
void SettlementWnd::CheckNextBtn() {
    engine::GameObject* btn = Control("NextBtn");
    if (!btn) {
        GameLog::Error("SettlementWnd: no button NextBtn");
        return;
    }
    WireButton("NextBtn", &SettlementWnd::OnNextBtn);
    // Nothing outside the finished song's place that is not VIP-locked: no next button to offer.
    if (!m_nextLockSongData) {
        btn->SetActive(false);
        return;
    }
    btn->SetActive(true);
    engine::GameObject* adImg = Control("AdImg", btn);
    engine::GameObject* bgAd = Control("BgAd", btn);
    engine::GameObject* bgNoAd = Control("BgNoAd", btn);
    const bool locked = !m_nextLockSongData->IsUnLock();
    if (adImg) adImg->SetActive(locked);
    if (bgAd) bgAd->SetActive(locked);
    if (bgNoAd) bgNoAd->SetActive(!locked);
    // With the ad image off, the label moves to x 0 and keeps its height.
    if (!locked)
        if (engine::GameObject* text = Control("Text", btn)) {
            auto* rt = engine::ui::RectTransform::Of(text);
            rt->SetAnchoredPosition({0.f, rt->GetAnchoredPosition().y});
        }
}

// Hands the locked songs, chosen with regard to the one just played, to the list as table items,
// leaving out null entries. The cards appear a moment later because the list delays its append.
void SettlementWnd::InitScrollView() {
    ScrollViewExpand* view = m_scrollViewExpand.Get();
    if (!view) {
        GameLog::Warn("SettlementWnd: no song list view under ScrollViewExpand; no songs to try");
        return;
    }
    std::vector<std::shared_ptr<ITableItem>> items;
    for (const auto& s : SongDataManager::Instance().GetAllLockMusic(m_lastPlaySongData))
        if (s) items.push_back(s);
    view->SetTableItems(items);
}

// The listener is added before the load is requested, so a rig that is ready within that call is
// still noticed.
void SettlementWnd::LoadCMCamera() {
    std::weak_ptr<IWindow> self = weak_from_this();
    // Owned by the window's object: if the rig arrives after the window is gone, nothing runs.
    m_onCmCameraLoaded = engine::Action::Owned(WndObject(), [self] {
        if (auto w = WindowCallback<SettlementWnd>::Live(self)) w->OnCmCameraLoaded();
    });
    CameraMgr& cameras = CameraMgr::Instance();
    cameras.CmCameraLoadedAction.Add(m_onCmCameraLoaded);
    cameras.LoadCMCamera();
}

// Works once: the listener is removed first, so a rig loaded later does not switch to the UI view
// through this window again.
void SettlementWnd::OnCmCameraLoaded() {
    CameraMgr& cameras = CameraMgr::Instance();
    cameras.CmCameraLoadedAction.Remove(m_onCmCameraLoaded);
    if (::CMCamera* rig = cameras.CMCamera()) rig->SetCameraUI();
}

void SettlementWnd::ResetPlayerUI() {
    PlayerMgr::Instance().SetPlayerAngle(kPlayerAngle);
}

// Kept in a field because OnClose needs the same action to remove it. It is the only thing here
// that starts the slide away, so without a scene the window stays until Back is pressed.
void SettlementWnd::AddLoadGameListener() {
    std::weak_ptr<IWindow> self = weak_from_this();
    m_onLoadedGame = engine::Action::Owned(WndObject(), [self] {
        if (auto w = WindowCallback<SettlementWnd>::Live(self)) w->OnLoadedGame();
    });
    GameScene* scene = GameScene::Instance();
    if (!scene) {
        GameLog::Warn("SettlementWnd: no game scene; the screen will not slide away on its own");
        return;
    }
    scene->LoadedAction.Add(m_onLoadedGame);
}

// Adjusts the layout only on screens at least twice as tall as wide: 1080 by 2160 is moved, 1080
// by 1920 is left as it is.
void SettlementWnd::CheckPlatform() {
    if (engine::Screen::Height() < 2 * engine::Screen::Width()) return;
    engine::GameObject* top = m_topRts ? m_topRts->GetGameObject() : nullptr;
    if (!top) return;
    for (const char* name : {"NameBg", "StarPanel", "CoinImg", "CoinText"}) {
        engine::GameObject* go = Control(name, top);
        if (!go) continue;
        auto* rt = engine::ui::RectTransform::Of(go);
        rt->SetAnchoredPosition(rt->GetAnchoredPosition() - glm::vec2(0.f, kTallScreenDrop));
    }
    // The list's panel hangs from the screen's top edge (its backdrop bleeds under a notch) while the coin
    // row above it keeps to the safe area: its top comes down by the row's drop and the notch, the list by
    // the drop, each keeping its bottom, so the coins stay clear of the panel's edge.
    const engine::ui::Canvas* canvas = WndObject() ? WndObject()->GetComponentInParent<engine::ui::Canvas>() : nullptr;
    // Screen sizes are in pixels and the layout in canvas units, so the notch is divided by the
    // scale; a missing or zero scale counts as 1.
    const float scale = canvas && canvas->ScaleFactor() > 0.f ? canvas->ScaleFactor() : 1.f;
    const glm::vec4 safe = engine::Screen::SafeArea();
    // The safe area's bottom plus its height is its top edge. On a 2400 pixel screen with that
    // edge at 2300 the notch is 100 pixels, or 50 units at scale 2.
    const float notch = std::max(0.f, static_cast<float>(engine::Screen::Height()) - (safe.y + safe.w)) / scale;
    // For a rectangle with its pivot at mid-height, losing some height and dropping by half of it
    // moves only the top edge. Lowering by 40 turns a height of 600 into 560 and drops the centre
    // by 20, so the bottom stays put.
    auto lowerTop = [](engine::GameObject* go, float by) {
        if (!go) return;
        auto* rt = engine::ui::RectTransform::Of(go);
        rt->SetSizeDelta(rt->GetSizeDelta() - glm::vec2(0.f, by));
        rt->SetAnchoredPosition(rt->GetAnchoredPosition() - glm::vec2(0.f, by * 0.5f));
    };
    lowerTop(Control("ListPanel"), kTallScreenDrop + notch);
    lowerTop(Control("ScrollViewExpand"), kTallScreenDrop);
}

// The shared guard of Next and Replay. Null means the press is to be ignored; when a song is
// returned, gm is set and not null, so callers use it unchecked.
std::shared_ptr<SongData> SettlementWnd::SongToLeave(GameManager*& gm) {
    gm = GameManager::Instance();
    std::shared_ptr<SongData> current = gm ? gm->CurrentSongData() : nullptr;
    if (!current) {
        GameLog::Error(kNoSong);
        return nullptr;
    }
    // A second tap while the level loads would only unmark the song being loaded.
    if (gm->IsLoadAndEnterGame()) {
        GameLog::Debug("SettlementWnd: a level is loading already");
        return nullptr;
    }
    return current;
}

// The click is reported under the finished song's id, not the next one's, and only once the guard
// has let it through.
void SettlementWnd::OnNextBtn() {
    GameManager* gm = nullptr;
    std::shared_ptr<SongData> current = SongToLeave(gm);
    if (!current) return;
    AnalyticDataHelper::SetButtonClick(kNextButtonId, kPage, current->SongId);
    PlayNextUnlockSong();
}

// Without a next song it stops before changing anything, so the finished song keeps its IsPlay
// mark.
void SettlementWnd::PlayNextUnlockSong() {
    GameManager* gm = GameManager::Instance();
    std::shared_ptr<SongData> current = gm ? gm->CurrentSongData() : nullptr;
    if (!gm || !m_nextLockSongData) {
        GameLog::Error("SettlementWnd: no next song to play");
        return;
    }
    if (current) current->IsPlay = false;
    // The load makes it the current song and remembers the finished one to fall back to.
    gm->InitCurrentSongData(m_nextLockSongData);
}

// Loads the same song again, with its mark cleared first as for the next song. The window stays
// open until the level has loaded.
void SettlementWnd::OnReplayBtn() {
    GameManager* gm = nullptr;
    std::shared_ptr<SongData> current = SongToLeave(gm);
    if (!current) return;
    current->IsPlay = false;
    gm->InitCurrentSongData(current);
}

void SettlementWnd::OnBackBtn() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->IsLoadAndEnterGame()) {
        // The level chosen here is loading; the screen leaves with it.
        GameLog::Debug("SettlementWnd: back ignored while a level loads");
        return;
    }
    // The callback captures nothing from this window, because the window closes right after and
    // the list may finish opening later.
    if (gm) gm->Host().OpenSongListWnd(engine::Action([] { FadeInSongList(); }));
    Close();
}

// The flag lets only the first loaded signal through; a second one would start another pair of
// tweens and another close.
void SettlementWnd::OnLoadedGame() {
    if (m_slidingAway) return;
    m_slidingAway = true;
    // The bottom row and the background vanish at once; only the top panel and the list slide.
    if (engine::GameObject* go = m_bottomGo.Get()) go->SetActive(false);
    if (engine::GameObject* go = m_settlementBgGo.Get()) go->SetActive(false);

    std::weak_ptr<IWindow> self = weak_from_this();
    // The serial is compared again when the slide ends. If the window carries a different one by
    // then, this late close leaves it alone.
    const uint64_t serial = Serial();
    engine::Action close([self, serial] {
        if (auto w = self.lock(); w && w->WndObject() && w->Serial() == serial) w->Close();
    });
    engine::TweenManager& tweens = engine::TweenManager::Of(WndObject()->GetWorld());
    // The tween outlives this call, so it holds the rectangle through a Ref and does nothing once
    // that is gone.
    auto slide = [&tweens](engine::ui::RectTransform* rt, glm::vec2 to, float time) {
        engine::Ref<engine::ui::RectTransform> ref(rt);
        return tweens
            .To([ref] { return ref ? ref->GetAnchoredPosition() : glm::vec2(0.f); },
                [ref](glm::vec2 p) {
                    if (ref) ref->SetAnchoredPosition(p);
                },
                to, time)
            .SetTarget(rt);
    };
    engine::ui::RectTransform* top = m_topRts.Get();
    engine::ui::RectTransform* list = m_scrollViewRts.Get();
    // The tweens target the window's own objects, so a window closed meanwhile takes them along.
    if (top) {
        engine::Tween t = slide(top, kTopAway, kTopAwayTime);
        // The close hangs on exactly one thing: the list's slide if there is a list, else the
        // top's, else it happens right away.
        if (!list) t.OnComplete(close);
    }
    if (list) slide(list, kListAway, kListAwayTime).OnComplete(close);
    if (!top && !list) close();
}

} // namespace TernGames
