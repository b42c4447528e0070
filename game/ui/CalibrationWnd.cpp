/*
 * Measures how late the player taps along to a click track and saves the result as the audio
 * offset, while a swinging marker lets them set the visual offset by eye. Starting plays the track
 * on the shared music channel and arms the attempt; each tap is stamped with the track's time. A
 * routine run by the UI root redraws the markers every frame and ends the attempt once the last
 * beat is past or the track stops. Opening silences the song preview, and closing stops the clicks
 * before the song list takes the channel back.
 */
#include "game/ui/CalibrationWnd.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/data/UILocalization.h"
#include "game/shell/Format.h"
#include "game/shell/GameLog.h"
#include "game/shell/SoundManager.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/UIMotion.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

using TernGameLibs::GameLog;
using TernGameLibs::LatencyCalibration;
using TernGameLibs::SoundManager;

namespace {

// A missing object or one without a Text is skipped quietly, so a label may be absent from the
// window.
void SetLabel(engine::GameObject* go, const std::string& text) {
    if (auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr) t->SetText(text);
}

// Whole milliseconds with the sign always shown, so 12.4 reads +12 and -5 reads -5 within the
// localised pattern.
std::string Ms(double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.0f", ms);
    return TernGameLibs::Format(UILocalization::Name("value_in_milliseconds"), std::string(buf));
}

engine::AudioSource* MusicChannel() {
    SoundManager* sound = SoundManager::TryInstance();
    return sound ? sound->audioSource : nullptr;
}

} // namespace

// The same clip object comes back on every call, which lets MusicTime and OnClose tell by pointer
// whether the channel is playing the clicks or something else. The sample rate is the device's at
// the first call.
std::shared_ptr<const engine::AudioClip> CalibrationWnd::ClickTrack() {
    // Built once: short decaying tones, the count-in lower, on each beat, then a beat of silence.
    static std::shared_ptr<const engine::AudioClip> clip = [] {
        const int rate = engine::AudioDevice::Current().GetFrequency();
        // With 4 count-in and 16 tapped beats this makes 21. The silent last beat also leaves room
        // for rounding: at 48000 Hz a beat is 29690.7 frames, stored as 29691, and the last click
        // starts at frame 564124 of 623511.
        const int beats = kCountIn + LatencyCalibration::kBeats + 1;
        const auto beatFrames = static_cast<std::int64_t>(std::llround(BeatSeconds() * rate));
        engine::SampleBuffer pcm(static_cast<size_t>(beatFrames * beats), 0.0f);
        // Each click lasts 40 ms, 1920 frames at 48000 Hz. By its end the decay is down to
        // exp(-3.6), about 0.03, so the cut is barely heard.
        const auto clickFrames = static_cast<std::int64_t>(0.04 * rate);
        for (int b = 0; b + 1 < beats; ++b) {
            const double hz = b < kCountIn ? 880.0 : 1760.0;
            for (std::int64_t i = 0; i < clickFrames; ++i) {
                const double t = static_cast<double>(i) / rate;
                // Each click at its beat's own frame: a beat is not a whole number of frames.
                pcm[static_cast<size_t>(std::llround(b * BeatSeconds() * rate) + i)] =
                    static_cast<float>(0.6 * std::exp(-t * 90.0) * std::sin(2 * std::numbers::pi * hz * t));
            }
        }
        return engine::AudioClip::Create("calibration_clicks", std::move(pcm), 1, rate);
    }();
    return clip;
}

