#pragma once
#include "engine/ui/PointerEventData.h"
#include "game/analytics/AnalyticServices.h"
#include "game/ui/Window.h"

namespace TernGames {

// The tracking-consent dialog of the desktop binding: a short question with allow and don't-allow. The
// answer is kept as the binding's status and handed to ATTManager as the status number, as a phone's
// system dialog would.
class ConsentWnd : public Window<ConsentWnd> {
public:
    static WindowTemplateAttribute WindowTemplate() { return {"ConsentWnd"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::MessageBox; }

    void OnAllowBtn(engine::ui::PointerEventData& e);
    void OnDenyBtn(engine::ui::PointerEventData& e);

protected:
    bool OnOpen() override;

private:
    void Answer(bool allowed);
};

// The consent binding that asks through ConsentWnd and remembers the answer in the preference store.
class ConsentWndBinding : public ITrackingConsent {
public:
    static constexpr const char* kStatusKey = "consent_status";
    // Keeps the player's answer as the binding's status and hands it to ATTManager, which records and
    // reports it: the dialog's buttons and the settings' switch answer alike.
    static void Answer(bool allowed);
    int Status() const override;
    void RequestDialog() override;
};

} // namespace TernGames
