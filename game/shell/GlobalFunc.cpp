/*
 * Gathers static helpers that game code calls without holding an object. Platform questions go
 * through PlatformCallMgr or NativeBridge, while song ids, elapsed time and class names are worked
 * out here. The wait-time calls share two per-world values, the default and the pending restore,
 * so the default has to be set before a restore fires.
 */
#include "game/shell/GlobalFunc.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/WorldState.h"
#include "engine/files/Paths.h"
#include "game/shell/NativeBridge.h"
#include "game/shell/PlatformCallMgr.h"
#include "game/shell/SceneSingleton.h"
#include "game/shell/Timer.h"

namespace TernGames {

using TernGameLibs::GameLog;

namespace {
// Read from the steady clock, so a change of the device's date or time does not disturb the
// measured seconds.
const auto g_processStart = std::chrono::steady_clock::now();
engine::WorldLocal<std::string> g_appUrl;
} // namespace

engine::WorldLocal<int> GlobalFunc::DefaultOpenAdWaitTime;
engine::WorldLocal<std::shared_ptr<TernGameLibs::TimeEvent>> GlobalFunc::setOpenAdWaitTimeTimeEvent;

void GlobalFunc::SetDefaultOpenAdWaitTime(int seconds) {
    DefaultOpenAdWaitTime = seconds;
}

void GlobalFunc::SetOpenAdWaitTime(int seconds, bool autoBack) {
    GameLog::Debug("[SetOpenAdWaitTime]{0}", seconds);
    PlatformCallMgr::Instance().PlatformCall().SetOpenAdWaitTime(seconds);
    // The restore itself calls in with autoBack false and ends here, so it does not schedule
    // another one.
    if (!autoBack) return;
    TernGameLibs::Timer* timer = TernGameLibs::Timer::Instance();
    if (!timer) {
        GameLog::Error("SetOpenAdWaitTime: no timer, the wait time stays at {0}", seconds);
        return;
    }
    // Without this, an older restore could fire first and cut the newer wait time short.
    if (*setOpenAdWaitTimeTimeEvent) timer->RemoveTimeEvent(*setOpenAdWaitTimeTimeEvent);
    // The default is read when the event fires, so a default set in the meantime is the one
    // restored.
    setOpenAdWaitTimeTimeEvent = std::make_shared<TernGameLibs::TimeEvent>(
        static_cast<float>(seconds), engine::Action([] { SetOpenAdWaitTime(*DefaultOpenAdWaitTime, false); }),
        1, 1.f);
    timer->AddTimeEvent(*setOpenAdWaitTimeTimeEvent);
}

void GlobalFunc::GetPerMissionScanning() {
    SetOpenAdWaitTime(60, true);
    INativeActivity& activity = NativeBridge::Instance().Activity();
    const int result = activity.GetPermission();
    GameLog::Error("GetPerMissionScanning result:  {0}", result);
    if (result == -1 || result == 0)
        activity.myRequestPersmission();
    else if (result != 1)
        GameLog::Error("GetPerMissionScanning Error:   result={0}", result);
}

std::string GlobalFunc::GetMobileCountryCode() {
    return PlatformCallMgr::Instance().PlatformCall().GetCountryCode();
}

std::string GlobalFunc::GetCountryCode() {
    std::string code = GetMobileCountryCode();
    engine::Log::Error("country code:" + code);
    return code;
}

std::string GlobalFunc::GetPersisentPath() {
    return engine::Paths::DataFolder().string();
}

std::string GlobalFunc::GetAppUrl() {
    return *g_appUrl;
}

void GlobalFunc::SetAppUrl(std::string url) {
    *g_appUrl = std::move(url);
}

int32_t GlobalFunc::GetDIYSongId(std::string_view name) {
    uint32_t hash = 2166136261u;
    // Unsigned bytes keep values above 127 from being sign-extended, which would change the ids of
    // names with non-ASCII text.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    const auto id = static_cast<int32_t>(hash);
    // The result is never positive. An empty name leaves the starting value, which is -2128831035
    // as a signed number and is returned unchanged.
    return id > 0 ? -id : id;
}

double GlobalFunc::SecondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_processStart).count();
}

std::string GlobalFunc::ClassName(const std::type_info& type) {
    std::string name = TernGameLibs::DemangledName(type);
    // The search for "::" starts at the first '<', so scopes inside template arguments are passed
    // over: "A::B<C::D>" gives "B<C::D>". Without a '<' the whole name is searched.
    const size_t scoped = name.rfind("::", name.find('<'));
    return scoped == std::string::npos ? name : name.substr(scoped + 2);
}

} // namespace TernGames
