#pragma once
#include <string>
#include <vector>

#include "engine/ui/PointerEventData.h"
#include "game/ui/Window.h"

namespace TernGames {

// The player's settings, opened from the song list's gear: the interface language (switched live and
// kept over the system's), the music and effects levels, the audio and visual offsets with the latency
// calibration, whether the record of how they play may be sent to the studio, and a reset of all progress
// behind a confirmation. The version and install channel sit small at the bottom.
class SettingsWnd : public Window<SettingsWnd> {
public:
    static constexpr float kOffsetStepMs = 1;
    static constexpr float kOffsetLimitMs = 500;
    static constexpr int kLanguageButtons = 3;

    static WindowTemplateAttribute WindowTemplate() { return {"SettingsWnd"}; }

    // The level a slider shows, 0..1.
    static float SliderValue(engine::GameObject* slider);
    // Every control a player can press, for checks of the layout.
    std::vector<engine::GameObject*> Controls();
    // Whether the reset's confirmation is showing.
    bool Confirming();

    void OnCloseBtn(engine::ui::PointerEventData& e);
    void OnLanguageBtn(engine::ui::PointerEventData& e);
    void OnSlider(bool music, engine::ui::PointerEventData& e);
    void OnAudioMinus(engine::ui::PointerEventData& e);
    void OnAudioPlus(engine::ui::PointerEventData& e);
    void OnVisualMinus(engine::ui::PointerEventData& e);
    void OnVisualPlus(engine::ui::PointerEventData& e);
    void OnCalibrateBtn(engine::ui::PointerEventData& e);
    void OnConsentSwitch(engine::ui::PointerEventData& e);
    void OnResetBtn(engine::ui::PointerEventData& e);
    void OnConfirmReset(engine::ui::PointerEventData& e);
    void OnCancelReset(engine::ui::PointerEventData& e);

protected:
    bool OnOpen() override;
    bool OnClose() override;
    void OnActive() override;

private:
    // Puts every value on screen: the chosen language, the levels, the offsets, the consent switch.
    void Refresh();
    void ShowSlider(const char* name, float value);
    void NudgeOffset(bool audio, float byMs);
    void ShowConfirm(bool show);
};

} // namespace TernGames
