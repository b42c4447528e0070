/*
 * Fills the song menu and stands the current character in the 3D scene behind it. OnOpen finds the
 * controls, lists the songs and registers handlers for a change of character and a finished level
 * load. A ChangePlayer message starts WaitForPlayer on the game manager, which waits for the
 * character and the layout, places the figure at the PlayerPos rectangle and has FrameRig solve
 * the camera offset. A loaded level runs EnterGameScene, which slides the parts away and closes
 * the window. Callbacks and the routine hold the window weakly and re-check it through LiveList,
 * because they can outlast it.
 */
#include "game/ui/SongListWnd.h"

#include <cmath>

#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/data/ActorData.h"
#include "game/data/SongDataManager.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/MusicCtrl.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SelectPlayer.h"
#include "game/ui/SettingsWnd.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

using TernGameLibs::GameLog;

namespace {
// Gives null both when the window object is gone and when it still exists without its WndObject,
// so one test covers a closed list. The cast is unchecked: pass only handles made from a
// SongListWnd.
std::shared_ptr<SongListWnd> LiveList(const std::weak_ptr<IWindow>& weak) {
    auto w = std::static_pointer_cast<SongListWnd>(weak.lock());
    return w && w->WndObject() ? w : nullptr;
}

// Soft vertical fades behind the title and the list, so the 3D scene shows through in between.
void EnsureFadeSprites() {
    // Each sprite is registered under its name once; later openings find it and skip the pixel
    // work.
    for (const bool down : {true, false}) {
        const char* name = down ? "songlist_fade_down" : "songlist_fade_up";
        if (engine::ui::SpriteLibrary::Find(name)) continue;
        engine::Image img;
        img.width = 4;
        img.height = 128;
        img.rgba.resize(static_cast<size_t>(img.width * img.height) * 4);
        for (int y = 0; y < img.height; ++y) {
            const float t = static_cast<float>(y) / static_cast<float>(img.height - 1); // 0 at the top row
            const float k = down ? 1.f - t : t;
            // Smoothstep easing makes the fade flat at both ends. For the down sprite, the top row
            // has k = 1 and alpha 255, k = 0.5 would give 127.5, rounded to 128, and the bottom
            // row has k = 0 and alpha 0.
            const auto a = static_cast<uint8_t>(std::lround(255.f * k * k * (3.f - 2.f * k)));
            for (int x = 0; x < img.width; ++x) {
                const size_t i =
                    (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
                img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
                img.rgba[i + 3] = a;
            }
        }
        engine::ui::SpriteLibrary::Register(name, std::move(img));
    }
}

// A missing control gives an empty handle instead of a crash, so code that uses these handles has
// to test Get() first.
template <class T> engine::Ref<T> ChildComponent(engine::GameObject* go) {
    return engine::Ref<T>(go ? go->GetComponent<T>() : nullptr);
}
} // namespace

void SongListWnd::OnSettingsBtn(engine::ui::PointerEventData& /*e*/) {
    GlobalFunc::OpenWnd<SettingsWnd>();
}

bool SongListWnd::OnOpen() {
    EnsureFadeSprites();
    m_scrollViewExpand = ChildComponent<ScrollViewExpand>(Control("ScrollViewExpand"));
    m_playerPos = ChildComponent<engine::ui::RectTransform>(Control("PlayerPos"));
    m_scrollViewRts = ChildComponent<engine::ui::RectTransform>(Control("ScrollViewExpand"));
    m_topRts = ChildComponent<engine::ui::RectTransform>(Control("Top"));
    m_bgGo.Reset(Control("Bg"));
    m_selectPlayer = ChildComponent<SelectPlayer>(Control("SelectPlayer"));
    m_selectPlayerRts = ChildComponent<engine::ui::RectTransform>(Control("SelectPlayer"));

    // Reset on opening, so that the RefreshSongs below takes the first-listing path.
    m_listed = false;
    RefreshSongs();
    LocalizationText::Set(Control("Tagline"), "pick_a_song_tap_to_play");
    if (engine::GameObject* settings = Control("SettingsBtn")) {
        EventTriggerListener::Get(settings)->onPointerClick.Add(
            WindowCallback<SongListWnd>::Pointer(this, &SongListWnd::OnSettingsBtn));
        // Tall screens bring the coin bar's play button down over where the gear sits: it goes below.
        if (engine::Screen::Height() >= 2 * engine::Screen::Width())
            if (auto* rt = engine::ui::RectTransform::Of(settings))
                rt->SetAnchoredPosition({rt->GetAnchoredPosition().x, UIResourceBar::kTallScreenY - 140.f});
    }
    FadeShow();

    if (GameCamera* cam = GameCamera::Instance()) cam->SetActve(true);
    PlayCurrentMusic();

    // The handlers capture this weak handle and not the window itself, so a registered handler
    // neither keeps the list alive nor reaches into a closed one.
    std::weak_ptr<IWindow> weak = weak_from_this();
    m_onChangePlayer = engine::MessageBus::Listener([weak](const std::any& arg) {
        if (auto w = LiveList(weak)) w->OnChangePlayer(arg);
    });
    WndObject()->GetWorld().Bus().AddListener("ChangePlayer", m_onChangePlayer);
    m_onCmCameraLoaded = engine::Action([weak] {
        if (auto w = LiveList(weak)) w->OnCmCameraLoaded();
    });
    m_enterGameScene = engine::Action([weak] {
        if (auto w = LiveList(weak)) w->EnterGameScene();
    });

    // Comes after the listener is added, so a ChangePlayer message sent from inside this call
    // would be heard.
    if (SelectPlayer* selector = m_selectPlayer.Get()) selector->CheckUsedPlayer();

    if (GameScene* scene = GameScene::Instance()) {
        scene->LoadedAction.Add(m_enterGameScene);
        // Records that the scene holds the handler, so that EnterGameScene and OnClose between
        // them take it off just once.
        m_enterGameSceneAdded = true;
    } else {
        GameLog::Warn("SongListWnd: no game scene; a level load will not close the list");
    }
    return Window<SongListWnd>::OnOpen();
}

void SongListWnd::OnActive() {
    AnalyticDataHelper::SetPageShow("SongListWnd", {}, 0);
    Window<SongListWnd>::OnActive();
}

bool SongListWnd::OnClose() {
    if (engine::GameObject* go = WndObject())
        go->GetWorld().Bus().RemoveListener("ChangePlayer", m_onChangePlayer);
    // OnCmCameraLoaded normally takes itself off; this covers a list that closes before the camera
    // has loaded.
    CameraMgr::Instance().CmCameraLoadedAction.Remove(m_onCmCameraLoaded);
    if (m_enterGameSceneAdded) {
        m_enterGameSceneAdded = false;
        if (GameScene* scene = GameScene::Instance())
            scene->LoadedAction.Remove(m_enterGameScene);
        else
            GameLog::Warn("SongListWnd: no game scene to take the level handler from");
    }
    return Window<SongListWnd>::OnClose();
}

namespace {
std::vector<std::shared_ptr<SongData>>& ImportingSongs() {
    // Shared by all list windows and kept between openings, so an import under way still has its
    // cards when the menu is opened again.
    static std::vector<std::shared_ptr<SongData>> songs;
    return songs;
}
} // namespace

// Replaces the whole set, and an empty vector clears it. An open list shows the change only at its
// next RefreshSongs.
void SongListWnd::SetImportingSongs(std::vector<std::shared_ptr<SongData>> songs) {
    ImportingSongs() = std::move(songs);
}

void SongListWnd::RefreshSongs() {
    ScrollViewExpand* view = m_scrollViewExpand.Get();
    if (!view) {
        GameLog::Error("SongListWnd: no ScrollViewExpand");
        return;
    }
    std::vector<std::shared_ptr<ITableItem>> items;
    for (const auto& song : ImportingSongs())
        if (song) items.push_back(song);
    for (const auto& song : SongDataManager::Instance().GetDIYSongs())
        if (song && song->IsDIY()) items.push_back(song);
    for (const auto& song : SongDataManager::Instance().GetAllItem())
        if (song) items.push_back(song);
    // The first listing comes in a moment after the list opens; a later one replaces it at once.
    if (m_listed)
        view->ReplaceTableItems(items);
    else
        view->SetTableItems(items);
    m_listed = true;
}

void SongListWnd::ShowPlayer() {
    if (SelectPlayer* selector = m_selectPlayer.Get()) selector->CheckUsedPlayer();
}

void SongListWnd::UnShowBg() {
    if (engine::GameObject* bg = m_bgGo.Get()) bg->SetActive(false);
}

void SongListWnd::PlayCurrentMusic() {
    MusicCtrl::Create()->PlayCurrentMusic();
}

void SongListWnd::OnChangePlayer(const std::any&) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The game manager runs the routine, so it can go on after the list closes; that is why it
    // gets a weak handle.
    gm->StartRoutine(WaitForPlayer(weak_from_this()));
}

