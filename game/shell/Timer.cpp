#include "game/shell/Timer.h"

#include <algorithm>

#include "engine/device/Device.h"
#include "game/shell/Utils.h"

namespace TernGameLibs {

void Timer::AddTimeEvent(const std::shared_ptr<TimeEvent>& e) {
    if (!e) {
        GameLog::Warn("Timer.AddTimeEvent: no event");
        return;
    }
    if (e->times == 0) return;
    e->excuteTime = GetWorld().Time().time + e->delay;
    e->m_listed = ++m_addSerial;
    if (std::find(timeEventList.begin(), timeEventList.end(), e) == timeEventList.end())
        timeEventList.push_back(e);
}

void Timer::RemoveTimeEvent(const std::shared_ptr<TimeEvent>& e) {
    auto it = std::find(timeEventList.begin(), timeEventList.end(), e);
    if (it == timeEventList.end()) return;
    (*it)->m_listed = 0;
    timeEventList.erase(it);
}

void Timer::AddDailyRefreshEvent(IDailyRefresh* r) {
    if (!r) return;
    if (std::find(dailyRefreshList.begin(), dailyRefreshList.end(), r) != dailyRefreshList.end()) return;
    r->AddTime = engine::Device::LocalNow();
    dailyRefreshList.push_back(r);
}

void Timer::RemoveDailyRefreshEvent(IDailyRefresh* r) {
    auto it = std::find(dailyRefreshList.begin(), dailyRefreshList.end(), r);
    if (it != dailyRefreshList.end()) dailyRefreshList.erase(it);
}

void Timer::Update() {
    RunTimeEvents(GetWorld().Time().time);
    RunDailyRefreshes();
}

// Actions may add or remove events, their own included. The loop walks a snapshot and settles each event by
// identity, so a removal never shifts the bookkeeping onto a neighbour; events added during the loop wait
// for the next frame, and an event removed (or re-added) by an earlier action is left alone.
void Timer::RunTimeEvents(double now) {
    if (timeEventList.empty()) return;
    struct Due {
        std::shared_ptr<TimeEvent> e;
        uint64_t listed;
    };
    std::vector<Due> snapshot;
    snapshot.reserve(timeEventList.size());
    for (auto& e : timeEventList)
        snapshot.push_back({e, e->m_listed});

    for (auto& [e, listed] : snapshot) {
        if (e->m_listed != listed || now < e->excuteTime) continue;
        if (e->action) e->action();
        if (e->m_listed != listed) continue; // the action removed or re-added it
        if (e->times > 0) --e->times;
        if (e->times != 0)
            e->excuteTime = now + e->interval;
        else
            RemoveTimeEvent(e);
    }
}

void Timer::RunDailyRefreshes() {
    if (dailyRefreshList.empty()) return;
    const engine::LocalTime now = engine::Device::LocalNow();
    const std::vector<IDailyRefresh*> snapshot = dailyRefreshList;
    for (IDailyRefresh* r : snapshot) {
        auto it = std::find(dailyRefreshList.begin(), dailyRefreshList.end(), r);
        if (it == dailyRefreshList.end() || !Utils::IsNewerDay(now, r->AddTime)) continue;
        // Off the list before the call, so the refresh may register itself again for the next day.
        dailyRefreshList.erase(it);
        r->OnDailyRefresh();
    }
}

void Timer::OnSingletonDestroy() {
    for (auto& e : timeEventList)
        e->m_listed = 0;
    timeEventList.clear();
    dailyRefreshList.clear();
}

} // namespace TernGameLibs
