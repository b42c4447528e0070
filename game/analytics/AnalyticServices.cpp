/*
 * Keeps the analytics services in use and turns their events into numbered, timestamped JSON
 * records in one sink. A caller fetches a service through Product(), Cloud() or Attribution(); the
 * local implementations shape the event and hand it to Record, which stamps and writes it. The
 * sink is a JSON Lines log after UseFolder or an in-memory recorder after UseRecorder, and
 * switching it also replaces the sequence number and the set-once state that go with it. Services,
 * sink, session, state and clocks share one Hub per world.
 */
#include "game/analytics/AnalyticServices.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "engine/core/WorldState.h"
#include "engine/files/Files.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/shell/GameLog.h"

namespace TernGames {
namespace fs = std::filesystem;

namespace {

struct Hub {
    std::unique_ptr<IProductAnalytics> product;
    std::unique_ptr<ICloudAnalytics> cloud;
    std::unique_ptr<IAttribution> attribution;
    std::unique_ptr<ITrackingConsent> consent;
    std::unique_ptr<IEventSink> sink;
    // Points into the object that sink owns, so it has to change together with sink: UseRecorder
    // sets it and UseFolder clears it.
    EventRecorder* recorder = nullptr;
    fs::path folder;
    // The last number given out. Record raises it before use, so after a log that ends at 41 the
    // next record is 42, and a fresh recorder starts at 1.
    std::int64_t seq = 0;
    std::string session = EventStamp::NewUuid();
    nlohmann::json state = nlohmann::json::object(); // set-once values and first-time events
    std::function<double()> monotonic;
    std::function<std::int64_t()> utc;
    // Recursive because the calls nest: TrackFirst holds it while Record locks it again, and
    // Record may go on to UseRecorder, which locks it once more.
    std::recursive_mutex mutex;
};

// Installed services and clocks reach into the world that installed them, so they go with it; a new
// world starts as a process does: no services, sink or clocks until first use, a new session.
Hub& hub() {
    static engine::WorldLocal<Hub> h;
    return *h;
}

// Empty while the recorder is in use; SaveState then writes nothing and the state lives only in
// memory.
fs::path StateFile() {
    return hub().folder.empty() ? fs::path() : hub().folder / "state.json";
}

void SaveState() {
    const fs::path file = StateFile();
    if (file.empty()) return;
    if (!engine::WriteFileAtomic(file, hub().state.dump(1)))
        TernGameLibs::GameLog::Error("analytics: cannot keep the set-once state in " + file.string());
}

// Replaces a missing or wrongly shaped section with an empty object, so that assigning a key to it
// later cannot throw. The reference points into the hub's state; callers hold the mutex while they
// use it.
nlohmann::json& StateSection(const char* name) {
    nlohmann::json& s = hub().state;
    if (!s.is_object()) s = nlohmann::json::object();
    if (!s.contains(name) || !s[name].is_object()) s[name] = nlohmann::json::object();
    return s[name];
}

class LocalProductAnalytics : public IProductAnalytics {
public:
    void EnableTracking(bool enabled) override { m_enabled = enabled; }
    bool TrackingEnabled() const override { return m_enabled; }
    void CalibrateTime(const std::string& ntpHost) override { m_ntpHost = ntpHost; }
    void SetProjectId(const std::string& projectId) override { m_projectId = projectId; }
    std::string DeviceId() override { return AnalyticServices::DeviceId(); }
    std::string DistinctId() override { return AnalyticServices::DeviceId(); }
    // Adds to the earlier properties: {"a":1} followed by {"b":2} leaves both, and a repeated key
    // takes the newer value. This works with tracking switched off too.
    void SetSuperProperties(const nlohmann::json& properties) override {
        if (!properties.is_object()) return;
        for (auto& [k, v] : properties.items())
            m_super[k] = v;
    }
    nlohmann::json SuperProperties() const override { return m_super; }
    void Track(const std::string& name, const nlohmann::json& properties) override {
        if (!m_enabled) return;
        AnalyticServices::Record("product", "track", name, Merged(properties));
    }
    void TrackFirst(const std::string& name, const nlohmann::json& properties) override {
        if (!m_enabled) return;
        // Held over both the lookup and the mark, or two threads could find the name missing and
        // both send it. With tracking off the name is not marked, so it can still be sent later.
        std::lock_guard lock(hub().mutex);
        nlohmann::json& first = StateSection("first_events");
        if (first.contains(name)) return;
        // Marked and saved before the event is recorded: a process that dies in between loses the
        // event instead of sending it twice.
        first[name] = EventStamp::UtcText(AnalyticServices::UtcMilliseconds());
        SaveState();
        AnalyticServices::Record("product", "track_first", name, Merged(properties));
    }
    void UserSet(const nlohmann::json& properties) override {
        if (!m_enabled) return;
        AnalyticServices::Record("product", "user_set", "", properties);
    }
    void UserSetOnce(const nlohmann::json& properties) override {
        if (!m_enabled || !properties.is_object()) return;
        std::lock_guard lock(hub().mutex);
        nlohmann::json& once = StateSection("set_once");
        bool changed = false;
        // Only keys not seen before enter the state: with {"level":1} kept, a later
        // {"level":5,"lang":"en"} adds lang and leaves level at 1.
        for (auto& [k, v] : properties.items())
            if (!once.contains(k)) {
                once[k] = v;
                changed = true;
            }
        if (changed) SaveState();
        AnalyticServices::Record("product", "user_set_once", "", properties);
    }
    void EnableAutoTrack(const std::vector<std::string>& kinds) override {
        if (!m_enabled) return;
        AnalyticServices::Record("product", "auto_track", "", {{"kinds", kinds}});
    }

private:
    // The event's own value wins over a super property: {"a":2} over {"a":1,"b":3} gives
    // {"a":2,"b":3}. Works on a copy, so m_super stays as it was.
    nlohmann::json Merged(const nlohmann::json& properties) const {
        nlohmann::json out = m_super.is_object() ? m_super : nlohmann::json::object();
        if (properties.is_object())
            for (auto& [k, v] : properties.items())
                out[k] = v;
        return out;
    }
    bool m_enabled = true;
    std::string m_ntpHost, m_projectId;
    nlohmann::json m_super = nlohmann::json::object();
};

// Callbacks run before the call returns, on the caller's thread, so a caller must have its own
// state ready before it asks.
class LocalCloudAnalytics : public ICloudAnalytics {
public:
    void CheckDependencies(StatusCallback done) override {
        if (done) done("available");
    }
    void FixDependencies(std::function<void()> done) override {
        if (done) done();
    }
    bool HasAuth() const override { return true; }
    bool HasStorage() const override { return false; }
    void GetDownloadUrl(const std::string&, std::function<void(std::optional<std::string>)> done) override {
        if (done) done(std::nullopt);
    }
    void LogEvent(const std::string& name, const std::vector<CloudParam>& params) override {
        nlohmann::json p = nlohmann::json::object();
        // The visit stores the alternative the variant holds, so numbers stay numbers in the
        // record. Of two parameters with one name, the later wins.
        for (auto& c : params)
            std::visit([&](auto& v) { p[c.name] = v; }, c.value);
        AnalyticServices::Record("cloud", "log_event", name, p);
    }
    void LogEvent(const std::string& name) override {
        AnalyticServices::Record("cloud", "log_event", name, nlohmann::json::object());
    }
};

// The string maps become JSON objects on the way into Record, so a value that looks like a number
// is still written as text.
class LocalAttribution : public IAttribution {
public:
    void SetAdditionalData(const std::map<std::string, std::string>& data) override {
        AnalyticServices::Record("attribution", "additional_data", "", data);
    }
    void Start() override { AnalyticServices::Record("attribution", "start", "", nlohmann::json::object()); }
    void TrackEvent(const std::string& name, const std::map<std::string, std::string>& values) override {
        AnalyticServices::Record("attribution", "track_event", name, values);
    }
};

// A binding without a dialog: nothing is ever answered.
class SilentConsent : public ITrackingConsent {
public:
    int Status() const override { return 0; }
    void RequestDialog() override {}
};

// Replaces all four services at once, including ones the app has installed, and references handed
// out earlier then dangle.
void UseLocalServices() {
    Hub& h = hub();
    h.product = std::make_unique<LocalProductAnalytics>();
    h.cloud = std::make_unique<LocalCloudAnalytics>();
    h.attribution = std::make_unique<LocalAttribution>();
    h.consent = std::make_unique<SilentConsent>();
}

} // namespace

IProductAnalytics& AnalyticServices::Product() {
    if (!hub().product) UseLocalServices();
    return *hub().product;
}
ICloudAnalytics& AnalyticServices::Cloud() {
    if (!hub().cloud) UseLocalServices();
    return *hub().cloud;
}
IAttribution& AnalyticServices::Attribution() {
    if (!hub().attribution) UseLocalServices();
    return *hub().attribution;
}
ITrackingConsent& AnalyticServices::Consent() {
    if (!hub().consent) UseLocalServices();
    return *hub().consent;
}
// Product() runs first to fill the empty slots. Without it, a later first call to Cloud() would
// find no service, run UseLocalServices and overwrite the one installed here. The other setters
// follow the same order. A null service leaves the current one in place.
void AnalyticServices::SetProduct(std::unique_ptr<IProductAnalytics> service) {
    Product();
    if (service) hub().product = std::move(service);
}
void AnalyticServices::SetCloud(std::unique_ptr<ICloudAnalytics> service) {
    Cloud();
    if (service) hub().cloud = std::move(service);
}
void AnalyticServices::SetAttribution(std::unique_ptr<IAttribution> service) {
    Attribution();
    if (service) hub().attribution = std::move(service);
}
void AnalyticServices::SetConsent(std::unique_ptr<ITrackingConsent> service) {
    Consent();
    if (service) hub().consent = std::move(service);
}

void AnalyticServices::UseFolder(const fs::path& folder) {
    std::lock_guard lock(hub().mutex);
    Hub& h = hub();
    auto log = std::make_unique<JsonLinesLog>(folder / "events.jsonl");
    // Numbering goes on from the existing log, which EventForwarder relies on to tell new lines
    // from sent ones. Read before the move, which leaves log null.
    h.seq = log->LastSeq();
    h.sink = std::move(log);
    h.recorder = nullptr;
    h.folder = folder;
    // Cleared first, so a folder without a state.json does not inherit the values of the previous
    // one.
    h.state = nlohmann::json::object();
    if (auto text = engine::ReadFile(folder / "state.json")) {
        // With exceptions off, broken text parses to a discarded value, which fails the is_object
        // test below.
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object())
            h.state = std::move(j);
        else
            TernGameLibs::GameLog::Error("analytics: " + (folder / "state.json").string() + " is not JSON; starting afresh");
    }
}

