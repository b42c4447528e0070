/*
 * Runs the settings panel. OnOpen hooks the controls by name, and each handler writes its value
 * straight to the language, sound, offset or consent code that owns it, then redraws from there;
 * the window keeps no copy of its own, so Refresh can run at any time. Controls are looked up at
 * each use, and a missing one is logged or skipped while the rest of the panel goes on working.
 * Opening hides the top bar and closing brings it back, so the two must stay paired.
 */
#include "game/ui/SettingsWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/analytics/EventForwarder.h"
#include "game/data/DataManager.h"
#include "game/data/LanguagesManager.h"
#include "game/data/UILocalization.h"
#include "game/level/GameScene.h"
#include "game/resources/Const.h"
#include "game/shell/GameLog.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/SoundManager.h"
#include "game/ui/CalibrationWnd.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/UIMotion.h"
#include "game/ui/UIResourceBar.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {
namespace {
// The top bar lies on a layer above the windows: on short or notched screens it would cover the panel's
// top row (the close button under the song pill), so it steps aside while the settings are open.
void ShowTopBar(bool show) {
    // The scene, its bar or the bar's object may each be absent; the settings then open and close
    // without touching it.
    if (GameScene* scene = GameScene::Instance())
        if (UIResourceBar* bar = scene->ResourceBar())
            if (engine::GameObject* go = bar->SelfObject()) go->SetActive(show);
}
} // namespace


using TernGameLibs::GameLog;
using TernGameLibs::SoundManager;

namespace {

// Pink marks the language in use and a consent switch that is on; the other two are the resting
// colours of a language button and of the switch.
const glm::vec4 kPink{0.98f, 0.3f, 0.55f, 1.f};
const glm::vec4 kChip{0.19f, 0.2f, 0.29f, 1.f};
const glm::vec4 kOff{0.3f, 0.31f, 0.4f, 1.f};

// The names Controls() looks up. A new control has to be added here as well as hooked in OnOpen;
// the two buttons of the reset confirmation are not in the list.
constexpr const char* kButtons[] = {"CloseBtn",      "LangBtn0",       "LangBtn1",         "LangBtn2",
                                    "MusicSlider",   "EffectsSlider",  "AudioMinusBtn",    "AudioPlusBtn",
                                    "VisualMinusBtn", "VisualPlusBtn", "CalibrateBtn",     "ConsentSwitch",
                                    "ResetBtn"};

// A null object or one without a Text is skipped, so callers can pass the result of Control()
// unchecked.
void SetLabel(engine::GameObject* go, const std::string& text) {
    if (auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr) t->SetText(text);
}

void SetColor(engine::GameObject* go, const glm::vec4& color) {
    if (auto* img = go ? go->GetComponent<engine::ui::Image>() : nullptr) img->color = color;
}

// The sign is always printed and decimals are rounded away: 15 gives "+15", -3 gives "-3" and 0
// gives "+0". The localized text supplies the unit around it.
std::string Ms(float ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.0f", static_cast<double>(ms));
    return UILocalization::Name("milliseconds_value", std::string(buf));
}

} // namespace

