#pragma once
#include <any>
#include <cstdint>
#include <memory>

#include "engine/core/MessageBus.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerEventData.h"
#include "game/shell/RewardedAd.h"
#include "game/ui/Window.h"

namespace engine::ui {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
} // namespace engine::ui

namespace TernGames {

// Shown when the character hits an obstacle: continue the run within four seconds, or let it end. The
// continue is free (no revive used yet, VIP, or the free-revive flag) or costs a rewarded advertisement.
// The countdown runs only while this is the active window and keeps its remaining time across pauses.
// Its routines run on the UI root, so each step first checks that the window is still open.
class ReviveWnd : public Window<ReviveWnd> {
public:
    static constexpr float m_timeCnt = 4.f;
    static constexpr double kNoTxtDelay = 1.5;
    static constexpr float kNoTxtFade = 0.5f;
    static constexpr const char* kAdPlacement = "revive";
    static constexpr const char* kContinueButtonId = "500";

    static WindowTemplateAttribute WindowTemplate() { return {"ReviveWnd"}; }

    static bool IsFreeContinue();

    // Back from an advertisement that gave nothing: visible again, the button usable, and the countdown
    // going on from the time that was left.
    void ReStartTiming();
    void OnContinueBtn();
    void OnClickNoTxt(engine::ui::PointerEventData& e);

    float RemainingTime() const { return m_time; }
    bool IsTiming() const;
    bool IsWaitingForAd() const { return m_waitingAd; }

protected:
    bool OnOpen() override;
    bool OnClose() override;
    void OnActive() override;
    void OnDeactive() override;

private:
    void StartTiming();
    void StopTiming();
    void ShowTime();
    void SetWindowShown(bool shown);
    void ReviveSuccess();
    void Revive();
    void EndGame();
    void OnVipRefresh(const std::any& arg);
    void OnVipFail(const std::any& /*arg*/) {}
    void OnAdDone(TernGameLibs::RewardedAdResult result, uint64_t request);
    static engine::Routine TimeCor(std::weak_ptr<IWindow> self);
    static engine::Routine ShowNoTxtCor(std::weak_ptr<IWindow> self);

    engine::Ref<engine::ui::Image> m_timeImg;
    engine::Ref<engine::ui::Text> m_timeTxt;
    engine::RoutineHandle m_timeCor;
    engine::RoutineHandle m_ShowNoTxtCor;
    float m_time = m_timeCnt;
    engine::Ref<engine::GameObject> m_NoTxtGo;
    engine::Ref<engine::ui::CanvasGroup> m_NoTxtGoCG;
    engine::Ref<engine::ui::RectTransform> m_continueBtnTxtRts;
    engine::Ref<engine::GameObject> m_continueBtnAdImage;
    engine::Ref<engine::ui::Button> m_continueBtn;
    engine::Ref<engine::ui::CanvasGroup> m_winCanvasGroup;

    engine::Ref<engine::Component> m_corOwner; // the UI root the routines run on
    engine::MessageBus::Listener m_vipRefreshListener;
    engine::MessageBus::Listener m_vipFailListener;
    bool m_waitingAd = false;
    bool m_done = false; // revived or ended: nothing more happens on this screen
    uint64_t m_adRequest = 0;
};

} // namespace TernGames
