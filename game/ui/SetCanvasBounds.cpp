/*
 * Turns the screen's safe area into anchors for the "SafeArea" child. Awake finds the child, Start
 * picks the platform's correction unless one was set already, and Update corrects the area and
 * writes the anchors when the result or the screen size has changed.
 */
#include "game/ui/SetCanvasBounds.h"

#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/GameLog.h"
#include "game/shell/NativeBridge.h"
#include "game/ui/SetCanvasBoundsANDCtrl.h"
#include "game/ui/SetCanvasBoundsEditorCtrl.h"

namespace TernGames {

void SetCanvasBounds::Awake() {
    engine::GameObject* child = GetGameObject()->FindChild("SafeArea");
    if (child)
        panel.Reset(engine::ui::RectTransform::Of(child));
    else
        TernGameLibs::GameLog::Warn("SetCanvasBounds: no SafeArea under " + GetGameObject()->GetName());
}

std::unique_ptr<ISetCanvasBoundsCtrl> SetCanvasBounds::CtrlFor(const std::string& platform) {
    if (platform == "Android") return std::make_unique<SetCanvasBoundsANDCtrl>();
    if (platform == "Editor") return std::make_unique<SetCanvasBoundsEditorCtrl>();
    return nullptr;
}

void SetCanvasBounds::Start() {
    if (m_setCanvasBoundsCtrl) return; // set from outside
    const std::string platform = engine::Device::Platform();
    // Other platforms keep the field defaults: no notch, height 80.
    if (platform == "Android") {
        INativeActivity& activity = NativeBridge::Instance().Activity();
        hasNotch = activity.HasNotch();
        notchHeight = activity.GetNotchHeight();
    }
    m_setCanvasBoundsCtrl = CtrlFor(platform);
}

void SetCanvasBounds::Update() {
    engine::ui::RectTransform* rt = panel.Get();
    if (!rt) return;
    const glm::ivec2 screen(engine::Screen::Width(), engine::Screen::Height());
    if (screen.x <= 0 || screen.y <= 0) return;
    glm::vec4 safe = engine::Screen::SafeArea();
    // Corrected before the comparison, because lastSafeArea stores the corrected area.
    if (m_setCanvasBoundsCtrl) m_setCanvasBoundsCtrl->OnUpdate(safe, hasNotch, notchHeight);
    // The anchors are fractions of the screen, so a new screen size needs them again too.
    if (safe == lastSafeArea && screen == m_lastScreen) return;
    const glm::vec2 size(screen);
    rt->SetAnchoredPosition(glm::vec2(0.f));
    rt->SetSizeDelta(glm::vec2(0.f));
    // The area is x, y, width, height in pixels. On a 1125 by 2436 screen, (0, 0, 1125, 2334)
    // gives anchors from (0, 0) to (1, 0.958).
    rt->anchorMin = glm::vec2(safe.x, safe.y) / size;
    rt->anchorMax = glm::vec2(safe.x + safe.z, safe.y + safe.w) / size;
    lastSafeArea = safe;
    m_lastScreen = screen;
}

} // namespace TernGames
