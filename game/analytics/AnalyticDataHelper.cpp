/*
 * Turns game moments into events and user properties for the product-analytics service and
 * measures play time. Awake settles the on/off switch from the stored preference, and Init, which
 * has to come after it, stamps the clock, sets ids and shared properties and sends the first
 * events. The lifecycle handlers then cut play time into spans, using TimeGameStart and the
 * background flag as shared state. Running totals live in the preference store and are sent again
 * after a change. The remote switch writes only the stored preference, so it takes effect when a
 * later Awake reads it.
 */
#include "game/analytics/AnalyticDataHelper.h"

#include <charconv>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "engine/core/World.h"
#include "engine/core/WorldState.h"
#include "engine/device/Device.h"
#include "engine/files/Resources.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/analytics/AnalyticServices.h"
#include "game/analytics/DeviceTypeChecker.h"
#include "game/data/DataHooks.h"
#include "game/data/DataManager.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/shell/GameLog.h"

namespace TernGames {

using TernGameLibs::GameLog;

namespace {

IProductAnalytics& Sdk() {
    return AnalyticServices::Product();
}

// Returns a reference so that SetDeploymentSettings can assign through it; while it holds a value,
// DeploymentSettings never reaches the asset file.
std::optional<AnalyticDataHelper::Settings>& settingsOverride() {
    static engine::WorldLocal<std::optional<AnalyticDataHelper::Settings>> s;
    return *s;
}


// U+FF1A FULLWIDTH COLON, as the start time texts are written.
constexpr const char* kFullWidthColon = "\xEF\xBC\x9A";

} // namespace

// Tries the cached pointer, then a search of the world, then creates the object. The last step
// returns what Awake stored in s_instance, so it relies on AddComponent having run Awake. An
// object found by the search may be cached before its own Awake runs, which is why Awake accepts
// an s_instance equal to itself.
AnalyticDataHelper* AnalyticDataHelper::Instance() {
    if (s_instance) return s_instance;
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    if (auto* found = world->FindObjectOfType<AnalyticDataHelper>(true)) return s_instance = found;
    engine::GameObject* go = world->CreateObject("AnalyticDataHelper");
    world->DontDestroyOnLoad(go);
    go->AddComponent<AnalyticDataHelper>();
    return s_instance;
}

// The switch, when the object is created.
void AnalyticDataHelper::Awake() {
    if (s_instance && s_instance != this) {
        GameLog::Error("Another instance of AnalyticDataHelper is already exist! Destroying self...");
        // Tells OnDestroy that this duplicate installed no hooks. Without it, destroying the
        // duplicate would clear the song-total hook that belongs to the surviving instance.
        m_rejected = true;
        GetWorld().Destroy(GetGameObject());
        return;
    }
    s_instance = this;
    // With nothing stored, the default is written down, so later starts read the stored value and
    // ignore DefaultOpen. For example, -1 with DefaultOpen true stores 1, and the next line then
    // turns OpenTrack on.
    if (IsOpenState() == -1) SetIsOpenState(DefaultOpen ? 1 : 0);
    OpenTrack = IsOpenState() == 1;
    Sdk().EnableTracking(OpenTrack);
    Sdk().CalibrateTime(DeploymentSettings().timeServer);
    // Kept as a member because OnDestroy has to pass the same delegate to Remove.
    m_pauseHook = engine::Delegate<void(bool)>::Owned(this, [](bool paused) { OnApplicationPause(paused); });
    GetWorld().onApplicationPause.Add(m_pauseHook);
    DataHooks::SetAddSongTotal([] { SetAddTotalSong(1); });
}

void AnalyticDataHelper::OnDestroy() {
    if (m_rejected) return;
    GetWorld().onApplicationPause.Remove(m_pauseHook);
    DataHooks::SetAddSongTotal({});
    if (s_instance == this) s_instance = nullptr;
}

int AnalyticDataHelper::IsOpenState() {
    return engine::Prefs().GetInt(kStateKey, -1);
}
void AnalyticDataHelper::SetIsOpenState(int value) {
    engine::Prefs().SetInt(kStateKey, value);
}

// Does nothing more than log when the switch is off, so IsGameStart is not set and RecordGameTime
// has nothing to measure. The project id and the shared properties are set before the first event
// is sent; keep new events below them.
void AnalyticDataHelper::Init() {
    GameLog::Error("AnalyticDataHelper Init OpenTrack:{0}", OpenTrack ? "True" : "False");
    if (!OpenTrack) return;
    TimeGameStart = AnalyticServices::MonotonicSeconds();
    IsGameStart = true;
    s_inBackground = false;
    Sdk().SetProjectId(DeploymentSettings().projectId);
    GameLog::Debug("DeviceId: " + Sdk().DeviceId() + " DistinctId " + Sdk().DistinctId());
    InitGenerateProperty();
    if (!DataManager::IsNoFirstGame()) FirstDeviceActiveTrack();
    SetFirstRegistTime();
    SetLastGameStartTime();
    SetInstallChannel();
    // SendAttribution: the product service's ids go along with the attribution service's reports.
    AnalyticServices::Attribution().SetAdditionalData(
        {{"ta_distinct_id", Sdk().DistinctId()}, {"ta_account_id", Sdk().DeviceId()}});
    // Started only after the ids are attached, so that its reports can carry them from the start.
    AnalyticServices::Attribution().Start();
    SetGameStart();
    TrackAppOpen();
    Sdk().EnableAutoTrack({"app_start", "app_end", "app_crash", "app_install"});
    ReportPlayTimes();
    isOle = true;
}

// Any device type other than Phone is reported as "Pad".
void AnalyticDataHelper::InitGenerateProperty() {
    Params p = {
        {"is_phone", DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Phone ? "Phone" : "Pad"},
        {"brand", engine::Device::Model()},
        {"app_vision", engine::Device::AppVersion()},
        {"ram", engine::Device::MemoryMB()},
        {"ab_test", DataManager::OtherChannel()},
        {"is_firstStart", DataManager::IsFirstStart()},
        {"#country", "test_country"},
    };
    Sdk().SetSuperProperties(p);
    GameLog::Debug("Generate Properties : " + p.dump());
}

void AnalyticDataHelper::SetGameStart() {
    if (!OpenTrack) return;
    Sdk().Track(Name(Event_DataType::game_start), {{"is_first", DataManager::IsFirstStart()}});
}

// The flag is false for the open sent by Init on a fresh start and true for opens after a return,
// because OnApplicationPause raises the counter on the way out and only ResetProcessState lowers
// it.
void AnalyticDataHelper::TrackAppOpen() {
    Sdk().Track("zeph_open", {{"zeph_resume_from_background", onApplicationPauseTimes > 0}});
}

// No body leaves the stored switch as it was, while an empty body counts as an answer and stores
// 1. The comparison is exact, so "0" followed by a newline also stores 1. OpenTrack is not
// touched, so the current session carries on unchanged.
void AnalyticDataHelper::ApplyRemoteSetting(const std::optional<std::string>& body) {
    if (!body) return;
    GameLog::Debug("Remote setting: " + *body);
    SetIsOpenState(*body == "0" ? 0 : 1);
}

engine::Routine AnalyticDataHelper::FetchRemoteSetting(RemoteFetch fetch) {
    const std::string url = DeploymentSettings().remoteSettingUrl;
    if (!fetch || url.empty()) co_return;
    // The outer optional says whether fetch has answered, the inner one whether there was a body.
    // Shared ownership keeps the slot alive for the callback even if the routine is gone by then.
    // The loop below ends only once the callback has run, so fetch must call back on failure too.
    auto answer = std::make_shared<std::optional<std::optional<std::string>>>();
    fetch(url, [answer](std::optional<std::string> body) { *answer = std::move(body); });
    while (!answer->has_value())
        co_await engine::NextFrame();
    ApplyRemoteSetting(**answer);
}

void AnalyticDataHelper::FirstDeviceActiveTrack() {
    if (!OpenTrack) return;
    Sdk().TrackFirst(Name(Event_DataType::device_active), Params::object());
}

// An object in dic wins: songId is then ignored and pageName only fills in a missing "page".
// Otherwise the properties are built here, and songId 0 means that no song is involved. With a
// null dic, page "Home" and songId 0, just {"page": "Home"} is sent.
void AnalyticDataHelper::SetPageShow(const std::string& pageName, const Params& dic, int songId) {
    if (!OpenTrack) return;
    Params p;
    if (dic.is_object()) {
        p = dic;
        if (!p.contains("page")) p["page"] = pageName;
    } else {
        p = {{"page", pageName}};
        if (songId != 0) {
            p["song_id"] = songId;
            auto song = SongDataManager::Instance().GetItem(songId);
            // An id missing from the song table still sends the event, with an empty name.
            p["song_name"] = song ? song->Name : std::string();
        }
    }
    Sdk().Track(Name(Event_DataType::page_show), p);
}

void AnalyticDataHelper::SetButtonClick(const std::string& buttonId, const std::string& pageName, int songId) {
    if (!OpenTrack) return;
    Params p = {{"button_id", buttonId}, {"page", pageName}};
    if (songId != 0) p["song_id"] = songId;
    Sdk().Track(Name(Event_DataType::button_click), p);
}

// A dic that is not an object, such as a null JSON value, is sent as an empty object. The other
// event methods that take a dic follow the same rule, apart from SetPageShow, which builds its own
// properties.
void AnalyticDataHelper::TapToPlay(const Params& dic) {
    Sdk().Track(Name(Event_DataType::game_play), dic.is_object() ? dic : Params::object());
}

void AnalyticDataHelper::GameFinish(const Params& dic) {
    Sdk().Track(Name(Event_DataType::game_finish), dic.is_object() ? dic : Params::object());
}

void AnalyticDataHelper::ClickRevive(const Params& dic) {
    Sdk().Track(Name(Event_DataType::click_revive), dic.is_object() ? dic : Params::object());
}

void AnalyticDataHelper::ClickReviveSuccess(const Params& dic) {
    Sdk().Track(Name(Event_DataType::click_revive_success), dic.is_object() ? dic : Params::object());
}

void AnalyticDataHelper::ShowIDFA() {
    Sdk().Track(Name(Event_DataType::show_idfa), Params::object());
}

void AnalyticDataHelper::IDFAResult(bool success) {
    Sdk().Track(Name(Event_DataType::allow_result), {{"is_allow", success}});
}

void AnalyticDataHelper::SetEnterGameSuccess(const std::string& pageName) {
    if (!OpenTrack) return;
    Sdk().Track(Name(Event_DataType::enter_game_success), {{"page", pageName}});
}

void AnalyticDataHelper::AdsShouldshow(const std::string& page, int event_situation, int ads_type, int ads_id) {
    Sdk().Track(Name(Event_DataType::ads_shouldshow),
                {{"page", page}, {"event_situation", event_situation}, {"ads_type", ads_type}, {"ads_id", ads_id}});
}

void AnalyticDataHelper::AdsClick(const std::string& page, int event_situation, int ads_type, int ads_id,
                                  int actor_id) {
    Sdk().Track(Name(Event_DataType::ads_click), {{"page", page},
                                                  {"event_situation", event_situation},
                                                  {"ads_type", ads_type},
                                                  {"ads_id", ads_id},
                                                  {"actor_id", actor_id}});
}

void AnalyticDataHelper::AdsShow(const Params& dic) {
    Sdk().Track(Name(Event_DataType::ads_show), dic.is_object() ? dic : Params::object());
}

void AnalyticDataHelper::AdsShowSucceed(const Params& dic) {
    Sdk().Track(Name(Event_DataType::ads_show_success), dic.is_object() ? dic : Params::object());
}

void AnalyticDataHelper::Track(const std::string& eventName, const Params& properties) {
    if (!OpenTrack) return;
    GameLog::Debug(eventName);
    Sdk().Track(eventName, properties.is_object() ? properties : Params::object());
}

void AnalyticDataHelper::SetThisOpenGameTime(double seconds) {
    Sdk().Track("zeph_end", {{"zeph_duration", seconds}});
}

// Year 2000 stands for "no time known": it is the starting value, and it stays when the stored
// text is empty or unreadable, in which case the current time is used. A readable stored time is
// sent again in the plain-colon form, whichever colons it was stored with.
void AnalyticDataHelper::SetFirstRegistTime() {
    if (!OpenTrack) return;
    engine::LocalTime first{2000, 1, 1};
    if (auto stored = ParseTimeText(engine::Prefs().GetString(kFirstPlayTime, ""))) first = *stored;
    if (first.year == 2000) first = engine::Device::LocalNow();
    Sdk().UserSetOnce({{"first_install_time", TimeText(first)}});
}

void AnalyticDataHelper::SetLastGameStartTime() {
    if (!OpenTrack) return;
    Sdk().UserSet({{"last_game_start_time", FullWidthTimeText(engine::Device::LocalNow())}});
}

void AnalyticDataHelper::SetInstallChannel() {
    if (!OpenTrack) return;
    Sdk().UserSetOnce({{"channel", DataManager::OtherChannel()}});
}

// Counts calls of Init with reporting on: a stored 4 becomes 5, is saved and is then sent.
void AnalyticDataHelper::ReportPlayTimes() {
    if (!OpenTrack) return;
    const int n = engine::Prefs().GetInt(kTotalGamePlay, 0) + 1;
    engine::Prefs().SetInt(kTotalGamePlay, n);
    SetUserProperty(UserProperty::total_game_play, n);
}

// Sends the time since the last stamp and moves the stamp to now, so that spans never overlap.
// With Init at second 10, a pause at 70 sends 60; a resume at 100 stamps again, and a quit at 130
// sends 30. The 30 seconds in the background are left out. A negative span is sent as 0.
void AnalyticDataHelper::RecordGameTime() {
    if (!OpenTrack || !IsGameStart) return;
    const double now = AnalyticServices::MonotonicSeconds();
    double span = now - TimeGameStart;
    if (span < 0) span = 0;
    TimeGameStart = now;
    SetThisOpenGameTime(span);
    Sdk().UserSet({{Name(UserProperty::total_game_time), span}});
}

// The value is an amount to add, not the new total: 7 stored and 1 passed saves and sends 8. With
// reporting off the stored count does not move either, so songs from that time are not caught up
// later. The two advertisement totals below work the same way.
void AnalyticDataHelper::SetAddTotalSong(int value) {
    if (!OpenTrack) return;
    const int n = engine::Prefs().GetInt(kTotalSong, 0) + value;
    engine::Prefs().SetInt(kTotalSong, n);
    SetUserProperty(UserProperty::total_song, n);
}

void AnalyticDataHelper::SetAddTotalAdvShow(int value) {
    if (!OpenTrack) return;
    const int n = engine::Prefs().GetInt(kTotalAdvShow, 0) + value;
    engine::Prefs().SetInt(kTotalAdvShow, n);
    SetUserProperty(UserProperty::total_adv_show, n);
}

void AnalyticDataHelper::SetAddTotalAdiShow(int value) {
    if (!OpenTrack) return;
    const int n = engine::Prefs().GetInt(kTotalAdiShow, 0) + value;
    engine::Prefs().SetInt(kTotalAdiShow, n);
    SetUserProperty(UserProperty::total_adi_show, n);
}

// Takes the current amount rather than a change, and stores nothing locally.
void AnalyticDataHelper::SetTotalDiamond(int value) {
    if (!OpenTrack) return;
    SetUserProperty(UserProperty::diamond, value);
}

void AnalyticDataHelper::SetUserPayStateData(bool vip_week) {
    if (!OpenTrack) return;
    // Sent as a JSON list with one number, [100] or [0], not as a bare number.
    SetUserProperty(UserProperty::pay_type, Params::array({vip_week ? 100 : 0}));
}

void AnalyticDataHelper::SetFirstPayTime() {
    if (!OpenTrack) return;
    Sdk().UserSetOnce({{"first_pay_time", FullWidthTimeText(engine::Device::LocalNow())}});
}

void AnalyticDataHelper::SetUserProperty(UserProperty type, const Params& data) {
    if (!OpenTrack) return;
    // The inner pair starts with a string, so nlohmann::json builds an object with one key instead
    // of an array.
    Sdk().UserSet({{Name(type), data}});
}

void AnalyticDataHelper::UserSet(const Params& properties) {
    if (!OpenTrack) return;
    Sdk().UserSet(properties);
}

void AnalyticDataHelper::UserSetOnce(const Params& properties) {
    if (!OpenTrack) return;
    Sdk().UserSetOnce(properties);
}

// Without a precision argument, to_chars writes the shortest text that reads back to the same
// double, so 0.1 is stored as "0.1". It ignores the locale, and 64 bytes is more than any double
// needs in this form.
void AnalyticDataHelper::SetDouble(const std::string& key, double value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    engine::Prefs().SetString(key, ec == std::errc() ? std::string(buf, p) : std::string("0"));
}

// A missing key gives defaultValue, but a key holding empty text gives 0. The whole text must be a
// number: for "1.5x" from_chars stops at the x, so the error is logged and defaultValue returned.
double AnalyticDataHelper::GetDouble(const std::string& key, double defaultValue) {
    if (!engine::Prefs().HasKey(key)) return defaultValue;
    const std::string text = engine::Prefs().GetString(key, "");
    if (text.empty()) return 0;
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) {
        GameLog::Error("GetDouble: " + key + " holds no number: " + text);
        return defaultValue;
    }
    return v;
}

