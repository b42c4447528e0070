#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/analytics/EventLog.h"

namespace TernGames {

// The product-analytics service: events, super properties attached to every later event, user
// properties, first-time events kept once per device, and its switch.
class IProductAnalytics {
public:
    virtual ~IProductAnalytics() = default;
    virtual void EnableTracking(bool enabled) = 0;
    virtual bool TrackingEnabled() const = 0;
    virtual void CalibrateTime(const std::string& ntpHost) = 0;
    virtual void SetProjectId(const std::string& projectId) = 0;
    virtual std::string DeviceId() = 0;
    virtual std::string DistinctId() = 0;
    virtual void SetSuperProperties(const nlohmann::json& properties) = 0;
    virtual nlohmann::json SuperProperties() const = 0;
    virtual void Track(const std::string& name, const nlohmann::json& properties) = 0;
    // Sent at most once per device.
    virtual void TrackFirst(const std::string& name, const nlohmann::json& properties) = 0;
    virtual void UserSet(const nlohmann::json& properties) = 0;
    // Keeps the first value ever sent for each property.
    virtual void UserSetOnce(const nlohmann::json& properties) = 0;
    virtual void EnableAutoTrack(const std::vector<std::string>& kinds) = 0;
};

// One parameter of a cloud analytics event: floating, integer or text.
struct CloudParam {
    std::string name;
    std::variant<double, std::int64_t, std::string> value;
};

// The cloud service: a dependency check that may answer on another thread, analytics events, and a
// storage that knows download addresses.
class ICloudAnalytics {
public:
    virtual ~ICloudAnalytics() = default;
    using StatusCallback = std::function<void(const std::string& status)>;
    // Answers "available" when the service can run, something else when not; on any thread.
    virtual void CheckDependencies(StatusCallback done) = 0;
    virtual void FixDependencies(std::function<void()> done) = 0;
    virtual bool HasAuth() const = 0;
    virtual bool HasStorage() const = 0;
    virtual void GetDownloadUrl(const std::string& path, std::function<void(std::optional<std::string>)> done) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<CloudParam>& params) = 0;
    virtual void LogEvent(const std::string& name) = 0;
};

// The install-attribution service.
class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void SetAdditionalData(const std::map<std::string, std::string>& data) = 0;
    virtual void Start() = 0;
    virtual void TrackEvent(const std::string& name, const std::map<std::string, std::string>& values) = 0;
};

// The tracking-consent binding: the current status and the request for the consent dialog, whose answer
// comes back as ATTManager::OnReceiveCallback with the status number as text.
class ITrackingConsent {
public:
    virtual ~ITrackingConsent() = default;
    virtual int Status() const = 0; // AuthorizationTrackingStatus
    virtual void RequestDialog() = 0;
};

// The services in use for the process, and the one place their events are stamped and written. Until the
// app installs others, every service is the local implementation writing to an in-memory recorder.
class AnalyticServices {
public:
    static IProductAnalytics& Product();
    static ICloudAnalytics& Cloud();
    static IAttribution& Attribution();
    static ITrackingConsent& Consent();
    static void SetProduct(std::unique_ptr<IProductAnalytics> service);
    static void SetCloud(std::unique_ptr<ICloudAnalytics> service);
    static void SetAttribution(std::unique_ptr<IAttribution> service);
    static void SetConsent(std::unique_ptr<ITrackingConsent> service);

    // Events go to a JSON Lines log in folder ("events.jsonl"; set-once state in "state.json").
    static void UseFolder(const std::filesystem::path& folder);
    // Events go to a fresh in-memory recorder (the default), which is returned.
    static EventRecorder& UseRecorder();
    // The recorder in use, or null when events go to a file.
    static EventRecorder* Recorder();
    // Local services, an in-memory recorder, a new session; clocks back to the real ones.
    static void Reset();

    // Stamps and writes one record.
    static void Record(const std::string& service, const std::string& operation, const std::string& event,
                       const nlohmann::json& properties);

    // The profile's device id: a random UUID made on first use and kept in the preference store.
    static std::string DeviceId();
    static constexpr const char* kDeviceIdKey = "analytics_device_id";
    // The session named in every record: new at every start and whenever a session is counted anew.
    static const std::string& Session();
    static void NewSession();
    // The folder in use for the log and its state, empty with the recorder.
    static const std::filesystem::path& Folder();

    // Seconds on a monotonic clock (play spans, background time); UTC milliseconds for records.
    static double MonotonicSeconds();
    static std::int64_t UtcMilliseconds();
    static void SetMonotonicClock(std::function<double()> clock);
    static void SetUtcClock(std::function<std::int64_t()> clock);
};

} // namespace TernGames
