#pragma once
#include "engine/device/LocalTime.h"

namespace TernGameLibs {

// Something that wants one call on the first frame of a later calendar day than the one it registered on.
// The Timer keeps a plain pointer: an implementer removes itself before it goes away.
class IDailyRefresh {
public:
    virtual ~IDailyRefresh() = default;
    virtual void OnDailyRefresh() = 0;

    engine::LocalTime AddTime; // set by the Timer when registered
};

} // namespace TernGameLibs
