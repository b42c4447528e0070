#pragma once
#include <cstdint>

#include "engine/core/Delegate.h"

namespace TernGameLibs {

class Timer;

// One timed action on the Timer: first run `delay` seconds after it is added, then every `interval`
// seconds until `times` runs are used up (a negative count repeats without end). Held by shared pointer so
// the owner can remove exactly the event it added.
class TimeEvent {
public:
    TimeEvent() = default;
    TimeEvent(float delay, engine::Action action, int times = 1, float interval = 0)
        : delay(delay), action(std::move(action)), times(times), interval(interval) {}

    float delay = 0;
    engine::Action action;
    int times = 1;
    double excuteTime = 0; // game time of the next run (the engine keeps game time in double)
    float interval = 0;

    // Next run delayTime seconds of game time from now.
    void SetExcuteTime(float delayTime);

    bool IsScheduled() const { return m_listed != 0; }

private:
    friend class Timer;
    uint64_t m_listed = 0; // the Timer's serial for the add that listed it, 0 while not listed
};

} // namespace TernGameLibs
