#pragma once
#include <array>

#include "engine/core/Ref.h"
#include "game/ui/Window.h"

namespace engine::ui {
class Image;
}

namespace TernGames {

class ComStar;

// The in-level overlay: the pause button and three stars that light as the run passes the song's star
// thresholds (strictly past, in order, one per progress report).
class IngameWnd : public Window<IngameWnd> {
public:
    static constexpr int kStars = 3;
    static constexpr float kMoveDown = 30.f;

    static WindowTemplateAttribute WindowTemplate() { return {"IngameWnd"}; }

    // value is the passed fraction of the song, m_passTime the play time in seconds.
    void UpdateProgress(float value, float m_passTime);
    void SetPauseBtnActive(bool active);
    bool PauseBtnActive() const;
    void OnPauseBtn();
    // The application went to the background or lost focus: a run that is moving pauses as its button would.
    void OnApplicationPause(bool paused);

    ComStar* Star(int index) const;
    int StarIndex() const { return m_starIndex; }

protected:
    bool OnOpen() override;

private:
    void SetStarPos();

    std::array<engine::Ref<ComStar>, kStars> m_comStars;
    engine::Ref<engine::GameObject> m_pauseBtnGo;
    engine::Ref<engine::ui::Image> m_progressFill;
    int m_starIndex = 0;
};

} // namespace TernGames