bool CalibrationWnd::OnOpen() {
    // Binds a handler to a named control, on press when onDown is set and on click otherwise. A
    // missing control is logged and the window still opens.
    auto hook = [this](const char* name, void (CalibrationWnd::*fn)(engine::ui::PointerEventData&),
                       bool onDown = false) {
        if (engine::GameObject* go = Control(name)) {
            EventTriggerListener* events = EventTriggerListener::Get(go);
            (onDown ? events->onPointerDown : events->onPointerClick)
                .Add(WindowCallback<CalibrationWnd>::Pointer(this, fn));
        } else {
            GameLog::Error(std::string("CalibrationWnd: no ") + name);
        }
    };
    hook("StartBtn", &CalibrationWnd::OnStartBtn);
    // A tap on the beat is when the finger lands; the lift comes however long it stays down later.
    hook("TapArea", &CalibrationWnd::OnTapArea, true);
    hook("MinusBtn", &CalibrationWnd::OnMinusBtn);
    hook("PlusBtn", &CalibrationWnd::OnPlusBtn);
    hook("CloseBtn", &CalibrationWnd::OnCloseBtn);
    SetLabel(Control("Title"), UILocalization::Name("sync_calibration"));
    SetLabel(Control("Hint"), UILocalization::Name("tap_along_with_the_clicks"));
    SetLabel(Control("StartText"), UILocalization::Name("start"));
    SetLabel(Control("CloseText"), UILocalization::Name("close"));
    SetLabel(Control("VisualLabel"), UILocalization::Name("visual_offset"));
    SetLabel(Control("MinusText"), "-");
    SetLabel(Control("PlusText"), "+");
    SetLabel(Control("Status"),
             UILocalization::Name("audio_offset") + " " + Ms(DataManager::AudioOffsetMs()));
    ShowVisualOffset();
    // The song list's music gives way to the clicks.
    if (SoundManager* sound = SoundManager::TryInstance()) sound->StopTryMusic();
    // The routine runs on the UI root and gets only a weak pointer, so it does not keep the window
    // alive. Owner and handle are both kept because OnClose needs them to stop it.
    m_tickOwner.Reset(UIRoot::Instance());
    if (engine::Component* owner = m_tickOwner.Get()) m_tick = owner->StartRoutine(Tick(weak_from_this()));
    UIMotion::FadeIn(Control("Dim"));
    UIMotion::PopIn(Control("Panel"));
    return Window<CalibrationWnd>::OnOpen();
}

bool CalibrationWnd::OnClose() {
    if (engine::Component* owner = m_tickOwner.Get(); owner && m_tick) owner->StopRoutine(m_tick);
    m_tick = {};
    // Stops the channel only while it holds the clicks; a song that has since taken it plays on.
    if (engine::AudioSource* music = MusicChannel(); music && music->GetClip() == ClickTrack()) music->Stop();
    // Closing in the middle of an attempt drops it: nothing is evaluated or saved.
    m_running = false;
    if (SongListWnd::Exist()) SongListWnd::Instance()->PlayCurrentMusic();
    return Window<CalibrationWnd>::OnClose();
}

// Any negative result means the clicks are not being heard, whether the channel is missing,
// stopped or holding another clip. OnTapArea ignores such taps and Tick ends a running attempt.
double CalibrationWnd::MusicTime() const {
    engine::AudioSource* music = MusicChannel();
    if (!music || !music->IsPlaying() || music->GetClip() != ClickTrack()) return -1;
    return music->GetTime();
}

void CalibrationWnd::OnStartBtn(engine::ui::PointerEventData& /*e*/) {
    engine::AudioSource* music = MusicChannel();
    if (!music) {
        GameLog::Error("CalibrationWnd: no music channel");
        return;
    }
    // The channel is shared with songs and previews, so clip, loop and volume are all set here
    // rather than taken as found.
    music->SetClip(ClickTrack());
    music->SetLoop(false);
    music->SetVolume(1.0f);
    music->Play();
    // Pressing start again during an attempt discards the taps made so far.
    m_calibration.Clear();
    m_running = true;
    SetLabel(Control("Status"), UILocalization::Name("tap_on_every_high_click"));
}

void CalibrationWnd::OnTapArea(engine::ui::PointerEventData& /*e*/) {
    const double t = MusicTime();
    // The track plays on for almost a second after Finish, so the running flag is needed to keep
    // out taps made in that tail.
    if (!m_running || t < 0) return;
    // The finger landed at some moment during the last frame and is seen now: half a frame earlier on
    // average.
    const engine::World* world = engine::World::Current();
    // At 60 frames a second this takes 8.3 ms off the tap time. The unscaled frame time is used
    // because the finger moves in real time whatever the game's time scale.
    m_calibration.Tap(t - 0.5 * (world ? world->Time().unscaledDeltaTime : 0.0));
}

void CalibrationWnd::OnMinusBtn(engine::ui::PointerEventData& /*e*/) {
    DataManager::SetVisualOffsetMs(DataManager::VisualOffsetMs() - kVisualStepMs);
    ShowVisualOffset();
}

void CalibrationWnd::OnPlusBtn(engine::ui::PointerEventData& /*e*/) {
    DataManager::SetVisualOffsetMs(DataManager::VisualOffsetMs() + kVisualStepMs);
    ShowVisualOffset();
}

