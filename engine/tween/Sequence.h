#pragma once
#include <memory>

#include "engine/tween/SequenceCore.h"
#include "engine/tween/Tween.h"

namespace engine {

// A weak handle to a timeline of tweens and callbacks (TweenManager::CreateSequence). Parts are added
// before the sequence begins (its first frame); a tween put into a sequence is driven by it from then
// on. Loops and delay apply to the whole sequence; its ease is not used.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<SequenceCore> core) : Tween(core) {}

    // After everything added so far.
    Sequence& Append(const Tween& tween);
    // At the same time as the tween added last.
    Sequence& Join(const Tween& tween);
    // At a time from the start of the sequence.
    Sequence& Insert(float at, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Action callback);
    Sequence& InsertCallback(float at, Action callback);

private:
    SequenceCore* Seq() const { return static_cast<SequenceCore*>(Live()); }
};

} // namespace engine
