/*
 * Each building call goes to the SequenceCore behind the handle, does nothing once that has ended,
 * and returns the handle for chaining.
 */
#include "engine/tween/Sequence.h"

namespace engine {

Sequence& Sequence::Append(const Tween& tween) {
    if (SequenceCore* s = Seq()) s->Add(tween.Core(), s->End());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    // Only adding a tween moves LastStart: after a tween at 0 and an interval of 2, a joined tween
    // still starts at 0.
    if (SequenceCore* s = Seq()) s->Add(tween.Core(), s->LastStart());
    return *this;
}

Sequence& Sequence::Insert(float at, const Tween& tween) {
    if (SequenceCore* s = Seq()) s->Add(tween.Core(), at);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (SequenceCore* s = Seq()) s->AddInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(Action callback) {
    if (SequenceCore* s = Seq()) s->AddCallback(std::move(callback), s->End());
    return *this;
}

Sequence& Sequence::InsertCallback(float at, Action callback) {
    if (SequenceCore* s = Seq()) s->AddCallback(std::move(callback), at);
    return *this;
}

} // namespace engine
