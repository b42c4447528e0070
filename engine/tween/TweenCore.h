#pragma once
#include <limits>
#include <memory>

#include "engine/core/Delegate.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
class SequenceCore;

enum class LoopType {
    Restart, // each loop plays from the start again
    Yoyo,    // every other loop plays backwards
};

// What one tween (or sequence) is and where it stands. Handles (Tween, Sequence) point here weakly; the
// manager, or the sequence it was put into, owns it. Time is the time since the tween was made, its
// delay included.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    // One loop, without the delay.
    virtual double Duration() const { return duration; }
    // Delay and every loop; infinite for endless loops.
    double Total() const;
    bool TargetGone() const;
    bool IsLive() const { return !done && !killed; }

    // Moves to time t (clamped to 0..Total), forward or back, with the callbacks due on the way.
    void Goto(double t);
    // Back to the start without callbacks (a restarting parent loop); a tween not yet begun stays so.
    virtual void Rewind();
    // Stops it; with complete, it first jumps to its end (an endless one to the end of this loop) and
    // calls its completion.
    void Kill(bool complete);
    // Kills this (and, in a sequence, every part) whose target is the object.
    virtual void KillTarget(const Object* target);

    // Settings.
    double duration = 0;
    double delay = 0;
    int loops = 1; // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false; // advances with real time, whatever the time scale
    bool relative = false; // the end value is an offset from the start value
    const Object* target = nullptr;
    std::weak_ptr<void> targetLife;
    bool hasTarget = false;
    Action onUpdate;
    Action onComplete;

    // State.
    double elapsed = 0;
    bool started = false; // past the delay: start values taken
    bool completeFired = false;
    bool done = false; // finished (top-level) or killed
    bool killed = false;
    bool paused = false;
    SequenceCore* parent = nullptr; // set when put into a sequence, which then drives it

protected:
    // Takes the start values when the delay is over.
    virtual void Begin() {}
    // Shows played time `to` (0..loops x Duration, the delay left out), coming from `from`.
    virtual void Render(double from, double to) = 0;
    // The loop that played time falls in, and the position inside it (0..Duration).
    int LoopAt(double played, double& position) const;
};

} // namespace engine