bool SettingsWnd::OnOpen() {
    // A control missing from the template costs one error line and its own function; the remaining
    // hooks are still made.
    auto hook = [this](const char* name, void (SettingsWnd::*fn)(engine::ui::PointerEventData&)) {
        if (engine::GameObject* go = Control(name))
            EventTriggerListener::Get(go)->onPointerClick.Add(WindowCallback<SettingsWnd>::Pointer(this, fn));
        else
            GameLog::Error(std::string("SettingsWnd: no ") + name);
    };
    hook("CloseBtn", &SettingsWnd::OnCloseBtn);
    // The language buttons share one handler, which tells them apart by the object that was
    // pressed.
    for (int i = 0; i < kLanguageButtons; ++i)
        hook(("LangBtn" + std::to_string(i)).c_str(), &SettingsWnd::OnLanguageBtn);
    // A slider follows the finger from where it lands.
    for (const bool music : {true, false}) {
        const char* name = music ? "MusicSlider" : "EffectsSlider";
        if (engine::GameObject* go = Control(name)) {
            // The listener holds the window weakly, so it does not keep a closed window alive, and
            // an event that finds no live window is dropped. The flag is captured by value because
            // it changes with the loop.
            std::weak_ptr<IWindow> weak = weak_from_this();
            auto follow = [weak, music](engine::ui::PointerEventData& e) {
                if (auto w = WindowCallback<SettingsWnd>::Live(weak)) w->OnSlider(music, e);
            };
            EventTriggerListener* events = EventTriggerListener::Get(go);
            events->onPointerDown.Add(follow);
            events->onDrag.Add(follow);
        } else {
            GameLog::Error(std::string("SettingsWnd: no ") + name);
        }
    }
    hook("AudioMinusBtn", &SettingsWnd::OnAudioMinus);
    hook("AudioPlusBtn", &SettingsWnd::OnAudioPlus);
    hook("VisualMinusBtn", &SettingsWnd::OnVisualMinus);
    hook("VisualPlusBtn", &SettingsWnd::OnVisualPlus);
    hook("CalibrateBtn", &SettingsWnd::OnCalibrateBtn);
    hook("ConsentSwitch", &SettingsWnd::OnConsentSwitch);
    hook("ResetBtn", &SettingsWnd::OnResetBtn);
    hook("ConfirmResetBtn", &SettingsWnd::OnConfirmReset);
    hook("ConfirmCancelBtn", &SettingsWnd::OnCancelReset);

    LocalizationText::Set(Control("Title"), "settings");
    LocalizationText::Set(Control("LanguageHeader"), "language");
    LocalizationText::Set(Control("SoundHeader"), "sound");
    LocalizationText::Set(Control("MusicLabel"), "music_volume");
    LocalizationText::Set(Control("EffectsLabel"), "effects_volume");
    LocalizationText::Set(Control("TimingHeader"), "timing");
    LocalizationText::Set(Control("AudioOffsetLabel"), "audio_offset");
    LocalizationText::Set(Control("VisualOffsetLabel"), "visual_offset");
    LocalizationText::Set(Control("CalibrateText"), "calibrate_by_tapping");
    LocalizationText::Set(Control("PrivacyHeader"), "privacy");
    LocalizationText::Set(Control("ConsentLabel"), "send_how_i_play_to_the_studio");
    LocalizationText::Set(Control("PrivacyNote"),
                          "a_record_of_how_you_play_stays_on_this_device_it_is_sent_only_while_this_is_on");
    LocalizationText::Set(Control("DataHeader"), "data");
    LocalizationText::Set(Control("ResetText"), "reset_progress");
    LocalizationText::Set(Control("ConfirmTitle"), "reset_all_progress");
    LocalizationText::Set(Control("ConfirmBody"), "reset_progress_what_is_lost");
    LocalizationText::Set(Control("ConfirmResetText"), "reset");
    LocalizationText::Set(Control("ConfirmCancelText"), "cancel");
    // Set as plain text, not through a localization key, so switching the language leaves the
    // signs alone.
    for (const char* sign : {"AudioMinusText", "VisualMinusText"})
        SetLabel(Control(sign), "-");
    for (const char* sign : {"AudioPlusText", "VisualPlusText"})
        SetLabel(Control(sign), "+");
    // Hidden whatever state the template has it in, so the panel never opens on the reset
    // question.
    ShowConfirm(false);
    Refresh();
    UIMotion::FadeIn(Control("Dim"));
    UIMotion::PopIn(Control("Panel"));
    ShowTopBar(false);
    return Window<SettingsWnd>::OnOpen();
}

// Undoes the hiding done in OnOpen. Nothing else here shows the bar again, so every way of closing
// has to pass through this.
bool SettingsWnd::OnClose() {
    ShowTopBar(true);
    return Window<SettingsWnd>::OnClose();
}

void SettingsWnd::OnActive() {
    // Back from the calibration: its result shows here.
    Refresh();
    Window<SettingsWnd>::OnActive();
}

// Redraws everything from the stored values and changes none of them. Handlers call it after
// writing, so what shows is what was really kept.
void SettingsWnd::Refresh() {
    LanguagesManager& lang = LanguagesManager::Instance();
    const std::vector<std::string>& languages = lang.SupportedList();
    // The highlight follows the language that is loaded; Language() counts only while none is.
    const std::string shown = lang.LoadedLanguage().empty() ? lang.Language() : lang.LoadedLanguage();
    for (int i = 0; i < kLanguageButtons; ++i) {
        const std::string n = std::to_string(i);
        engine::GameObject* button = Control("LangBtn" + n);
        // Buttons and languages are matched by position. With two supported languages the third
        // button is hidden; with four, the fourth language gets no button.
        const bool listed = i < static_cast<int>(languages.size());
        if (button) button->SetActive(listed);
        if (!listed) continue;
        const std::string& language = languages[static_cast<size_t>(i)];
        // A language without a display name is labelled with its own identifier rather than left
        // blank.
        SetLabel(Control("LangText" + n), lang.ShowName(language).empty() ? language : lang.ShowName(language));
        SetColor(button, language == shown ? kPink : kChip);
    }
    ShowSlider("MusicSlider", SoundManager::MusicVolume());
    ShowSlider("EffectsSlider", SoundManager::SoundVolume());
    SetLabel(Control("AudioOffsetValue"), Ms(DataManager::AudioOffsetMs()));
    SetLabel(Control("VisualOffsetValue"), Ms(DataManager::VisualOffsetMs()));

    const bool allowed = EventForwarder::SendingAllowed();
    SetColor(Control("ConsentSwitch"), allowed ? kPink : kOff);
    // Anchors and pivot share the same x, so the knob's edge, not its centre, meets the end of the
    // switch: on puts its right edge at the right end, off its left edge at the left end.
    if (auto* knob = engine::ui::RectTransform::Of(Control("ConsentKnob"))) {
        const float x = allowed ? 1.f : 0.f;
        knob->anchorMin = {x, 0.5f};
        knob->anchorMax = {x, 0.5f};
        knob->pivot = {x, 0.5f};
    }

    // The version code from the constants wins; the device's app version fills in when it is
    // empty.
    std::string version = TernGameRes::Const::VerCode.empty() ? engine::Device::AppVersion() : TernGameRes::Const::VerCode;
    SetLabel(Control("VersionText"), UILocalization::Name("version_and_channel", version, DataManager::OtherChannel()));
}

