/*
 * Starts tweens that bring UI objects in or keep them moving, and hands them to the tween manager
 * of the object's world. Opacity goes through one shared helper and scale is tweened on the
 * transform, so a pop or a ripple is two tweens running side by side. A null object is ignored.
 */
#include "game/ui/UIMotion.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"

namespace TernGames {

namespace {

// Alpha is set here at once, so the object does not show at its old opacity before the tween's
// first step. The accessors hold a Ref and so cope with the group going away mid-tween. The tween
// is returned for the caller to add easing and loops.
engine::Tween FadeGroup(engine::GameObject* go, float from, float to, float duration) {
    engine::ui::CanvasGroup* group = engine::ui::CanvasGroup::Of(go);
    group->alpha = from;
    engine::Ref<engine::ui::CanvasGroup> ref(group);
    return engine::TweenManager::Of(go->GetWorld())
        .To([ref] { return ref ? ref->alpha : 1.f; },
            [ref](float a) {
                if (ref) ref->alpha = a;
            },
            to, duration)
        .SetTarget(group)
        .SetUnscaled();
}

} // namespace

void UIMotion::PopIn(engine::GameObject* go, float fromScale, float duration) {
    if (!go) return;
    FadeGroup(go, 0.f, 1.f, duration).SetEase(engine::Ease::OutCubic);
    go->GetTransform().SetLocalScale(glm::vec3(fromScale, fromScale, 1.f));
    engine::TweenManager::Of(go->GetWorld())
        .Scale(go->GetTransform(), glm::vec3(1.f), duration)
        .SetEase(engine::Ease::OutBack)
        .SetUnscaled();
}

void UIMotion::FadeIn(engine::GameObject* go, float duration) {
    if (!go) return;
    FadeGroup(go, 0.f, 1.f, duration).SetEase(engine::Ease::OutCubic);
}

// No start scale is set here, unlike in Ripple: the swing starts from the scale the object already
// has.
void UIMotion::Pulse(engine::GameObject* go, float scale, float period) {
    if (!go) return;
    engine::TweenManager::Of(go->GetWorld())
        .Scale(go->GetTransform(), glm::vec3(scale, scale, 1.f), period)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetUnscaled();
}

void UIMotion::Ripple(engine::GameObject* go, float fromScale, float toScale, float period) {
    if (!go) return;
    go->GetTransform().SetLocalScale(glm::vec3(fromScale, fromScale, 1.f));
    engine::TweenManager::Of(go->GetWorld())
        .Scale(go->GetTransform(), glm::vec3(toScale, toScale, 1.f), period)
        .SetEase(engine::Ease::OutCubic)
        .SetLoops(-1, engine::LoopType::Restart)
        .SetUnscaled();
    // Same period and loop type as the growth above, so both jump back together: opaque at
    // fromScale, transparent at toScale.
    FadeGroup(go, 1.f, 0.f, period).SetEase(engine::Ease::InQuad).SetLoops(-1, engine::LoopType::Restart);
}

} // namespace TernGames