engine::Routine SongListWnd::WaitForPlayer(std::weak_ptr<IWindow> weak) {
    PlayerMgr& roster = PlayerMgr::Instance();
    // There is no time limit: the wait ends when a character appears or the list closes.
    while (!roster.CurrentPlayer()) {
        if (!LiveList(weak)) co_return;
        co_await engine::NextFrame();
    }
    auto wnd = LiveList(weak);
    if (!wnd) co_return; // the list closed while the character was on its way
    roster.LoadPlayerPos();
    CameraMgr& cameras = CameraMgr::Instance();
    // Removing before adding keeps a single entry when several character changes overlap.
    cameras.CmCameraLoadedAction.Remove(wnd->m_onCmCameraLoaded);
    cameras.CmCameraLoadedAction.Add(wnd->m_onCmCameraLoaded);
    cameras.LoadCMCamera();
    // LoadCMCamera can run other code, so the window is checked again before it is used.
    if (!(wnd = LiveList(weak))) co_return;
    // "PlayerPos" is laid out on the window's first frame; a rig that was there already (after a level)
    // framed nothing before that, so place and frame once it is.
    for (int i = 0; i < 10 && !wnd->PlayerScreenRect(); ++i) {
        // Lets go of the window before suspending; otherwise the sleeping routine would keep it
        // alive. After ten frames without a layout the routine goes on, and SetPlayerPos leaves
        // the character where it is.
        wnd.reset();
        co_await engine::NextFrame();
        if (!(wnd = LiveList(weak))) co_return;
    }
    wnd->SetPlayerPos();
    // With the rig already loaded, framing happens here; otherwise OnCmCameraLoaded does it later.
    if (cameras.LoadComplete) wnd->FrameRig();
}

