/*
 * Offers a revive against a countdown that ends the run at zero. OnOpen() wires the controls and
 * starts two routines on the UI root: TimeCor() counts m_time down and ShowNoTxtCor() later brings
 * in the refusal text. A continue tap revives at once when that is free; otherwise the window
 * hides and waits for an advertisement, whose answer reaches OnAdDone(). Revive() and EndGame()
 * settle the outcome, and m_done lets only the first of them act. Routines and listeners hold the
 * window weakly, so it can close while they are pending.
 */
#include "game/ui/ReviveWnd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/data/DataManager.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/LevelScreenReport.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/UIMotion.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

using Callback = WindowCallback<ReviveWnd>;

namespace {
void SetLabel(engine::GameObject* go, const char* key) {
    LocalizationText::Set(go, key);
}
void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}
} // namespace

bool ReviveWnd::IsFreeContinue() {
    // With a count of 0 the revive is free; Revive() then makes it 1, and the next one needs VIP
    // status, the free-revive flag or an advertisement.
    return DataManager::ReviveTimes() == 0.f || DataManager::IsVIP() || DataManager::IsFreeRevive();
}

bool ReviveWnd::OnOpen() {
    m_winCanvasGroup.Reset(engine::ui::CanvasGroup::Of(WndObject()));

    engine::GameObject* continueGo = Control("ContinueBtn");
    m_continueBtn.Reset(continueGo ? continueGo->GetComponent<engine::ui::Button>() : nullptr);
    if (auto* btn = m_continueBtn.Get())
        btn->onClick.Add(Callback::Plain(this, &ReviveWnd::OnContinueBtn));
    else
        TernGameLibs::GameLog::Error("ReviveWnd: no ContinueBtn button");
    if (engine::GameObject* txt = Control("Text", continueGo))
        m_continueBtnTxtRts.Reset(engine::ui::RectTransform::Of(txt));
    m_continueBtnAdImage.Reset(Control("Image", continueGo));

    m_NoTxtGo.Reset(Control("NoTxt"));
    if (engine::GameObject* no = m_NoTxtGo.Get()) {
        m_NoTxtGoCG.Reset(engine::ui::CanvasGroup::Of(no));
        EventTriggerListener::Get(no)->onPointerClick.Add(Callback::Pointer(this, &ReviveWnd::OnClickNoTxt));
        // Starts invisible and dead to taps; ShowNoTxtCor() undoes both after its delay.
        m_NoTxtGoCG->interactable = false;
        m_NoTxtGoCG->alpha = 0.f;
    }

    if (engine::GameObject* img = Control("TimeImg")) m_timeImg.Reset(img->GetComponent<engine::ui::Image>());
    if (engine::GameObject* txt = Control("TimeTxt")) m_timeTxt.Reset(txt->GetComponent<engine::ui::Text>());

    SetLabel(Control("Title"), "keep_running");
    SetLabel(m_NoTxtGo.Get(), "no_thanks");
    SetLabel(m_continueBtnTxtRts ? m_continueBtnTxtRts->GetGameObject() : nullptr, "continue");

    // The window is not itself the routine owner, so the owner is kept for stopping the routines
    // later.
    m_corOwner.Reset(UIRoot::Instance());
    StartTiming();
    if (engine::Component* owner = m_corOwner.Get())
        m_ShowNoTxtCor = owner->StartRoutine(ShowNoTxtCor(weak_from_this()));

    if (IsFreeContinue()) {
        if (auto* rt = m_continueBtnTxtRts.Get()) {
            // A free revive shows no advertisement picture, so the label moves to the middle of
            // the button; only x changes.
            rt->SetAnchoredPosition({0.f, rt->GetAnchoredPosition().y});
            if (auto* t = rt->GetGameObject()->GetComponent<engine::ui::Text>())
                t->alignment = engine::ui::TextAnchor::MiddleCenter;
        }
        SetActive(Control("BgAd"), false);
        SetActive(m_continueBtnAdImage.Get(), false);
    } else {
        SetActive(Control("BgNoAd"), false);
    }

    // The listeners capture a weak reference, so a message arriving after the window has gone does
    // nothing. They are kept as members so that OnClose() can remove the same two.
    std::weak_ptr<IWindow> weak = weak_from_this();
    m_vipRefreshListener = engine::MessageBus::Listener([weak](const std::any& a) {
        if (auto w = Callback::Live(weak)) w->OnVipRefresh(a);
    });
    m_vipFailListener = engine::MessageBus::Listener([weak](const std::any& a) {
        if (auto w = Callback::Live(weak)) w->OnVipFail(a);
    });
    engine::MessageBus& bus = WndObject()->GetWorld().Bus();
    bus.AddListener("VIPRefresh", m_vipRefreshListener);
    bus.AddListener("VIPFail", m_vipFailListener);

    LevelScreenReport::PageShow("ReviveWnd");
    UIMotion::FadeIn(Control("Dim"));
    UIMotion::PopIn(Control("Panel"));
    return Window<ReviveWnd>::OnOpen();
}

