#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
}
} // namespace engine

namespace TernGames {

// A star widget: the empty star, and the lit star popping in with a scale animation and a small burst.
// Used by the in-level overlay (lit as the run passes its threshold) and the settlement screen.
class ComStar : public engine::Component {
public:
    engine::ComponentRef<engine::ui::Image> starBg;
    engine::ComponentRef<engine::ui::Image> star;
    engine::ObjectRef activeEffect; // may be absent
    float timeScale = 0.75f;
    bool IsActive = false;
    // Progress fraction past which the in-level overlay lights it. A star whose threshold was never set
    // never lights.
    float Threshold = std::numeric_limits<float>::infinity();

    // The pop: alpha in over the first step, scale to 1.5, then 0.7, then 1 (each step times timeScale).
    static constexpr float kGrowTime = 0.15f;
    static constexpr float kShrinkTime = 0.1f;
    static constexpr float kSettleTime = 0.1f;
    static constexpr float kPeakScale = 1.5f;
    static constexpr float kDipScale = 0.7f;

    void ActiveStar(bool value);
    // Seconds the pop takes from ActiveStar(true) to rest.
    float PopDuration() const { return timeScale * (kGrowTime + kShrinkTime + kSettleTime); }
    // The pop is still moving.
    bool IsPopping() const { return m_scaleSeq.IsActive() || m_alphaTween.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine HideEffectNextFrame();
    void PlayEffect();
    void StopPop();

    engine::Tween m_alphaTween;
    engine::Sequence m_scaleSeq;
    bool m_effectShown = false; // the pop has shown the effect, so the start-up flash leaves it on
};

} // namespace TernGames