// The background flag makes pause and resume strictly alternate: a second pause or a resume
// without a pause is ignored, so no span is sent twice and the counter rises once per trip.
void AnalyticDataHelper::OnApplicationPause(bool paused) {
    if (paused) {
        if (s_inBackground) return;
        RecordGameTime();
        ++onApplicationPauseTimes;
        s_inBackground = true;
    } else {
        if (!s_inBackground) return;
        s_inBackground = false;
        TimeGameStart = AnalyticServices::MonotonicSeconds();
        // The handler is static and may run with no instance, while TrackAppOpen needs one.
        if (AnalyticDataHelper* self = TryInstance()) self->TrackAppOpen();
    }
}

void AnalyticDataHelper::OnApplicationQuit() {
    // The span ended when the app went to the background; time spent there is no play time.
    if (s_inBackground) return;
    RecordGameTime();
    // After this, a late pause or a second quit sends no further span until Init runs again.
    IsGameStart = false;
}

// Zero padding matters: ParseTimeText accepts a date only when it is exactly ten characters long.
std::string AnalyticDataHelper::TimeText(const engine::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// The seconds are followed by one more full-width colon and the fraction, so 7 milliseconds end
// the text with "0070".
std::string AnalyticDataHelper::FullWidthTimeText(const engine::LocalTime& t) {
    char buf[64];
    // Four fraction digits: ten-thousandths of a second, from the clock's milliseconds.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d%s%02d%s%02d%s%04d", t.year, t.month, t.day, t.hour,
                  kFullWidthColon, t.minute, kFullWidthColon, t.second, kFullWidthColon, t.millisecond * 10);
    return buf;
}

