#pragma once
#include <memory>
#include <vector>

#include "engine/tween/TweenCore.h"

namespace engine {

// A timeline of tweens and callbacks. Parts play at their place on the timeline; when one frame covers
// several places, they are visited in time order, so callbacks and completions come in the order they
// were laid out. Callbacks run on forward play only (not on the backward half of a yoyo loop).
class SequenceCore final : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }

    // False (logged) for a tween that has begun, is finished or already belongs to a sequence, or once
    // this sequence has begun.
    bool Add(std::shared_ptr<TweenCore> tween, double at);
    bool AddCallback(Action callback, double at);
    bool AddInterval(double seconds);
    // Where Append puts the next part, and where Join puts it.
    double End() const { return m_end; }
    double LastStart() const { return m_lastStart; }

    double Duration() const override { return m_end; }
    void Rewind() override;
    void KillTarget(const Object* target) override;

protected:
    void Render(double from, double to) override;

private:
    struct Part {
        double at = 0;
        std::shared_ptr<TweenCore> tween; // or a callback
        Action callback;
    };
    bool CanChange() const;
    void Forward(double to);
    void Backward(double to);
    // The timeline moves from one place to the next with nothing starting or ending in between.
    void Visit(double from, double to);

    std::vector<Part> m_parts; // kept in order of their start
    double m_end = 0;
    double m_lastStart = 0;
    double m_position = -1; // timeline position shown last; -1 before the start of a forward pass
    int m_loop = 0;
};

} // namespace engine
