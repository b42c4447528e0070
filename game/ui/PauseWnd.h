#pragma once
#include "engine/ui/PointerEventData.h"
#include "game/ui/Window.h"

namespace TernGames {

// The pause dialog: resume the run or leave it for the settlement screen. The in-level pause button is
// hidden while it is open.
class PauseWnd : public Window<PauseWnd> {
public:
    static constexpr float kMoveDown = 30.f;

    static WindowTemplateAttribute WindowTemplate() { return {"PauseWnd"}; }

    void OnContinueBtn(engine::ui::PointerEventData& e);
    void OnBackBtn(engine::ui::PointerEventData& e);

protected:
    bool OnOpen() override;
    bool OnClose() override;

private:
    static void SetIngamePauseBtnActive(bool active);
};

} // namespace TernGames
