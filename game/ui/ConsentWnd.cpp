#include "game/ui/ConsentWnd.h"

#include "engine/ui/Text.h"
#include "game/analytics/ATTManager.h"
#include "game/data/UILocalization.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/UIMotion.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

namespace {
void SetLabel(engine::GameObject* go, const std::string& text) {
    if (auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr) t->SetText(text);
}
} // namespace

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
    SetLabel(Control("Title"), UILocalization::Name("share_how_you_play"));
    SetLabel(Control("Body"), UILocalization::Name("allow_us_to_record_how_you_play_to_improve_the_game"));
    SetLabel(Control("AllowText"), UILocalization::Name("allow"));
    SetLabel(Control("DenyText"), UILocalization::Name("dont_allow"));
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
    auto keep = shared_from_this();
    const auto status = allowed ? AuthorizationTrackingStatus::AUTHORIZED : AuthorizationTrackingStatus::DENIED;
    engine::Prefs().SetInt(ConsentWndBinding::kStatusKey, static_cast<int>(status));
    Close();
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
