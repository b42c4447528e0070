#include "game/ui/DesktopKeys.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/data/UILocalization.h"
#include "game/ui/HintBoxWnd.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PointerTap.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/StartUpWnd.h"

namespace TernGames {
namespace {

template <class W> engine::GameObject* Shown(const char* control) {
    if (!W::Exist() || !W::Instance()->Visible()) return nullptr;
    engine::GameObject* go = W::Instance()->Control(control);
    return go && go->ActiveInHierarchy() ? go : nullptr;
}

} // namespace

engine::GameObject* DesktopKeys::BackButton() {
    // Top screen first. The revive screen has its own countdown and no back.
    if (ReviveWnd::Exist()) return nullptr;
    if (auto* go = Shown<PauseWnd>("ContinueBtn")) return go;
    if (LoadingWnd::Exist() && LoadingWnd::Instance()->Visible()) {
        engine::GameObject* back = LoadingWnd::Instance()->BackBtnGo();
        return back && back->ActiveInHierarchy() ? back : nullptr;
    }
    if (IngameWnd::Exist() && IngameWnd::Instance()->PauseBtnActive())
        if (auto* go = Shown<IngameWnd>("PauseBtn")) return go;
    if (auto* go = Shown<PrepareWnd>("BackBtn")) return go;
    if (auto* go = Shown<SettlementWnd>("BackBtn")) return go;
    return nullptr;
}

engine::GameObject* DesktopKeys::MainButton() {
    if (auto* go = Shown<ReviveWnd>("ContinueBtn")) return go;
    if (auto* go = Shown<PauseWnd>("ContinueBtn")) return go;
    if (auto* go = Shown<SettlementWnd>("NextBtn")) return go;
    if (auto* go = Shown<PrepareWnd>("StartBtn")) return go;
    return nullptr;
}

bool DesktopKeys::OnSongList() {
    if (!SongListWnd::Exist() || !SongListWnd::Instance()->Visible() || StartUpWnd::Exist()) return false;
    if (PrepareWnd::Exist() || SettlementWnd::Exist() || PauseWnd::Exist() || ReviveWnd::Exist()) return false;
    return !(LoadingWnd::Exist() && LoadingWnd::Instance()->Visible());
}

void DesktopKeys::Tap(engine::GameObject* button) {
    if (button && PointerTap::Press(button)) m_releaseNext = true;
}

void DesktopKeys::Update() {
    if (m_releaseNext) {
        PointerTap::Release();
        m_releaseNext = false;
        return;
    }
    if (PointerTap::Pressed()) return; // a scripted tap is under way
    const double now = GetWorld().Time().realtimeSinceStartup;
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        if (engine::GameObject* back = BackButton()) {
            Tap(back);
        } else if (OnSongList()) {
            if (now <= m_quitArmedUntil) {
                GetWorld().RequestQuit();
            } else {
                m_quitArmedUntil = now + kQuitConfirmSeconds;
                HintBoxWnd::Show(UILocalization::Name("press_escape_again_to_quit"));
            }
        }
        return;
    }
    if (engine::Input::GetKeyDown(engine::Key::Space) || engine::Input::GetKeyDown(engine::Key::Return))
        Tap(MainButton());
}

} // namespace TernGames
