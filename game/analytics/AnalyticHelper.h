#pragma once
#include <optional>
#include <string>

#include "engine/core/Delegate.h"
#include "game/analytics/AnalyticEnums.h"
#include "game/analytics/EventParams.h"
#include "game/shell/SceneSingleton.h"

namespace TernGames {

// The second reporting path: named events with a property map to the cloud service (once it is ready) and,
// when asked, to the attribution service, with the player type "u" and the current page "p" added; and the
// session bookkeeping across trips to the background.
class AnalyticHelper : public TernGameLibs::SceneSingleton<AnalyticHelper> {
public:
    static constexpr const char* kUserType = "user_type";
    static constexpr const char* kSessionId = "session_id";
    static constexpr const char* kSessionDuration = "session_duration";
    static constexpr const char* kSessionPlay = "session_play";

    static AnalyticHelper* instance() { return TryInstance(); }

    float sessionDuration = 0; // foreground seconds in the current session
    float playDuration = 0;    // play seconds in the current session
    bool Debug = false;
    int32_t Channel = 0;
    double startActiveTime = 0; // monotonic seconds: last return to the foreground (or creation)
    double lastActiveTime = 0;  // monotonic seconds: last move to the background (or creation)
    float sessionTimeMinutes = 30;
    std::string currentLocation;
    int32_t mUseType = 0;
    bool m_Initialize = false;
    int32_t sessionID() const { return m_sessionID; }

    // The start-up calls it after the tables are loaded, before AnalyticDataHelper::Init.
    void Initialize();
    void IncreaseSession();
    void SetCurrentLocation(const std::string& location) { currentLocation = location; }
    void QuitGame() {}

    static void LogEvent(const std::string& name, const std::optional<EventParams>& param, bool reportAttribution);
    static void FireEvent(const std::string& type, const std::optional<EventParams>& data, bool paged,
                          bool reportAttribution);
    static void FireEvent(Event_Type type, const std::optional<EventParams>& data, bool paged, bool reportAttribution);
    static void SongEvent(Event_Type type, int32_t songId, const std::optional<EventParams>& data,
                          bool reportAttribution);
    static void EquipEvent(Event_Type type, const std::string& equip);
    static void SetLocaltion(const std::string& location);
    static void FirstShowWndEvnet(const std::string& name);
    static void SetUserProperty(const std::string& /*uid*/) {}

    // The app's trips to the background and back.
    void OnApplicationPause(bool paused);

protected:
    void OnSingletonAwake() override;
    void OnSingletonDestroy() override;

private:
    int32_t m_sessionID = 0;
    engine::Delegate<void(bool)> m_pauseHook;
};

} // namespace TernGames
