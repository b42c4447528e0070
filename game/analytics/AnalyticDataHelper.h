#pragma once
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/WorldState.h"
#include "engine/core/Delegate.h"
#include "engine/core/Routine.h"
#include "engine/device/LocalTime.h"
#include "game/analytics/AnalyticEnums.h"
#include "engine/core/Component.h"

namespace TernGames {

// The game's vocabulary towards the product-analytics service: the switch, the super properties, user
// properties, play time between starts, pauses and quits, and one operation per event the screens call.
// Operations marked "checks" return at once when reporting is off; the others leave that to the service,
// whose tracking is disabled then.
// A component on a scene object that survives scene changes; its start-up reporting is `Init`, called by the
// start-up, not on creation, so it keeps its own instance rather than the scene singleton's.
class AnalyticDataHelper : public engine::Component {
public:
    // Finds or makes the one instance in the current world (null without a world).
    static AnalyticDataHelper* Instance();
    static AnalyticDataHelper* TryInstance() { return s_instance; }

    using Params = nlohmann::json;

    static constexpr const char* kStateKey = "Analytic_Data_Helper";
    static constexpr const char* kTotalGamePlay = "total_game_play";
    static constexpr const char* kTotalSong = "total_song";
    static constexpr const char* kTotalAdvShow = "total_adv_show";
    static constexpr const char* kTotalAdiShow = "total_adi_show";
    static constexpr const char* kFirstPlayTime = "FirstPlayTime";

    bool DefaultOpen = true;

    static inline engine::WorldLocal<double> TimeGameStart; // monotonic seconds: start of the measured span
    static inline engine::WorldLocal<bool> IsGameStart;
    static inline engine::WorldLocal<bool> IsEnterGameSuccess;
    static inline engine::WorldLocal<bool> OpenTrack;
    static inline engine::WorldLocal<bool> isOle;
    static inline engine::WorldLocal<int32_t> onApplicationPauseTimes;

    // -1 not yet stored, 1 on, 0 off.
    static int IsOpenState();
    static void SetIsOpenState(int value);
    static bool IsOpen() { return IsOpenState() == 1; }

    // Start-up reporting; the start-up calls it once after the tables and AnalyticHelper::Initialize.
    void Init();
    void InitGenerateProperty();
    void SetGameStart();
    void TrackAppOpen();
    // The remote switch: a GET of the remote settings file through fetch (which answers with the body, or
    // none on an HTTP or network error); a body of exactly "0" stores 0, anything else 1, for the next start.
    using RemoteFetch = std::function<void(const std::string& url, std::function<void(std::optional<std::string>)>)>;
    engine::Routine FetchRemoteSetting(RemoteFetch fetch);
    static void ApplyRemoteSetting(const std::optional<std::string>& body);

    // Events.
    static void FirstDeviceActiveTrack();
    static void SetPageShow(const std::string& pageName, const Params& dic, int songId);
    static void SetButtonClick(const std::string& buttonId, const std::string& pageName, int songId);
    static void TapToPlay(const Params& dic);
    static void GameFinish(const Params& dic);
    static void ClickRevive(const Params& dic);
    static void ClickReviveSuccess(const Params& dic);
    static void ShowIDFA();
    static void IDFAResult(bool success);
    static void SetEnterGameSuccess(const std::string& pageName);
    static void AdsShouldshow(const std::string& page, int event_situation, int ads_type, int ads_id);
    static void AdsClick(const std::string& page, int event_situation, int ads_type, int ads_id, int actor_id);
    static void AdsShow(const Params& dic);
    static void AdsShowSucceed(const Params& dic);
    static void Track(const std::string& eventName, const Params& properties);
    // Sends "zeph_end" with the span in seconds.
    static void SetThisOpenGameTime(double seconds);

    // User properties.
    static void SetFirstRegistTime();
    static void SetLastGameStartTime();
    static void SetInstallChannel();
    static void ReportPlayTimes();
    static void RecordGameTime();
    static void SetAddTotalSong(int value);
    static void SetAddTotalAdvShow(int value);
    static void SetAddTotalAdiShow(int value);
    static void SetTotalDiamond(int value);
    static void SetUserPayStateData(bool vip_week);
    static void SetFirstPayTime();
    static void SetUserProperty(UserProperty type, const Params& data);
    static void UserSet(const Params& properties);
    static void UserSetOnce(const Params& properties);
    // Kept for callers; they do nothing.
    static void SetAddTotalGameTime(int) {}
    static void SetAddTotalPayNum(int) {}
    static void SetTotalStar(int) {}
    static void SetIdfa(const std::string&) {}
    static void SetTotalStarNew(int) {}
    static void SetTotalPayNum(int) {}

    // Doubles in the preference store as their round-trip text.
    static void SetDouble(const std::string& key, double value);
    static double GetDouble(const std::string& key, double defaultValue = 0);

    // The app's lifecycle: to the background and back, and quitting.
    static void OnApplicationPause(bool paused);
    static void OnApplicationQuit();

    // "yyyy-MM-dd HH:mm:ss".
    static std::string TimeText(const engine::LocalTime& t);
    // "yyyy-MM-dd HH：mm：ss：ffff" with full-width colons and four fraction digits.
    static std::string FullWidthTimeText(const engine::LocalTime& t);
    // Reads "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd" (either colon form); none for anything else.
    static std::optional<engine::LocalTime> ParseTimeText(const std::string& text);

    // Deployment settings from "LocalData/Analytics": the project id, the time server, the remote settings
    // address. Read once; tests may set them.
    struct Settings {
        std::string projectId;
        std::string timeServer;
        std::string remoteSettingUrl;
    };
    static const Settings& DeploymentSettings();
    static void SetDeploymentSettings(std::optional<Settings> settings);

    // Forgets the per-process state: the app starts again (tests start several in one process).
    static void ResetProcessState();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Delegate<void(bool)> m_pauseHook;
    static inline engine::WorldLocal<bool> s_inBackground;
    static inline engine::WorldLocal<AnalyticDataHelper*> s_instance;
    bool m_rejected = false;
};

} // namespace TernGames