void SongListWnd::OnCmCameraLoaded() {
    CameraMgr& cameras = CameraMgr::Instance();
    // Works once per load: WaitForPlayer adds the handler again for the next character.
    cameras.CmCameraLoadedAction.Remove(m_onCmCameraLoaded);
    FrameRig();
}

void SongListWnd::FrameRig() {
    CMCamera* rig = CameraMgr::Instance().CMCamera();
    if (!rig) return;
    rig->SetCameraUI();
    engine::Camera* view = GameCameraView();
    // Runs after SetCameraUI so that the solved height and distance are the ones that stay.
    // Without a laid-out rectangle or a camera, the rig keeps what SetCameraUI gave it.
    if (auto at = PlayerScreenRect(); at && view) FrameTarget(*rig, *view, *at);
    rig->Snap();
}

engine::Camera* SongListWnd::GameCameraView() {
    if (GameCamera* cam = GameCamera::TryInstance())
        if (engine::Camera* c = cam->CurrentCamera()) return c;
    return engine::Camera::Main();
}

std::optional<engine::ui::UiRect> SongListWnd::PlayerScreenRect() const {
    engine::ui::RectTransform* rt = m_playerPos.Get();
    if (!rt || !rt->Resolved()) return std::nullopt;
    return rt->ScreenRect();
}

std::optional<glm::vec2> SongListWnd::PlayerScreenPoint() const {
    auto r = PlayerScreenRect();
    if (!r) return std::nullopt;
    return glm::vec2(r->Center().x, r->min.y);
}

std::optional<glm::vec3> SongListWnd::GroundPointUnder(const engine::Camera& camera, glm::vec2 screen,
                                                       float groundY) {
    const engine::Ray ray = camera.ScreenPointToRay(screen);
    // A nearly level ray would divide by almost zero and put the point absurdly far away.
    if (std::abs(ray.direction.y) < 1e-5f) return std::nullopt;
    // From a camera at height 3 with direction y of -0.5 and ground at 0, t = -3 / -0.5 = 6; with
    // +0.5 it would be -6 and is refused below.
    const float t = (groundY - ray.origin.y) / ray.direction.y;
    if (t <= 0.f) return std::nullopt; // the point is above the horizon: no ground under it
    return ray.origin + ray.direction * t;
}

