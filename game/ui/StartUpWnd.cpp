#include "game/ui/StartUpWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/core/World.h"
#include "game/data/UILocalization.h"
#include "game/level/CameraMgr.h"
#include "game/shell/ControlHelper.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/UIMotion.h"

namespace TernGames {

std::string StartUpWnd::PercentText(float value) {
    if (!std::isfinite(value)) value = 0.f;
    const long percent = std::lround(std::clamp(value, 0.f, 1.f) * 100.f);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld%%", percent);
    return buf;
}

bool StartUpWnd::OnOpen() {
    if (engine::GameObject* bg = Control("Bg")) m_bgRts.Reset(engine::ui::RectTransform::Of(bg));
    if (engine::GameObject* txt = Control("ProgressText"))
        m_progressTxt.Reset(txt->GetComponent<engine::ui::Text>());
    if (engine::GameObject* fill = Control("ProgressFill"))
        m_progressFill.Reset(fill->GetComponent<engine::ui::Image>());
    // Before the first table the splash reads "0%", not the two-digit "00%".
    if (auto* t = m_progressTxt.Get()) t->SetText("0%");
    LocalizationText::Set(Control("Tagline"), "run_to_the_beat");
    if (auto* f = m_progressFill.Get()) f->SetFillAmount(0.f);
    m_phase = Phase::None;
    m_target = m_shown = 0.f;
    UIMotion::FadeIn(Control("Logo"), 0.4f);
    if (auto* helper = TernGameLibs::ControlHelper::Attach(WndObject())) {
        // The window object owns the helper, so this never outlives the window it steps.
        StartUpWnd* self = this;
        helper->OnUpdate.Add([self] { self->Step(); });
    }
    return Window<StartUpWnd>::OnOpen();
}

void StartUpWnd::UpdateSlider(float value) {
    SetPhase(Phase::Tables);
    SetTarget(value);
}

void StartUpWnd::UpdateDownload(float value) {
    if (m_phase == Phase::Tables) return; // late download news never pulls the tables' bar back
    SetPhase(Phase::Update);
    SetTarget(value);
}

void StartUpWnd::SetVersionCode(const std::string& verCode) {
    engine::GameObject* go = Control("VersionText");
    auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
    if (t) t->SetText(verCode.empty() ? std::string() : UILocalization::Name("version_code", verCode));
}

void StartUpWnd::SetPhase(Phase phase) {
    if (phase == m_phase) return;
    m_phase = phase;
    // Each phase fills the bar from empty.
    m_shown = 0.f;
    engine::GameObject* go = Control("StatusText");
    if (auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr)
        t->SetText(UILocalization::Name(phase == Phase::Update ? "updating_content" : "loading_game_data"));
}

void StartUpWnd::SetTarget(float value) {
    m_target = std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : 0.f;
    if (auto* t = m_progressTxt.Get()) t->SetText(PercentText(m_target));
    Step();
}

void StartUpWnd::Step() {
    // The bar glides: most of the gap in a few frames, never slower than a full bar in a second.
    const engine::World* world = engine::World::Current();
    const float dt = world ? static_cast<float>(world->Time().unscaledDeltaTime) : 0.f;
    const float gap = m_target - m_shown;
    const float step = std::max(std::abs(gap) * std::min(1.f, dt * 12.f), dt);
    m_shown = std::abs(gap) <= step ? m_target : m_shown + (gap > 0 ? step : -step);
    if (auto* f = m_progressFill.Get()) f->SetFillAmount(m_shown);
}

bool StartUpWnd::OnClose() {
    // The level camera draws over the start-up scene's from now on.
    engine::Camera* cam = GameCamera::TryInstance() ? GameCamera::TryInstance()->CurrentCamera() : nullptr;
    if (cam)
        cam->depth = kGameCameraDepth;
    else
        TernGameLibs::GameLog::Warn("StartUpWnd: no game camera to bring forward");
    return Window<StartUpWnd>::OnClose();
}

} // namespace TernGames
