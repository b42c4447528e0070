#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/ISetCanvasBoundsCtrl.h"

namespace engine::ui {
class RectTransform;
}

namespace TernGames {

// On each UI layer: keeps the layer's "SafeArea" child inside the screen's safe area, with the
// platform's correction. A change (rotation, resize) is applied on the next frame; an unchanged area
// costs nothing, and a screen of no size is left alone until it has one.
class SetCanvasBounds : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;

    // The correction for a platform name: Android's for "Android", the editor's for "Editor", else none.
    static std::unique_ptr<ISetCanvasBoundsCtrl> CtrlFor(const std::string& platform);
    void SetCtrl(std::unique_ptr<ISetCanvasBoundsCtrl> ctrl) { m_setCanvasBoundsCtrl = std::move(ctrl); }

    engine::ui::RectTransform* Panel() const { return panel.Get(); }
    const glm::vec4& LastSafeArea() const { return lastSafeArea; }

    glm::vec4 lastSafeArea{0.f};
    bool hasNotch = false;
    int32_t notchHeight = 80;

private:
    engine::Ref<engine::ui::RectTransform> panel;
    std::unique_ptr<ISetCanvasBoundsCtrl> m_setCanvasBoundsCtrl;
    glm::ivec2 m_lastScreen{0};
};

} // namespace TernGames
