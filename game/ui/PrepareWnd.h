#pragma once
#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerEventData.h"
#include "game/ui/Window.h"

class GameManager;

namespace TernGames {

// Tap to play: shown once the level is ready and before the character runs. A tap anywhere starts the
// run; the back button (shown once the song list or settlement screen behind has closed) leaves the level.
class PrepareWnd : public Window<PrepareWnd> {
public:
    static constexpr float kMoveDown = 30.f;

    static WindowTemplateAttribute WindowTemplate() { return {"PrepareWnd"}; }

    void OnStartBtn(engine::ui::PointerEventData& e);
    void OnClickBackBtn(engine::ui::PointerEventData& e);

    // True from an accepted start or back tap on: the screen is on its way out and takes no other.
    bool IsLeaving() const { return m_leaving; }
    // True while a song list or settlement window is open.
    static bool CoveringWindowExists();

protected:
    bool OnOpen() override;
    bool OnClose() override;

private:
    void StartGame();
    void ShowBackBtn();
    static engine::Routine LoadCheck(std::weak_ptr<IWindow> self);
    static engine::Routine StartGameRoutine(std::weak_ptr<IWindow> self);

    engine::Ref<engine::GameObject> m_backBtnGo;
    engine::Ref<GameManager> m_corOwner;
    engine::RoutineHandle m_cor;
    engine::RoutineHandle m_startCor;
    bool m_leaving = false;
};

} // namespace TernGames