// Solves two unknowns by nested bisection: for each trial distance, heightFor finds the height
// that puts the feet right, and the outer loop then adjusts the distance until the head fits too.
// The perspective formula does not hold for an orthographic camera, so that is refused.
bool SongListWnd::FrameTarget(CMCamera& rig, const engine::Camera& camera, const engine::ui::UiRect& screen) {
    const glm::vec4 px = camera.PixelRect();
    if (px.w <= 0.f || camera.orthographic) return false;
    // Turns a pixel row into -1 at the viewport's bottom and 1 at its top: in a viewport 1000 high
    // starting at 0, row 250 gives -0.5.
    auto ndc = [&](float y) { return 2.f * (y - px.y) / px.w - 1.f; };
    const float feetY = ndc(screen.min.y), headY = ndc(screen.Max().y);
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const glm::vec3 offset = rig.FollowOffset();
    const glm::vec3 look = rig.m_lookOffset;
    // The rig at height h and distance d behind the target looks at the aim point ahead of it; a point of
    // the figure at height y then shows at this screen height (-1..1).
    auto shown = [&](float h, float d, float y) {
        // Both angles are measured from the horizontal at the rig; their difference is the angle
        // off the view axis, and its tangent over tanHalf is the screen height.
        const float toAim = std::atan2(look.y - h, look.z + d);
        const float toPoint = std::atan2(y - h, d);
        return std::tan(toPoint - toAim) / tanHalf;
    };
    // Lower on screen as the rig rises (over heights that frame a figure at all).
    auto heightFor = [&](float d) {
        float lo = 0.f, hi = 8.f;
        // Feet wanted higher than a rig on the ground shows them are held to height 0, and feet
        // wanted lower than height 8 shows them are held to 8.
        if (feetY >= shown(lo, d, 0.f)) return lo;
        if (feetY <= shown(hi, d, 0.f)) return hi;
        // Feet shown too high mean the rig must rise, so the lower bound moves up. Forty halvings
        // of a range of 8 go beyond float precision.
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            (shown(mid, d, 0.f) > feetY ? lo : hi) = mid;
        }
        return 0.5f * (lo + hi);
    };
    // The head comes down the screen as the rig backs away.
    float near = 2.f, far = 30.f;
    // A head shown too high means the rig must back away, so the near bound moves out. The
    // distance stays within 2 to 30.
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (near + far);
        (shown(heightFor(mid), mid, kFigureHeight) > headY ? near : far) = mid;
    }
    const float d = 0.5f * (near + far);
    // The sideways offset is kept; z is negative because the rig stands behind its target.
    rig.SetFollowOffset({offset.x, heightFor(d), -d});
    return true;
}

void SongListWnd::SetPlayerPos() {
    PlayerMgr& roster = PlayerMgr::Instance();
    IPlayer* player = roster.CurrentPlayer();
    if (!player) return;
    if (roster.CurrentActorData) roster.ActorIdInShow = roster.CurrentActorData->Id;
    glm::vec3 pos = player->GetTransform().GetPosition();
    engine::Camera* view = GameCameraView();
    std::optional<glm::vec2> at = PlayerScreenPoint();
    if (view && at) {
        // The ray is cast to the character's present height, so the move slides it across its own
        // ground level.
        if (auto ground = GroundPointUnder(*view, *at, pos.y))
            pos = *ground;
        else
            GameLog::Warn("SongListWnd: PlayerPos has no ground under it; the character stays where it is");
    } else {
        GameLog::Warn("SongListWnd: no camera or no laid-out PlayerPos; the character stays where it is");
    }
    roster.SetPlayerPos(pos);
    roster.SetPlayerAngle({0.f, kPlayerYaw, 0.f});
    roster.PlayerOriPos = pos;
    if (::PlayerPos* marker = roster.PlayerPos()) marker->InitPosition();
}

void SongListWnd::EnterGameScene() {
    if (m_enterGameSceneAdded) {
        // Cleared before the removal, so the OnClose that follows does not try to remove the
        // handler again.
        m_enterGameSceneAdded = false;
        if (GameScene* scene = GameScene::Instance()) scene->LoadedAction.Remove(m_enterGameScene);
    }
    if (GameCamera* cam = GameCamera::TryInstance()) cam->SetActve(false);
    UnShowBg();
    engine::GameObject* go = WndObject();
    if (!go) return;
    engine::TweenManager& tweens = engine::TweenManager::Of(go->GetWorld());
    // Gives an inactive tween when the rectangle is gone. The tween's functions hold the handle
    // and test it at each step, as the rectangle may be destroyed midway.
    auto slide = [&tweens](engine::Ref<engine::ui::RectTransform> rt, glm::vec2 to, float time) {
        engine::ui::RectTransform* r = rt.Get();
        if (!r) return engine::Tween();
        return tweens
            .To([rt] { return rt ? rt->GetAnchoredPosition() : glm::vec2(0.f); },
                [rt](glm::vec2 p) {
                    if (rt) rt->SetAnchoredPosition(p);
                },
                to, time)
            .SetTarget(r);
    };
    slide(m_topRts, {0.f, 900.f}, 0.3f);
    // The character strip rides down with the list.
    if (engine::ui::RectTransform* strip = m_selectPlayerRts.Get())
        slide(m_selectPlayerRts, strip->GetAnchoredPosition() + glm::vec2(0.f, -1500.f), 0.5f);
    std::weak_ptr<IWindow> weak = weak_from_this();
    // This slide lasts 0.5 seconds against 0.3 for the title, so the title is gone by the time its
    // completion closes the window.
    engine::Tween list = slide(m_scrollViewRts, {0.f, -1500.f}, 0.5f);
    if (list.IsActive()) {
        list.OnComplete(engine::Action([weak] {
            if (auto w = LiveList(weak)) w->Close();
        }));
    } else {
        // With no list to slide, nothing would ever complete, so the window closes at once.
        Close();
    }
}

} // namespace TernGames
