#include "game/ui/StartUpWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/level/CameraMgr.h"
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
    UIMotion::FadeIn(Control("Logo"), 0.4f);
    return Window<StartUpWnd>::OnOpen();
}

void StartUpWnd::UpdateSlider(float value) {
    if (auto* t = m_progressTxt.Get()) t->SetText(PercentText(value));
    if (auto* f = m_progressFill.Get())
        f->SetFillAmount(std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : 0.f);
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