bool ReviveWnd::IsTiming() const {
    const engine::Component* owner = m_corOwner.Get();
    // A handle alone does not prove the routine still runs, so the world's scheduler is asked as
    // well.
    return owner && m_timeCor && owner->GetGameObject() && owner->GetWorld().Routines().IsRunning(m_timeCor);
}

void ReviveWnd::StartTiming() {
    // OnOpen(), OnActive() and ReStartTiming() can all ask for the countdown; this check keeps it
    // to one routine, as two would take time off twice per frame.
    if (m_done || IsTiming()) return;
    engine::Component* owner = m_corOwner.Get();
    if (!owner) {
        TernGameLibs::GameLog::Error("ReviveWnd: no UI root to run the countdown on");
        return;
    }
    m_timeCor = owner->StartRoutine(TimeCor(weak_from_this()));
}

void ReviveWnd::StopTiming() {
    if (engine::Component* owner = m_corOwner.Get(); owner && m_timeCor) owner->StopRoutine(m_timeCor);
    // m_time is left alone, so a later StartTiming() goes on from where the countdown stopped.
    m_timeCor = {};
}

void ReviveWnd::ShowTime() {
    // The last step can overshoot, say to -0.01; clamping makes that an empty ring and "0".
    // Rounding up shows 2.3 seconds as "3", so "0" appears only when time has run out.
    const float left = std::max(m_time, 0.f);
    if (auto* img = m_timeImg.Get()) img->SetFillAmount(left / m_timeCnt);
    if (auto* t = m_timeTxt.Get()) t->SetText(std::to_string(static_cast<int>(std::ceil(left))));
}

engine::Routine ReviveWnd::TimeCor(std::weak_ptr<IWindow> self) {
    {
        // The strong reference lives only inside this block. Held across the wait, it would keep a
        // closed window alive.
        auto w = Callback::Live(self);
        if (!w) co_return;
        w->ShowTime();
    }
    // The full time is shown for a frame before anything is subtracted, so the frame that opened
    // the window does not count.
    co_await engine::NextFrame();
    for (;;) {
        {
            auto w = Callback::Live(self);
            if (!w) co_return;
            w->m_time -= static_cast<float>(w->WndObject()->GetWorld().Time().deltaTime);
            w->ShowTime();
            if (w->m_time <= 0.f) {
                // Cleared before EndGame(), whose StopTiming() would otherwise stop the routine
                // now running.
                w->m_timeCor = {};
                w->EndGame();
                co_return;
            }
        }
        co_await engine::NextFrame();
    }
}

engine::Routine ReviveWnd::ShowNoTxtCor(std::weak_ptr<IWindow> self) {
    co_await engine::WaitSeconds(kNoTxtDelay);
    auto w = Callback::Live(self);
    if (!w) co_return;
    // The delay is over, so OnClose() has no routine left to stop; the fade below is a tween of
    // its own.
    w->m_ShowNoTxtCor = {};
    engine::ui::CanvasGroup* group = w->m_NoTxtGoCG.Get();
    if (!group) co_return;
    // Taps count from the start of the fade, not from its end.
    group->interactable = true;
    // The tween may outlast the text, so it works through a checked reference; with the group
    // gone, it reads 1 and writes nothing.
    engine::Ref<engine::ui::CanvasGroup> ref(group);
    engine::TweenManager::Of(group->GetWorld())
        .To([ref] { return ref ? ref->alpha : 1.f; },
            [ref](float a) {
                if (ref) ref->alpha = a;
            },
            1.f, kNoTxtFade)
        .SetTarget(group);
}

void ReviveWnd::SetWindowShown(bool shown) {
    engine::ui::CanvasGroup* group = m_winCanvasGroup.Get();
    if (!group) return;
    group->alpha = shown ? 1.f : 0.f;
    // An invisible screen must not take taps meant for what is behind it (or end the run by a stray tap
    // on its hidden "no" text).
    group->blocksRaycasts = shown;
    group->interactable = shown;
}

void ReviveWnd::OnContinueBtn() {
    // Refuses a second tap while an advertisement is awaited or once the outcome is settled.
    if (m_done || m_waitingAd) return;
    // The free path closes the window in the middle of this method, and members are still read
    // afterwards.
    auto keep = shared_from_this();
    StopTiming();
    // Read once, before reviving: Revive() raises the count, so asking again below could give the
    // opposite answer.
    const bool free = IsFreeContinue();
    if (!free) {
        if (auto* btn = m_continueBtn.Get()) btn->SetInteractable(false);
        SetWindowShown(false);
        // While this is set, OnActive() does not restart the countdown, so time cannot run out
        // behind the advertisement.
        m_waitingAd = true;
    } else {
        SetWindowShown(false);
        ReviveSuccess();
    }
    const int songId = LevelScreenReport::SongId();
    AnalyticDataHelper::SetButtonClick(kContinueButtonId, "ReviveWnd", songId);
    AnalyticDataHelper::ClickRevive(LevelScreenReport::SongParams());
    if (!free && m_waitingAd) {
        // Each showing gets its own number. If request 1 answers late while request 2 is awaited,
        // OnAdDone() sees 1 against 2 and ignores it.
        const uint64_t request = ++m_adRequest;
        std::weak_ptr<IWindow> weak = weak_from_this();
        TernGameLibs::RewardedAds::Current().Show(kAdPlacement,
                                                  [weak, request](TernGameLibs::RewardedAdResult r) {
                                                      if (auto w = Callback::Live(weak))
                                                          w->OnAdDone(r, request);
                                                  });
    }
}