std::optional<engine::LocalTime> AnalyticDataHelper::ParseTimeText(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    const std::string_view colon = kFullWidthColon;
    for (size_t i = 0; i < raw.size();) {
        // The full-width colon takes three bytes in UTF-8, so it is matched as a unit and skipped
        // whole; other bytes are copied one by one. Near the end substr returns a shorter piece,
        // which cannot match.
        if (std::string_view(raw).substr(i, colon.size()) == colon) {
            text += ':';
            i += colon.size();
        } else {
            text += raw[i++];
        }
    }
    engine::LocalTime t;
    int n = 0;
    // %n records how many characters were read, and requiring 10 rejects unpadded dates:
    // "2024-5-6" stops at 8.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &t.year, &t.month, &t.day, &n) != 3 || n != 10) return std::nullopt;
    if (text.size() > 10) {
        int m = 0;
        // The time must use up the rest of the text. For "2024-05-06 07:08:09" m is 9, space
        // included, and 10 + 9 equals the length of 19. Anything after the seconds, such as a
        // fraction, makes the result none.
        if (std::sscanf(text.c_str() + 10, " %2d:%2d:%2d%n", &t.hour, &t.minute, &t.second, &m) != 3 ||
            10 + static_cast<size_t>(m) != text.size())
            return std::nullopt;
    }
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

// An override is looked up on every call, while the asset is read once per process. If that read
// fails, the settings stay empty and are not tried again; FetchRemoteSetting then ends without a
// request because its address is empty.
const AnalyticDataHelper::Settings& AnalyticDataHelper::DeploymentSettings() {
    if (settingsOverride()) return *settingsOverride();
    static Settings loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        auto text = engine::Resources::LoadText("LocalData/Analytics");
        // With exceptions turned off, broken JSON yields a discarded value, and a missing asset
        // yields null. Neither is an object, so one check below covers both.
        auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!j.is_object()) {
            GameLog::Error("Analytics settings not found: LocalData/Analytics");
            return;
        }
        // A key that is absent or holds something other than a string gives empty text; get on a
        // wrong type would throw.
        auto text_of = [&j](const char* key) {
            auto it = j.find(key);
            return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        loaded.projectId = text_of("ProjectId");
        loaded.timeServer = text_of("TimeServer");
        loaded.remoteSettingUrl = text_of("RemoteSettingUrl");
    });
    return loaded;
}

// Passing none brings back the settings from the asset. References returned earlier by
// DeploymentSettings may point into the old override, so don't hold them across this call.
void AnalyticDataHelper::SetDeploymentSettings(std::optional<Settings> settings) {
    settingsOverride() = std::move(settings);
}

// Leaves the instance, the stored preferences and the deployment settings alone. OpenTrack stays
// false until an Awake reads the stored switch again.
void AnalyticDataHelper::ResetProcessState() {
    TimeGameStart = 0;
    IsGameStart = false;
    IsEnterGameSuccess = false;
    OpenTrack = false;
    isOle = false;
    onApplicationPauseTimes = 0;
    s_inBackground = false;
}

} // namespace TernGames
