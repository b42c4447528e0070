/*
 * Handle methods that lock the weak pointer and read or change the shared TweenCore. Setters go
 * through Live and return the handle for chaining, so calls on an ended tween do nothing.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Object.h"

namespace engine {

TweenCore* Tween::Live() const {
    // The manager or the owning sequence keeps the tween alive while it is live.
    auto core = m_core.lock();
    // The raw pointer outlives this lock only because another owner holds the core, so use it at
    // once and do not store it.
    return core && core->IsLive() && !core->TargetGone() ? core.get() : nullptr;
}

bool Tween::IsPlaying() const {
    TweenCore* t = Live();
    return t && !t->paused;
}

float Tween::Elapsed() const {
    // Skips the Live test, so a finished tween can still be read while its core exists.
    auto core = m_core.lock();
    return core ? static_cast<float>(core->elapsed) : 0.f;
}

float Tween::Duration() const {
    auto core = m_core.lock();
    return core ? static_cast<float>(core->Duration()) : 0.f;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenCore* t = Live()) t->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenCore* t = Live(); t && !t->started) t->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (TweenCore* t = Live()) {
        // Any negative count becomes -1 and 0 becomes 1, so -5 loops forever and 0 plays once.
        t->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        t->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (TweenCore* t = Live()) t->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (TweenCore* t = Live(); t && !t->started) t->relative = relative;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    if (TweenCore* t = Live()) {
        // The flag tells a tween without a target from one whose target has gone; the weak token
        // shows that without touching the object.
        t->hasTarget = target != nullptr;
        t->target = target;
        t->targetLife = target ? target->LifeToken() : std::weak_ptr<void>();
    }
    return *this;
}

Tween& Tween::OnUpdate(Action action) {
    if (TweenCore* t = Live()) t->onUpdate = std::move(action);
    return *this;
}

Tween& Tween::OnComplete(Action action) {
    if (TweenCore* t = Live()) t->onComplete = std::move(action);
    return *this;
}

void Tween::Kill(bool complete) {
    // Goes to the core directly, so it also reaches one whose target has gone, which Live would
    // hide.
    if (auto core = m_core.lock()) core->Kill(complete);
}

void Tween::Pause() {
    if (TweenCore* t = Live()) t->paused = true;
}

void Tween::Play() {
    if (TweenCore* t = Live()) t->paused = false;
}

} // namespace engine
