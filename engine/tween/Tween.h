#pragma once
#include <memory>

#include "engine/core/Delegate.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class Object;

// A weak handle to a tween made by TweenManager. Once the tween has finished or been killed (or its
// target destroyed) the handle is inert: setters do nothing and IsActive reads false. Settings apply
// any time before the tween begins; the delay and "relative" only then.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : m_core(std::move(core)) {}

    // Not finished and not killed. A tween inside a sequence stays active while its sequence lives.
    bool IsActive() const { return Live() != nullptr; }
    bool IsPlaying() const;
    // Seconds since it was made (its delay included), and the length of one loop.
    float Elapsed() const;
    float Duration() const;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // count -1 loops forever.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Advances with real time, unaffected by the time scale (pause screens).
    Tween& SetUnscaled(bool unscaled = true);
    // The end value is an offset from the value at the start.
    Tween& SetRelative(bool relative = true);
    // Killed, without callbacks, once the target (an object or component) is destroyed: from the
    // Destroy call on, though the object itself goes at the end of the frame.
    Tween& SetTarget(const Object* target);
    Tween& OnUpdate(Action action);
    Tween& OnComplete(Action action);

    // With complete, it first jumps to its end value and calls OnComplete.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    std::shared_ptr<TweenCore> Core() const { return m_core.lock(); }

protected:
    TweenCore* Live() const;

private:
    std::weak_ptr<TweenCore> m_core;
};

} // namespace engine