// The returned reference lasts only until the sink is replaced, by UseFolder, Reset or another
// call of this method. Set-once values and first-time marks start empty again.
EventRecorder& AnalyticServices::UseRecorder() {
    std::lock_guard lock(hub().mutex);
    Hub& h = hub();
    auto rec = std::make_unique<EventRecorder>();
    h.recorder = rec.get();
    h.sink = std::move(rec);
    h.folder.clear();
    h.seq = 0;
    h.state = nlohmann::json::object();
    return *h.recorder;
}

EventRecorder* AnalyticServices::Recorder() {
    if (!hub().sink) UseRecorder();
    return hub().recorder;
}

// The device id in the preference store and the files of a folder used before stay as they are,
// because UseRecorder drops the folder without saving.
void AnalyticServices::Reset() {
    UseLocalServices();
    UseRecorder();
    NewSession();
    hub().monotonic = {};
    hub().utc = {};
}

void AnalyticServices::Record(const std::string& service, const std::string& operation, const std::string& event,
                              const nlohmann::json& properties) {
    // Covers numbering and writing together, so records reach the sink in the order of their
    // numbers.
    std::lock_guard lock(hub().mutex);
    Hub& h = hub();
    // Has to come before the number is taken, since UseRecorder sets seq back to 0.
    if (!h.sink) UseRecorder();
    nlohmann::json r;
    r["schema"] = EventStamp::kSchemaVersion;
    r["seq"] = ++h.seq;
    r["time"] = EventStamp::UtcText(UtcMilliseconds());
    r["service"] = service;
    r["operation"] = operation;
    r["event"] = event;
    r["properties"] = properties.is_object() ? properties : nlohmann::json::object();
    r["device_id"] = DeviceId();
    r["session"] = h.session;
    h.sink->Write(r);
}