// Only draws; storing the level is up to OnSlider. A value of 0.35 fills 35 percent of the bar and
// puts the knob 35 percent along its parent.
void SettingsWnd::ShowSlider(const char* name, float value) {
    engine::GameObject* slider = Control(name);
    if (!slider) return;
    // Known before the first layout: the window mirrors in a right-to-left language.
    LanguagesManager& lang = LanguagesManager::Instance();
    const bool mirrored =
        LanguagesManager::IsRightToLeft(lang.LoadedLanguage().empty() ? lang.Language() : lang.LoadedLanguage());
    if (engine::GameObject* fill = Control("Fill", slider))
        if (auto* img = fill->GetComponent<engine::ui::Image>()) {
            img->SetFillAmount(value);
            img->fillOrigin = mirrored ? 1 : 0; // a right-to-left slider grows from the right
        }
    // Equal anchors make a point, so the knob keeps its own width. The value goes in unmirrored:
    // the window's layout does the mirroring for it, while the fill needs its origin switched by
    // hand.
    if (auto* knob = engine::ui::RectTransform::Of(Control("Knob", slider))) {
        knob->anchorMin = {value, 0.5f};
        knob->anchorMax = {value, 0.5f};
    }
}

// Reads the level back from what is drawn, not from the sound settings. A missing slider, fill or
// image gives 0, the same as a silent level.
float SettingsWnd::SliderValue(engine::GameObject* slider) {
    engine::GameObject* fill = slider ? Control("Fill", slider) : nullptr;
    auto* img = fill ? fill->GetComponent<engine::ui::Image>() : nullptr;
    return img ? img->GetFillAmount() : 0.f;
}

// Leaves out whatever is inactive in the hierarchy, such as the third language button when only
// two languages are supported.
std::vector<engine::GameObject*> SettingsWnd::Controls() {
    std::vector<engine::GameObject*> out;
    for (const char* name : kButtons)
        if (engine::GameObject* go = Control(name); go && go->ActiveInHierarchy()) out.push_back(go);
    return out;
}

// Looks at the confirmation's own flag, so the answer does not depend on whether the window around
// it is active.
bool SettingsWnd::Confirming() {
    engine::GameObject* confirm = Control("Confirm");
    return confirm && confirm->ActiveSelf();
}

void SettingsWnd::OnCloseBtn(engine::ui::PointerEventData& /*e*/) {
    // Close may let go of the last other reference to this window; this one keeps it alive until
    // the handler has returned.
    auto keep = shared_from_this();
    Close();
}

void SettingsWnd::OnLanguageBtn(engine::ui::PointerEventData& e) {
    engine::GameObject* pressed = e.PointerPress();
    // A copy, so the chosen string stays valid whatever the calls below do to the manager's list.
    const std::vector<std::string> languages = LanguagesManager::Instance().SupportedList();
    for (int i = 0; i < kLanguageButtons && i < static_cast<int>(languages.size()); ++i) {
        if (pressed != Control("LangBtn" + std::to_string(i))) continue;
        LanguagesManager& lang = LanguagesManager::Instance();
        // Stored, so it wins over the system's language from now on.
        lang.SetLanguage(languages[static_cast<size_t>(i)]);
        // The choice is stored first because InitLanguage takes no argument, and Refresh comes
        // last because the highlight goes by the language loaded.
        lang.InitLanguage();
        Refresh();
        return;
    }
}

