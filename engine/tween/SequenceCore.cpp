/*
 * Moves the tweens and callbacks of a timeline to match the sequence's own time. Render turns that
 * time into a loop and a place in it, and Forward or Backward goes there; Forward cuts the way
 * into stretches and gives each to Visit, which sets the tweens and runs the callbacks. m_position
 * and m_loop carry the place from frame to frame. A callback can end the sequence, so the walk
 * checks IsLive after each part it runs.
 */
#include "engine/tween/SequenceCore.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

bool SequenceCore::CanChange() const {
    if (started || !IsLive()) {
        Log::Warn("tween sequence: parts can only be added before it begins");
        return false;
    }
    return true;
}

bool SequenceCore::Add(std::shared_ptr<TweenCore> tween, double at) {
    if (!CanChange()) return false;
    if (!tween || tween.get() == this || tween->started || !tween->IsLive() || tween->parent) {
        Log::Warn("tween sequence: only a fresh tween can be added (not one begun, ended or in a sequence)");
        return false;
    }
    // The timeline's end is worked out from the tween's total length, so that has to be finite.
    if (tween->loops < 0) {
        Log::Warn("tween sequence: an endless tween plays its loop once inside a sequence");
        tween->loops = 1;
    }
    at = std::max(0.0, at);
    tween->parent = this;
    // An inserted tween may finish before the current end: one of length 1 at 2 leaves an end of 5
    // as it is.
    m_end = std::max(m_end, at + tween->Total());
    m_lastStart = at;
    // upper_bound goes behind the parts with the same start, so those play in the order they were
    // added.
    auto pos = std::upper_bound(m_parts.begin(), m_parts.end(), at,
                                [](double t, const Part& p) { return t < p.at; });
    m_parts.insert(pos, Part{at, std::move(tween), {}});
    return true;
}

bool SequenceCore::AddCallback(Action callback, double at) {
    if (!CanChange()) return false;
    at = std::max(0.0, at);
    m_end = std::max(m_end, at);
    auto pos = std::upper_bound(m_parts.begin(), m_parts.end(), at,
                                [](double t, const Part& p) { return t < p.at; });
    m_parts.insert(pos, Part{at, nullptr, std::move(callback)});
    return true;
}

bool SequenceCore::AddInterval(double seconds) {
    if (!CanChange()) return false;
    m_end += std::max(0.0, seconds);
    return true;
}

void SequenceCore::Rewind() {
    if (!started || killed) return;
    // Last part first, so when several tweens drive one value the earliest has the final say.
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
        if (it->tween) it->tween->Rewind();
    elapsed = 0;
    completeFired = false;
    // Below 0, so that callbacks placed at 0 are due again.
    m_position = -1;
    m_loop = 0;
}

void SequenceCore::KillTarget(const Object* t) {
    TweenCore::KillTarget(t);
    for (auto& p : m_parts)
        if (p.tween) p.tween->KillTarget(t);
}

void SequenceCore::Render(double from, double to) {
    const double d = m_end;
    if (d <= 0) { // callbacks only, all at the start
        // The first visit sets m_position to 0, so these callbacks run once.
        if (m_position < 0) Visit(-1, 0);
        return;
    }
    double position;
    const int toLoop = LoopAt(to, position);
    // Odd loops of a yoyo run from the end to the start: 1 second into one of length 4 is place 3.
    auto backwards = [this](int loop) { return loopType == LoopType::Yoyo && loop % 2 == 1; };
    if (to < from) { // a parent playing backwards
        m_loop = toLoop;
        Backward(backwards(toLoop) ? d - position : position);
        return;
    }
    // A long frame may pass several loops. Each is played to its end before the next begins, so
    // its callbacks and completions are not lost.
    while (m_loop < toLoop && IsLive()) {
        if (backwards(m_loop))
            Backward(0);
        else
            Forward(d);
        ++m_loop;
        if (loopType == LoopType::Restart)
            for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
                if (it->tween) it->tween->Rewind();
        if (!backwards(m_loop)) m_position = -1; // a new forward pass: callbacks are due again
    }
    if (!IsLive()) return;
    if (backwards(m_loop))
        Backward(d - position);
    else
        Forward(position);
}

void SequenceCore::Forward(double to) {
    const double from = m_position;
    if (to < from) return;
    // Every place inside the stretch where a part starts or ends, then the end of the stretch.
    std::vector<double> stops;
    for (const Part& p : m_parts) {
        double ends[2] = {p.at, p.tween ? p.at + p.tween->Total() : p.at};
        // Both ends are left out: from was visited last time and to is added below. Going from 1
        // to 3 past a tween that ends at 2 gives the stops 2 and 3.
        for (double x : ends)
            if (x > from && x < to) stops.push_back(x);
    }
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    stops.push_back(to);
    double at = from;
    for (double x : stops) {
        Visit(at, x);
        if (!IsLive()) return;
        at = x;
    }
}

void SequenceCore::Visit(double from, double to) {
    m_position = to;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        Part& p = m_parts[i];
        if (p.tween) {
            TweenCore& t = *p.tween;
            if (!t.IsLive()) continue;
            if (t.TargetGone()) {
                t.Kill(false);
                continue;
            }
            double local = to - p.at;
            if (local < 0) continue;
            local = std::min(local, t.Total());
            // A tween already at its place is left alone, so a finished one is not run again each
            // frame. One that has not started still gets Goto(0) to begin.
            if (t.started && local == t.elapsed) continue;
            t.Goto(local);
        } else if (from < p.at && p.at <= to) {
            // The stretch excludes from and includes to, so a callback where two stretches meet
            // runs once.
            p.callback();
        }
        if (!IsLive()) return;
    }
}

// Undoes parts from the last to the first and leaves callbacks out. Tweens that never started have
// nothing to undo.
void SequenceCore::Backward(double to) {
    m_position = to;
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it) {
        if (!it->tween) continue;
        TweenCore& t = *it->tween;
        if (!t.IsLive() || !t.started) continue;
        if (t.TargetGone()) {
            t.Kill(false);
            continue;
        }
        // A tween that lies wholly ahead goes back to its start: place 1 with a tween at 2 gives
        // -1, clamped to 0.
        double local = std::clamp(to - it->at, 0.0, t.Total());
        if (local != t.elapsed) t.Goto(local);
        if (!IsLive()) return;
    }
}

} // namespace engine