std::string AnalyticServices::DeviceId() {
    std::string id = engine::Prefs().GetString(kDeviceIdKey, "");
    // An empty stored id counts as missing and is replaced by a new one, which is stored at once
    // so that later records carry the same id.
    if (id.empty()) {
        id = EventStamp::NewUuid();
        engine::Prefs().SetString(kDeviceIdKey, id);
    }
    return id;
}

const std::string& AnalyticServices::Session() {
    return hub().session;
}

// Changes only the session id; the sequence numbers run on across sessions.
void AnalyticServices::NewSession() {
    std::lock_guard lock(hub().mutex);
    hub().session = EventStamp::NewUuid();
}

const fs::path& AnalyticServices::Folder() {
    return hub().folder;
}

// The steady clock's starting point is arbitrary, so only differences between two readings mean
// anything. An installed clock takes its place entirely.
double AnalyticServices::MonotonicSeconds() {
    if (hub().monotonic) return hub().monotonic();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t AnalyticServices::UtcMilliseconds() {
    if (hub().utc) return hub().utc();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An empty function brings the real clock back.
void AnalyticServices::SetMonotonicClock(std::function<double()> clock) {
    hub().monotonic = std::move(clock);
}
void AnalyticServices::SetUtcClock(std::function<std::int64_t()> clock) {
    hub().utc = std::move(clock);
}

} // namespace TernGames