// Turns the finger's x into a level, applies it and redraws just this slider. It runs on the press
// and again on each drag event.
void SettingsWnd::OnSlider(bool music, engine::ui::PointerEventData& e) {
    engine::GameObject* slider = Control(music ? "MusicSlider" : "EffectsSlider");
    if (!slider) return;
    // The knob's centre travels the rail, so the ends of the rail are 0 and 1.
    engine::GameObject* rail = Control("Rail", slider);
    // Without a rail the slider's own rectangle is measured instead.
    auto* rt = engine::ui::RectTransform::Of(rail ? rail : slider);
    // Before the first layout there is no rectangle to measure against, and a width of zero would
    // be divided by below.
    if (!rt || !rt->Resolved()) return;
    const engine::ui::UiRect r = rt->ScreenRect();
    if (r.size.x <= 0.f) return;
    // With a rail starting at 100 and 400 wide, a finger at 250 gives 0.375, stored as 0.38 after
    // the rounding. A drag past either end stays at 0 or 1.
    float value = std::clamp((e.position.x - r.min.x) / r.size.x, 0.f, 1.f);
    if (rt->Mirrored()) value = 1.f - value;
    // Whole percent steps, so a stored level reads back as shown.
    value = std::round(value * 100.f) / 100.f;
    // With no sound manager running the level still goes to the preferences, under that manager's
    // own key, so the choice is not lost.
    SoundManager* sound = SoundManager::TryInstance();
    if (music) {
        if (sound) sound->SetMusicVolume(value);
        else engine::Prefs().SetFloat(SoundManager::kMusicVolumeKey, value);
    } else {
        if (sound) sound->SetSoundVolume(value);
        else engine::Prefs().SetFloat(SoundManager::kSoundVolumeKey, value);
    }
    ShowSlider(music ? "MusicSlider" : "EffectsSlider", value);
}

// Rounding comes before the limit, so a fractional offset lands on whole milliseconds at the first
// press: 12.4 plus 1 becomes 13. At 500 another plus stays at 500.
void SettingsWnd::NudgeOffset(bool audio, float byMs) {
    const float now = audio ? DataManager::AudioOffsetMs() : DataManager::VisualOffsetMs();
    const float next = std::clamp(std::round(now + byMs), -kOffsetLimitMs, kOffsetLimitMs);
    if (audio)
        DataManager::SetAudioOffsetMs(next);
    else
        DataManager::SetVisualOffsetMs(next);
    Refresh();
}

void SettingsWnd::OnAudioMinus(engine::ui::PointerEventData& /*e*/) {
    NudgeOffset(true, -kOffsetStepMs);
}
void SettingsWnd::OnAudioPlus(engine::ui::PointerEventData& /*e*/) {
    NudgeOffset(true, kOffsetStepMs);
}
void SettingsWnd::OnVisualMinus(engine::ui::PointerEventData& /*e*/) {
    NudgeOffset(false, -kOffsetStepMs);
}
void SettingsWnd::OnVisualPlus(engine::ui::PointerEventData& /*e*/) {
    NudgeOffset(false, kOffsetStepMs);
}

// Nothing is handed over or awaited; a new offset is picked up when OnActive reads the values
// again.
void SettingsWnd::OnCalibrateBtn(engine::ui::PointerEventData& /*e*/) {
    GlobalFunc::OpenWnd<CalibrationWnd>();
}

// The new answer is the opposite of what the forwarder reports, not of the colour on screen, and
// the switch is redrawn from the forwarder afterwards.
void SettingsWnd::OnConsentSwitch(engine::ui::PointerEventData& /*e*/) {
    // Recorded and reported as the consent dialog's answer is; the forwarder reads it before every send.
    ConsentWndBinding::Answer(!EventForwarder::SendingAllowed());
    Refresh();
}

// Deletes nothing yet; only the confirmation's own button leads to the reset.
void SettingsWnd::OnResetBtn(engine::ui::PointerEventData& /*e*/) {
    ShowConfirm(true);
}

void SettingsWnd::OnCancelReset(engine::ui::PointerEventData& /*e*/) {
    ShowConfirm(false);
}

// Clears every preference, the stored volume levels included, not just song progress. The order
// matters: delete, lock, commit, and only then ask to quit. With no current world the keys still
// go, but nothing quits.
void SettingsWnd::OnConfirmReset(engine::ui::PointerEventData& /*e*/) {
    GameLog::Warn("SettingsWnd: reset progress: every preference deleted, quitting");
    engine::PreferenceStore& prefs = engine::Prefs();
    prefs.DeleteAll();
    // Shutdown handlers save their state; none of it may bring keys back.
    prefs.Lock();
    prefs.Commit();
    if (engine::World* world = engine::World::Current()) world->RequestQuit();
}

// A missing confirmation is reported only when it is asked for, so the hiding call in OnOpen stays
// quiet. Showing is animated; hiding is immediate.
void SettingsWnd::ShowConfirm(bool show) {
    engine::GameObject* confirm = Control("Confirm");
    if (!confirm) {
        if (show) GameLog::Error("SettingsWnd: no Confirm");
        return;
    }
    confirm->SetActive(show);
    if (show) {
        UIMotion::FadeIn(Control("ConfirmDim"));
        UIMotion::PopIn(Control("ConfirmPanel"));
    }
}

} // namespace TernGames
