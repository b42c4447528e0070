/*
 * Owns the tweens of a world in one list and drives them from the world's late-frame hook. The To
 * overloads and the transform helpers wrap a getter and a setter in a ValueTween and pass it to
 * Add, which stores the shared core and returns a handle on it. Update moves live top-level cores
 * forward with Goto, then drops the finished ones and those that joined a sequence. Callbacks may
 * add or kill tweens meanwhile, so the loops go by index up to a count taken beforehand, and
 * erasing waits until the pass is over.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/SequenceCore.h"
#include "engine/tween/ValueTween.h"

namespace engine {
TweenManager& TweenManager::Of(World& world) {
    return world.Service<TweenManager>();
}

TweenManager::TweenManager(World& world) : m_world(&world), m_advance(Action::Bind(this, &TweenManager::Advance)) {
    // The delegate is kept as a member because the destructor must remove the same one; it is
    // bound to this object's address.
    world.onLateFrame.Add(m_advance);
}

TweenManager::~TweenManager() {
    // The idle manager from Current has no world and was never hooked up.
    if (m_world) m_world->onLateFrame.Remove(m_advance);
}

void TweenManager::Advance() {
    Update(m_world->Time().deltaTime, m_world->Time().unscaledDeltaTime);
}

TweenManager& TweenManager::Current() {
    if (World* world = World::Current()) return Of(*world);
    // Without a world nothing would ever advance them; they are kept only so callers need no check.
    static TweenManager idle;
    // Logged once per run, however many calls end up here.
    static bool warned = false;
    if (!warned) Log::Error("tweens made without a world will not run");
    warned = true;
    return idle;
}

// Negative and NaN durations both become 0, since neither is greater than 0. A ValueTween of
// length 0 shows its end value on the first advance past its delay.
Tween TweenManager::Add(std::shared_ptr<TweenCore> core, float duration, const Object* target) {
    core->duration = duration > 0 ? duration : 0;
    // The list takes its copy before the move below empties core. Handles are weak, so this copy
    // is what keeps the tween alive.
    m_tweens.push_back(core);
    Tween handle(std::move(core));
    if (target) handle.SetTarget(target);
    return handle;
}

// No target is passed, so TargetGone stays false until the caller sets one on the handle.
Tween TweenManager::To(std::function<float()> get, std::function<void(float)> set, float end,
                       float duration) {
    return Add(std::make_shared<ValueTween<float>>(std::move(get), std::move(set), end), duration, nullptr);
}

Tween TweenManager::To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
                       float duration) {
    return Add(std::make_shared<ValueTween<glm::vec2>>(std::move(get), std::move(set), end), duration,
               nullptr);
}

Tween TweenManager::To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
                       float duration) {
    return Add(std::make_shared<ValueTween<glm::vec3>>(std::move(get), std::move(set), end), duration,
               nullptr);
}

Tween TweenManager::To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end,
                       float duration) {
    return Add(std::make_shared<ValueTween<glm::vec4>>(std::move(get), std::move(set), end), duration,
               nullptr);
}

Tween TweenManager::Move(Transform& transform, const glm::vec3& position, float duration) {
    Transform* t = &transform;
    // The closures hold a plain pointer to the transform. Targeting its object is what guards it:
    // Update tests TargetGone before each Goto and kills the tween instead of calling them.
    return Add(std::make_shared<ValueTween<glm::vec3>>([t] { return t->GetPosition(); },
                                                       [t](glm::vec3 v) { t->SetPosition(v); }, position),
               duration, t->GetGameObject());
}

Tween TweenManager::LocalMove(Transform& transform, const glm::vec3& position, float duration) {
    Transform* t = &transform;
    return Add(std::make_shared<ValueTween<glm::vec3>>([t] { return t->GetLocalPosition(); },
                                                       [t](glm::vec3 v) { t->SetLocalPosition(v); },
                                                       position),
               duration, t->GetGameObject());
}

Tween TweenManager::Scale(Transform& transform, const glm::vec3& scale, float duration) {
    Transform* t = &transform;
    return Add(std::make_shared<ValueTween<glm::vec3>>([t] { return t->GetLocalScale(); },
                                                       [t](glm::vec3 v) { t->SetLocalScale(v); }, scale),
               duration, t->GetGameObject());
}

// The angles become a quaternion here, so the number of turns is lost: from 0, a turn to 270 about
// one axis runs 90 the other way, and 360 does not move at all.
Tween TweenManager::Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration) {
    Transform* t = &transform;
    return Add(std::make_shared<ValueTween<glm::quat>>([t] { return t->GetRotation(); },
                                                       [t](glm::quat q) { t->SetRotation(q); },
                                                       Transform::FromEuler(eulerDegrees)),
               duration, t->GetGameObject());
}

Tween TweenManager::LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration) {
    Transform* t = &transform;
    return Add(std::make_shared<ValueTween<glm::quat>>([t] { return t->GetLocalRotation(); },
                                                       [t](glm::quat q) { t->SetLocalRotation(q); },
                                                       Transform::FromEuler(eulerDegrees)),
               duration, t->GetGameObject());
}

Sequence TweenManager::CreateSequence() {
    auto core = std::make_shared<SequenceCore>();
    m_tweens.push_back(core);
    return Sequence(std::move(core));
}

// With complete, a tween or sequence aimed at the object itself jumps to its end first. A sequence
// aimed elsewhere only passes the object on to its parts, without the complete flag.
void TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return;
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        // Completion callbacks may add tweens and make the vector reallocate, so a copy is held,
        // not a reference into it.
        std::shared_ptr<TweenCore> t = m_tweens[i];
        // Parts stay listed until the next Update; they are reached through their sequence.
        if (!t->IsLive() || t->parent) continue;
        if (t->hasTarget && t->target == target)
            t->Kill(complete);
        else
            t->KillTarget(target);
    }
}

// Tweens that completion callbacks add meanwhile lie past n and survive.
void TweenManager::KillAll(bool complete) {
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TweenCore> t = m_tweens[i];
        if (t->IsLive() && !t->parent) t->Kill(complete);
    }
}

// Paused tweens count. Those whose target is gone do not, even while they wait in the list for the
// next Update.
size_t TweenManager::ActiveCount() const {
    return static_cast<size_t>(std::count_if(m_tweens.begin(), m_tweens.end(), [](auto& t) {
        return t->IsLive() && !t->parent && !t->TargetGone();
    }));
}

void TweenManager::Update(double deltaTime, double unscaledDeltaTime) {
    // A callback that calls Update would otherwise erase entries while the outer loop still
    // indexes up to its old n.
    if (m_updating) return;
    m_updating = true;
    // Tweens made by callbacks during this pass are appended past n and wait for the next frame.
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TweenCore> t = m_tweens[i]; // kept alive even if a callback kills it
        if (!t->IsLive() || t->parent) continue;
        // Tested before the pause, so a paused tween whose target is gone is dropped as well.
        if (t->TargetGone()) {
            t->Kill(false);
            continue;
        }
        if (t->paused) continue;
        // Once the delay is over, a delta of 0 still sets the value and calls onUpdate, without
        // progress.
        t->Goto(t->elapsed + (t->unscaled ? unscaledDeltaTime : deltaTime));
    }
    // Parts leave the list here too: their sequence owns and drives them from now on.
    std::erase_if(m_tweens, [](auto& t) { return !t->IsLive() || t->parent; });
    m_updating = false;
}

} // namespace engine
