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

// The splash shown while the data tables load at start-up: a background, a percentage and a bar.
class StartUpWnd : public Window<StartUpWnd> {
public:
    static constexpr int kGameCameraDepth = 11;

    static WindowTemplateAttribute WindowTemplate() { return {"StartUpWnd"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::MessageBox; }

    // value is the loaded fraction of the tables, 0..1.
    void UpdateSlider(float value);
    // "0%", "05%", "50%", "100%": the fraction as a whole percentage of at least two digits.
    static std::string PercentText(float value);

protected:
    bool OnOpen() override;
    bool OnClose() override;

private:
    engine::Ref<engine::ui::Text> m_progressTxt;
    engine::Ref<engine::ui::RectTransform> m_bgRts;
    engine::Ref<engine::ui::Image> m_progressFill;
};

} // namespace TernGames
