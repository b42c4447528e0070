#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

double TweenCore::Total() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return delay + Duration() * std::max(loops, 1);
}

namespace {
// Frame times summed in floating point fall a hair short of a tween's delay or end.
constexpr double kEndEpsilon = 1e-6;
} // namespace

bool TweenCore::TargetGone() const {
    if (!hasTarget) return false;
    if (targetLife.expired()) return true;
    // Destroy takes effect at the end of the frame; from the call on the target counts as gone.
    if (const auto* go = dynamic_cast<const GameObject*>(target)) return go->IsPendingDestroy();
    if (const auto* c = dynamic_cast<const Component*>(target))
        return c->IsDestroyed() || (c->GetGameObject() && c->GetGameObject()->IsPendingDestroy());
    return false;
}

int TweenCore::LoopAt(double played, double& position) const {
    const double d = Duration();
    if (d <= 0) {
        position = 0;
        return 0;
    }
    double loop = std::floor(played / d);
    const double last = loops < 0 ? std::numeric_limits<int>::max() - 1.0 : std::max(loops, 1) - 1.0;
    loop = std::clamp(loop, 0.0, last); // the very end belongs to the last loop
    position = std::clamp(played - loop * d, 0.0, d);
    return static_cast<int>(loop);
}

void TweenCore::Goto(double t) {
    if (!IsLive()) return;
    const double total = Total();
    if (t > total - kEndEpsilon) t = total;
    t = std::clamp(t, 0.0, total);
    const double from = elapsed;
    elapsed = t;
    if (t + kEndEpsilon < delay) {
        if (!started) return;
        // Back into the delay (a parent playing backwards): show the start.
        Render(std::max(0.0, from - delay), 0.0);
        completeFired = false;
        return;
    }
    if (!started) {
        started = true;
        Begin();
    }
    Render(std::max(0.0, from - delay), std::max(0.0, t - delay));
    if (!IsLive()) return;
    onUpdate();
    if (!IsLive()) return;
    if (t >= total) {
        if (completeFired) return;
        completeFired = true;
        if (!parent) done = true; // a sequence may play its parts again
        onComplete();
    } else {
        completeFired = false;
    }
}

void TweenCore::Rewind() {
    if (!started || killed) return;
    const double from = std::max(0.0, elapsed - delay);
    elapsed = 0;
    Render(from, 0.0);
    completeFired = false;
}

void TweenCore::Kill(bool complete) {
    if (!IsLive()) return;
    if (complete && !parent && !TargetGone()) {
        if (loops < 0) {
            double position;
            loops = LoopAt(std::max(0.0, elapsed - delay), position) + 1;
        }
        Goto(Total());
    }
    killed = true;
    done = true;
}

void TweenCore::KillTarget(const Object* t) {
    if (hasTarget && target == t) Kill(false);
}

} // namespace engine
