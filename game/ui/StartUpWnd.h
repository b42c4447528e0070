#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "game/ui/Window.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
} // namespace engine::ui

namespace TernGames {

// The splash shown at start-up: a background, what is happening (the content update, then the tables), a
// percentage, a bar that glides to each new value, and the content version.
class StartUpWnd : public Window<StartUpWnd> {
public:
    static constexpr int kGameCameraDepth = 11;

    static WindowTemplateAttribute WindowTemplate() { return {"StartUpWnd"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::MessageBox; }

    // value is the loaded fraction of the tables, 0..1.
    void UpdateSlider(float value);
    // The content update's fraction, 0..1, shown before the tables.
    void UpdateDownload(float value);
    void SetVersionCode(const std::string& verCode);
    // The fraction the bar is moving to, and the one it shows now.
    float TargetValue() const { return m_target; }
    float ShownValue() const { return m_shown; }
    // "0%", "05%", "50%", "100%": the fraction as a whole percentage of at least two digits.
    static std::string PercentText(float value);

protected:
    bool OnOpen() override;
    bool OnClose() override;

private:
    engine::Ref<engine::ui::Text> m_progressTxt;
    engine::Ref<engine::ui::RectTransform> m_bgRts;
    engine::Ref<engine::ui::Image> m_progressFill;
    enum class Phase { None, Update, Tables };
    void SetPhase(Phase phase);
    void SetTarget(float value);
    void Step();
    Phase m_phase = Phase::None;
    float m_target = 0.f;
    float m_shown = 0.f;
};

} // namespace TernGames
