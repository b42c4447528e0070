#pragma once
#include <memory>
#include <optional>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerEventData.h"
#include "game/shell/LatencyCalibration.h"
#include "game/ui/Window.h"

namespace engine {
class AudioClip;
class Component;
} // namespace engine

namespace TernGames {

// The latency calibration, opened from the song list's settings button: a click track of four count-in
// beats and sixteen beats to tap along to on the music channel, with a marker pulsing on every beat; the
// median of the tap errors becomes the player's audio offset when the taps agree, else the player is asked
// to try again. A second marker swings across a centre line on the beat, drawn with the visual offset, which
// the minus and plus buttons nudge until the two agree.
class CalibrationWnd : public Window<CalibrationWnd> {
public:
    // A beat that is no whole number of frames at the usual refresh rates (at 60 Hz it is 37.1 frames), so
    // the rounding of taps to the frame they are seen on changes from beat to beat and averages out.
    static constexpr double kBpm = 97;
    static constexpr int kCountIn = 4;
    static constexpr float kVisualStepMs = 5;

    static WindowTemplateAttribute WindowTemplate() { return {"CalibrationWnd"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::Popup; }

    void OnStartBtn(engine::ui::PointerEventData& e);
    void OnTapArea(engine::ui::PointerEventData& e);
    void OnMinusBtn(engine::ui::PointerEventData& e);
    void OnPlusBtn(engine::ui::PointerEventData& e);
    void OnCloseBtn(engine::ui::PointerEventData& e);

    static double BeatSeconds() { return 60.0 / kBpm; }
    // Music time of the first beat to tap (after the count-in).
    static double FirstBeat() { return kCountIn * BeatSeconds(); }
    bool IsRunning() const { return m_running; }
    // The last finished attempt.
    const std::optional<TernGameLibs::LatencyCalibration::Result>& LastResult() const { return m_result; }
    // Where the click track is heard now (seconds), or below 0 when it is not playing.
    double MusicTime() const;

protected:
    bool OnOpen() override;
    bool OnClose() override;

private:
    engine::Routine Tick(std::weak_ptr<IWindow> self);
    void Finish();
    void ShowVisualOffset();
    static std::shared_ptr<const engine::AudioClip> ClickTrack();

    TernGameLibs::LatencyCalibration m_calibration{FirstBeat(), BeatSeconds()};
    std::optional<TernGameLibs::LatencyCalibration::Result> m_result;
    bool m_running = false;
    engine::Ref<engine::Component> m_tickOwner;
    engine::RoutineHandle m_tick;
};

} // namespace TernGames