void CalibrationWnd::OnCloseBtn(engine::ui::PointerEventData& /*e*/) {
    // Holds a reference until the handler returns, so the window cannot be destroyed while Close
    // is still running on it.
    auto keep = shared_from_this();
    Close();
}

void CalibrationWnd::ShowVisualOffset() {
    SetLabel(Control("VisualValue"), Ms(DataManager::VisualOffsetMs()));
}

// Ends the attempt and keeps its result either way. A rejected attempt leaves the stored audio
// offset as it was.
void CalibrationWnd::Finish() {
    // Cleared first, so Tick does not finish the same attempt again on the next frame.
    m_running = false;
    m_result = m_calibration.Evaluate();
    if (m_result->accepted) {
        // Stored and shown with the same rounding: 12.6 is saved as 13 and reads +13.
        DataManager::SetAudioOffsetMs(static_cast<float>(std::round(m_result->offsetMs)));
        SetLabel(Control("Status"),
                 UILocalization::Name("audio_offset_saved") + " " + Ms(std::round(m_result->offsetMs)));
    } else {
        SetLabel(Control("Status"), UILocalization::Name("taps_too_uneven_please_try_again"));
    }
    GameLog::Info("CalibrationWnd: " + std::to_string(m_result->taps) + " taps, offset " +
                  std::to_string(m_result->offsetMs) + " ms, spread " + std::to_string(m_result->spreadMs) +
                  " ms");
}

engine::Routine CalibrationWnd::Tick(std::weak_ptr<IWindow> self) {
    // The last beat to tap is 19 beats in, about 11.75 s at 97 beats a minute.
    const double lastBeat = FirstBeat() + (LatencyCalibration::kBeats - 1) * BeatSeconds();
    for (;;) {
        co_await engine::NextFrame();
        // Locked anew after each wait and released before the next one. No member may be touched
        // until the lock has succeeded, since the window may have gone in between.
        auto alive = self.lock();
        if (!alive || !WndObject()) co_return;
        const double heard = MusicTime();
        engine::GameObject* marker = Control("Marker");
        engine::GameObject* sweep = Control("Sweep");
        if (heard < 0) {
            // The track stopped before the usual end, so the taps gathered so far are judged.
            if (m_running) Finish();
            if (marker) marker->GetTransform().SetLocalScale(glm::vec3(1.f));
            continue;
        }
        // What the player hears now is the output's position less their audio offset.
        const double ear = heard - DataManager::AudioOffsetMs() / 1000.0;
        const double beats = ear / BeatSeconds();
        // Runs from 0 on the beat up to 1. Taking the floor keeps it in range before the first
        // beat too, where a positive audio offset makes beats negative: -0.1 gives 0.9. The marker
        // is 1.45 times its size at phase 0 and about 1.01 at 0.5.
        const double phase = beats - std::floor(beats);
        if (marker)
            marker->GetTransform().SetLocalScale(
                glm::vec3(static_cast<float>(1.0 + 0.45 * std::exp(-phase * 7.0))));
        if (auto* beat = Control("Beat")) {
            // Rounds to the nearest beat, so each number appears half a beat early: 3.5 to just
            // under 4.5 beats shows 1. During the count-in k is below 1 and the label is blank.
            const int k = static_cast<int>(std::floor(beats + 0.5)) - kCountIn + 1;
            SetLabel(beat, k >= 1 && k <= LatencyCalibration::kBeats
                               ? std::to_string(k) + " / " + std::to_string(LatencyCalibration::kBeats)
                               : std::string());
        }
        // Drawn ahead by the display's own lag: the swing crosses the centre line on each beat as seen.
        if (sweep) {
            // The sine is zero at each whole beat and reaches 280 units to one side halfway
            // between, changing sides from beat to beat.
            const double seen = ear + DataManager::VisualOffsetMs() / 1000.0;
            auto* rt = engine::ui::RectTransform::Of(sweep);
            if (rt)
                rt->SetAnchoredPosition(
                    {static_cast<float>(280.0 * std::sin(std::numbers::pi * seen / BeatSeconds())), 0.f});
        }
        // Waits half a beat past the last click, to about 12.06 s, so a late final tap still
        // counts.
        if (m_running && heard > lastBeat + BeatSeconds() * 0.5) Finish();
    }
}

} // namespace TernGames