void ReviveWnd::OnAdDone(TernGameLibs::RewardedAdResult result, uint64_t request) {
    // Only the answer to the advertisement now awaited counts, and only once.
    if (m_done || !m_waitingAd || request != m_adRequest) return;
    // Cleared before acting on the result, so a repeated answer to the same request is dropped.
    m_waitingAd = false;
    if (result == TernGameLibs::RewardedAdResult::Granted)
        Revive();
    else
        ReStartTiming();
}

void ReviveWnd::ReStartTiming() {
    // An outcome may already be settled, and a finished window must not show itself again.
    if (m_done) return;
    m_waitingAd = false;
    SetWindowShown(true);
    if (auto* btn = m_continueBtn.Get()) btn->SetInteractable(true);
    // Covered by another window, the countdown waits for this one to be on top again.
    if (WindowManager::ActiveWindow() == this) StartTiming();
}

void ReviveWnd::ReviveSuccess() {
    AnalyticDataHelper::ClickReviveSuccess({{"song_id", LevelScreenReport::SongId()}});
    Revive();
}

void ReviveWnd::Revive() {
    if (m_done) return;
    // Set before anything else is called, so a message or callback arriving during the revive
    // cannot settle the outcome twice.
    m_done = true;
    auto keep = shared_from_this();
    StopTiming();
    // Counts every revive, free or not, which is what uses up the free first one in
    // IsFreeContinue().
    DataManager::SetReviveTimes(DataManager::ReviveTimes() + 1.f);
    if (IPlayer* player = PlayerMgr::Instance().CurrentPlayer())
        player->Revive();
    else
        TernGameLibs::GameLog::Error("ReviveWnd: no character to revive");
    Close();
}

void ReviveWnd::OnVipRefresh(const std::any& /*arg*/) {
    // Becoming a VIP while the window is open revives without another tap, even if an
    // advertisement is still awaited; its later answer then meets m_done.
    if (DataManager::IsVIP()) Revive();
}

void ReviveWnd::OnClickNoTxt(engine::ui::PointerEventData& /*e*/) {
    // Until it has appeared the "no" text is not there to be tapped.
    engine::ui::CanvasGroup* group = m_NoTxtGoCG.Get();
    // Both the text's own group and the wider InteractableOf() check must allow the tap.
    if (!group || !group->interactable || !engine::ui::CanvasGroup::InteractableOf(m_NoTxtGo.Get())) return;
    EndGame();
}

void ReviveWnd::EndGame() {
    if (m_done) return;
    m_done = true;
    // EndGame() on the manager may close this window, so it is held until the method returns.
    auto keep = shared_from_this();
    StopTiming();
    if (GameManager* gm = GameManager::Instance())
        gm->EndGame();
    else
        TernGameLibs::GameLog::Error("ReviveWnd: no game manager to end the run");
    Close(); // the game manager's clearing may have closed it already; then this does nothing
}

void ReviveWnd::OnActive() {
    // Back on top, the countdown resumes, unless an advertisement is pending, in which case
    // OnAdDone() decides what follows.
    if (!m_waitingAd && !m_done) StartTiming();
    Window<ReviveWnd>::OnActive();
}

void ReviveWnd::OnDeactive() {
    // The countdown stands still while another window is on top, so the player loses no time to
    // it.
    StopTiming();
    Window<ReviveWnd>::OnDeactive();
}

bool ReviveWnd::OnClose() {
    StopTiming();
    // The refusal text's routine has its own handle, which StopTiming() does not touch.
    if (engine::Component* owner = m_corOwner.Get(); owner && m_ShowNoTxtCor)
        owner->StopRoutine(m_ShowNoTxtCor);
    m_ShowNoTxtCor = {};
    // The message bus is reached through the window's object, so the listeners must be removed
    // before the base class closes the window.
    if (engine::GameObject* go = WndObject()) {
        engine::MessageBus& bus = go->GetWorld().Bus();
        bus.RemoveListener("VIPRefresh", m_vipRefreshListener);
        bus.RemoveListener("VIPFail", m_vipFailListener);
    }
    return Window<ReviveWnd>::OnClose();
}

} // namespace TernGames
