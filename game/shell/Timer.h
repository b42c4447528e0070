#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/shell/IDailyRefresh.h"
#include "game/shell/SceneSingleton.h"
#include "game/shell/TimeEvent.h"

namespace TernGameLibs {

// Runs timed events on game time and daily refreshes on the local calendar, once a frame.
class Timer : public SceneSingleton<Timer> {
public:
    // Ignored when times is 0; otherwise the first run is `delay` seconds from now. Adding an event that is
    // already listed only reschedules it (it never runs twice a frame).
    void AddTimeEvent(const std::shared_ptr<TimeEvent>& e);
    void RemoveTimeEvent(const std::shared_ptr<TimeEvent>& e);
    // Registers r with AddTime = now, unless it is already registered.
    void AddDailyRefreshEvent(IDailyRefresh* r);
    void RemoveDailyRefreshEvent(IDailyRefresh* r);

    const std::vector<std::shared_ptr<TimeEvent>>& TimeEvents() const { return timeEventList; }
    const std::vector<IDailyRefresh*>& DailyRefreshes() const { return dailyRefreshList; }

    void Update() override;

protected:
    void OnSingletonDestroy() override;

private:
    void RunTimeEvents(double now);
    void RunDailyRefreshes();

    std::vector<std::shared_ptr<TimeEvent>> timeEventList;
    std::vector<IDailyRefresh*> dailyRefreshList;
    uint64_t m_addSerial = 0;
};

} // namespace TernGameLibs
