/*
 * Song and equipment events are built up in layers: SongEvent and EquipEvent add their id,
 * FireEvent adds the player type and page, and LogEvent sends the result out. Page views and
 * first-show events go to LogEvent directly, so they carry no added parameters. Apart from that,
 * the pause hook measures foreground time and starts a new session after a long absence.
 * Initialize has to run before events are fired, because mUseType stays 0 until then.
 */
#include "game/analytics/AnalyticHelper.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/analytics/AnalyticServices.h"
#include "game/analytics/CloudSDKMgr.h"
#include "game/data/DataManager.h"
#include "game/shell/GameLog.h"

namespace TernGames {

using TernGameLibs::GameLog;

namespace {
// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string StatusName() {
    return CloudSDKMgr::StatusName(CloudSDKMgr::Status());
}
} // namespace

void AnalyticHelper::OnSingletonAwake() {
    // Both times start now, so the first session is measured from the helper's creation.
    const double now = AnalyticServices::MonotonicSeconds();
    lastActiveTime = now;
    startActiveTime = now;
    m_pauseHook = engine::Delegate<void(bool)>::Bind(this, &AnalyticHelper::OnApplicationPause);
    GetWorld().onApplicationPause.Add(m_pauseHook);
}

void AnalyticHelper::OnSingletonDestroy() {
    // The delegate is bound to this object, so it must leave the world's list before the object
    // goes.
    GetWorld().onApplicationPause.Remove(m_pauseHook);
}

void AnalyticHelper::Initialize() {
    const std::string channel = DataManager::OtherChannel();
    GameLog::Warn("(AnalyticHelper) Init {0}", channel);
    GameLog::Debug("(AnalyticHelper) Channel " + channel);
    // Read before the write below: with nothing stored yet the type is 0, and a stored value above
    // 0 makes it 1. Writing first would make a new player look like a returning one.
    mUseType = engine::Prefs().GetInt(kUserType, 0) > 0 ? 1 : 0;
    engine::Prefs().SetInt(kUserType, engine::Device::LocalNow().DayOfYear());
    m_Initialize = true;
}

void AnalyticHelper::IncreaseSession() {
    sessionDuration = 0;
    playDuration = 0;
    ++m_sessionID;
    engine::Prefs().SetInt(kSessionId, m_sessionID);
    AnalyticServices::NewSession();
}

void AnalyticHelper::OnApplicationPause(bool paused) {
    const double now = AnalyticServices::MonotonicSeconds();
    if (paused) {
        lastActiveTime = now;
        // Only the span since the last return is added, and max keeps a clock that stepped back
        // from shortening the total.
        sessionDuration += static_cast<float>(std::max(0.0, now - startActiveTime));
        engine::Prefs().SetFloat(kSessionDuration, sessionDuration);
        engine::Prefs().SetFloat(kSessionPlay, playDuration);
    } else {
        // With the default 30 minutes the limit is 1800 seconds: 1801 seconds away starts a new
        // session, exactly 1800 continues the old one.
        if (now - lastActiveTime > sessionTimeMinutes * 60.0) {
            IncreaseSession();
            // Without this, a second resume with no pause in between would count another session.
            lastActiveTime = now;
        }
        // Restarted in both cases, so time in the background never enters sessionDuration.
        startActiveTime = now;
    }
}

void AnalyticHelper::LogEvent(const std::string& name, const std::optional<EventParams>& param, bool reportAttribution) {
    ICloudAnalytics& cloud = AnalyticServices::Cloud();
    // Readiness gates the cloud service alone; nothing is queued for later, and attribution is
    // sent whatever the status.
    const bool ready = CloudSDKMgr::Status() == CloudStatus::READY;
    if (param) {
        EventParams copy = *param;
        GameLog::Debug("(Gamelog) 上报事件 " + name + " " + copy.Dump() + " " + (reportAttribution ? "True" : "False"));
        GameLog::Debug("(Gamelog) CloudStatus " + StatusName());
        if (ready) {
            std::vector<CloudParam> params;
            for (auto& [k, v] : copy) {
                // Floating and integer values stay numbers for the cloud, and the rest goes as
                // text. Attribution below gets text for all of them.
                if (auto* d = std::get_if<double>(&v))
                    params.push_back({k, *d});
                else if (auto* l = std::get_if<int64_t>(&v))
                    params.push_back({k, *l});
                else
                    params.push_back({k, EventParams::Text(v)});
            }
            cloud.LogEvent(name, params);
        }
        if (reportAttribution) {
            std::map<std::string, std::string> texts;
            for (auto& [k, v] : copy)
                texts[k] = EventParams::Text(v);
            GameLog::Debug("(Gamelog) attribution " + name);
            AnalyticServices::Attribution().TrackEvent(name, texts);
        }
    } else {
        GameLog::Debug("(Gamelog) 上报事件 Event Object Name " + name);
        GameLog::Debug("(Gamelog) CloudStatus " + StatusName());
        if (ready) cloud.LogEvent(name);
        if (reportAttribution) AnalyticServices::Attribution().TrackEvent(name, {});
    }
}

void AnalyticHelper::FireEvent(const std::string& type, const std::optional<EventParams>& data, bool paged,
                               bool reportAttribution) {
    EventParams map = data ? *data : EventParams();
    AnalyticHelper* self = instance();
    // Values from the caller win: "u" and "p" are filled in only when absent. Without a live
    // helper "u" is 0 and "p" is left out.
    if (!map.Has("u")) map.Set("u", self ? self->mUseType : 0);
    if (paged && self && !self->currentLocation.empty() && !map.Has("p")) map.Set("p", Lower(self->currentLocation));
    LogEvent(type, map, reportAttribution);
}

void AnalyticHelper::FireEvent(Event_Type type, const std::optional<EventParams>& data, bool paged,
                               bool reportAttribution) {
    FireEvent(Name(type), data, paged, reportAttribution);
}

void AnalyticHelper::SongEvent(Event_Type type, int32_t songId, const std::optional<EventParams>& data,
                               bool reportAttribution) {
    EventParams map{{"sid", songId}};
    // The caller's entries are set after "sid", and FireEvent then adds the page as well.
    if (data)
        for (auto& [k, v] : *data)
            map.Set(k, v);
    FireEvent(type, map, true, reportAttribution);
}

void AnalyticHelper::EquipEvent(Event_Type type, const std::string& equip) {
    FireEvent(type, EventParams{{"eid", equip}}, true, false);
}

void AnalyticHelper::SetLocaltion(const std::string& location) {
    const std::string name = "show_" + Lower(location);
    // The page is kept with its prefix: for "Shop" both the event name and the "p" of later paged
    // events are "show_shop".
    if (AnalyticHelper* self = instance()) self->currentLocation = name;
    LogEvent(name, std::nullopt, false);
}

void AnalyticHelper::FirstShowWndEvnet(const std::string& name) {
    // The name keeps its case here, unlike in SetLocaltion: "Shop" gives "show_Shop_first".
    LogEvent("show_" + name + "_first", std::nullopt, false);
}

} // namespace TernGames
