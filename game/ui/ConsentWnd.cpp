/*
 * Puts the question whether play data may be sent and carries the answer to where it is kept and
 * reported. RequestDialog opens the window, and OnOpen wires its two buttons and texts. Either
 * click ends in the window's Answer, which closes the window and hands over to the binding's
 * static Answer. That one needs no window: it stores the status under kStatusKey, where Status
 * reads it back, and then tells ATTManager.
 */
#include "game/ui/ConsentWnd.h"

#include "game/analytics/ATTManager.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/UIMotion.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

bool ConsentWnd::OnOpen() {
    if (engine::GameObject* go = Control("AllowBtn"))
        EventTriggerListener::Get(go)->onPointerClick.Add(
            WindowCallback<ConsentWnd>::Pointer(this, &ConsentWnd::OnAllowBtn));
    else
        TernGameLibs::GameLog::Error("ConsentWnd: no AllowBtn");
    if (engine::GameObject* go = Control("DenyBtn"))
        EventTriggerListener::Get(go)->onPointerClick.Add(
            WindowCallback<ConsentWnd>::Pointer(this, &ConsentWnd::OnDenyBtn));
    else
        TernGameLibs::GameLog::Error("ConsentWnd: no DenyBtn");
    LocalizationText::Set(Control("Title"), "share_how_you_play");
    LocalizationText::Set(Control("Body"), "the_game_keeps_a_record_of_how_you_play_may_it_send_it_to_the_studio");
    LocalizationText::Set(Control("AllowText"), "allow");
    LocalizationText::Set(Control("DenyText"), "dont_allow");
    UIMotion::FadeIn(Control("Dim"));
    UIMotion::PopIn(Control("Panel"));
    return Window<ConsentWnd>::OnOpen();
}

void ConsentWnd::OnAllowBtn(engine::ui::PointerEventData& /*e*/) {
    Answer(true);
}

void ConsentWnd::OnDenyBtn(engine::ui::PointerEventData& /*e*/) {
    Answer(false);
}

void ConsentWnd::Answer(bool allowed) {
    // Holds a reference of its own, so the window lives until this method returns even if Close
    // gives up the others.
    auto keep = shared_from_this();
    Close();
    ConsentWndBinding::Answer(allowed);
}

void ConsentWndBinding::Answer(bool allowed) {
    const auto status = allowed ? AuthorizationTrackingStatus::AUTHORIZED : AuthorizationTrackingStatus::DENIED;
    // Stored before ATTManager is told, so a Status call made during the callback already reads
    // the new answer. The answer is kept even when there is no manager.
    engine::Prefs().SetInt(kStatusKey, static_cast<int>(status));
    if (ATTManager* att = ATTManager::Instance())
        att->OnReceiveCallback(std::to_string(static_cast<int>(status)));
    else
        TernGameLibs::GameLog::Error("ConsentWnd: no ATTManager for the answer");
}

int ConsentWndBinding::Status() const {
    return engine::Prefs().GetInt(kStatusKey, static_cast<int>(AuthorizationTrackingStatus::NOT_DETERMINED));
}

void ConsentWndBinding::RequestDialog() {
    GlobalFunc::OpenWnd<ConsentWnd>();
}

} // namespace TernGames
