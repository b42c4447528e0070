#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class World;
class Object;
class Transform;

// Makes and runs the tweens of one world. They advance once a frame after LateUpdate, by the frame's
// (scaled, or for unscaled tweens real) delta time; a tween made during a frame takes that frame's
// whole delta on its first advance, one made inside a tween callback starts on the next frame. The
// default ease is OutQuad. A tween whose target is destroyed is killed without calling back.
class TweenManager {
public:
    // The world's tweens (a world service), made on first use; they go with the world.
    static TweenManager& Of(World& world);
    // Of the current world.
    static TweenManager& Current();

    // Advanced after each of the world's LateUpdates for as long as it lives.
    explicit TweenManager(World& world);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // A value reached through a getter and a setter, from its value when the tween begins to `end`.
    // Give it the object they reach as target (SetTarget), so it cannot outlive that object.
    Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    Tween To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
             float duration);
    Tween To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
             float duration);
    // Colours (r, g, b, a) and other four-part values.
    Tween To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end,
             float duration);

    // Transform tweens, each targeting the transform's object. Rotations are Euler degrees, turned along
    // the shorter arc.
    Tween Move(Transform& transform, const glm::vec3& position, float duration);
    Tween LocalMove(Transform& transform, const glm::vec3& position, float duration);
    Tween Scale(Transform& transform, const glm::vec3& scale, float duration);
    Tween Scale(Transform& transform, float scale, float duration) {
        return Scale(transform, glm::vec3(scale), duration);
    }
    Tween Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration);
    Tween LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration);

    Sequence CreateSequence();

    // Kills every tween (sequence parts included) whose target is the object.
    void KillTarget(const Object* target, bool complete = false);
    void KillAll(bool complete = false);
    // Tweens and sequences running on their own (not parts of a sequence).
    size_t ActiveCount() const;

    // One advance; the world's late hook calls it with the frame's deltas.
    void Update(double deltaTime, double unscaledDeltaTime);

private:
    TweenManager() = default;
    void Advance();
    Tween Add(std::shared_ptr<TweenCore> core, float duration, const Object* target);

    World* m_world = nullptr;
    Action m_advance;
    std::vector<std::shared_ptr<TweenCore>> m_tweens;
    bool m_updating = false;
};

} // namespace engine
