#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class WebRequest;
}

namespace TernGames {

// Posts the event log's lines, as they stand in the file, to a collector in batches of newline-delimited
// JSON. What was accepted is remembered by sequence number in "<log>.cursor", so a restart or a rotation
// of the log neither loses nor resends a line. A collector that took only the start of a batch says so
// with "resend_from_line" (the 1-based line of the batch to send again from) in a JSON answer; the cursor
// then stops before that line. Nothing is sent without the player's tracking consent.
// Poll once a frame on the main thread.
class EventForwarder {
public:
    static constexpr const char* kUrlVariable = "TEMPOTRAIL_COLLECTOR_URL";
    static constexpr const char* kTokenVariable = "TEMPOTRAIL_COLLECTOR_TOKEN";

    struct Settings {
        std::string url;
        std::string token; // sent as a bearer token; never logged
        std::size_t batchLines = 500;
        double idleSeconds = 10;    // between looks at the log when everything was sent
        double firstBackoff = 2;    // after the first failure; doubles up to maxBackoff
        double maxBackoff = 600;
        double flushSeconds = 2;    // at most, on the way out, for what the last frames wrote
    };
    // Off (none) unless TEMPOTRAIL_COLLECTOR_URL is set; the token from TEMPOTRAIL_COLLECTOR_TOKEN.
    static std::optional<Settings> FromEnvironment();

    // Whether the player allows sending: the stored tracking-consent answer is "allowed". The log records
    // either way; this decides only what leaves the device, and is read before every send.
    static bool SendingAllowed();
    // `consented` defaults to SendingAllowed.
    EventForwarder(std::filesystem::path logFile, Settings settings, std::function<bool()> consented = {});
    // Flushes: a run that ends the process would otherwise leave its last lines until the next start.
    ~EventForwarder();
    EventForwarder(const EventForwarder&) = delete;
    EventForwarder& operator=(const EventForwarder&) = delete;

    // `now` in seconds on any monotonic clock.
    void Poll(double now);
    // Sends what is left, waiting for the answers, for at most `seconds` of real time; not after a failure
    // (the collector is then away, and leaving must not wait for it).
    void Flush(double seconds);

    // The sequence number of the last line the collector accepted.
    std::int64_t SentSeq() const { return m_sentSeq; }
    bool InFlight() const { return m_request != nullptr; }
    // Seconds of the current back-off (0 when the last attempt went through).
    double Backoff() const { return m_backoff; }
    std::filesystem::path CursorFile() const;

private:
    void Completed(engine::WebRequest& request);

    std::filesystem::path m_log;
    Settings m_settings;
    std::function<bool()> m_consented;
    std::unique_ptr<engine::WebRequest> m_request;
    std::unique_ptr<engine::WebRequest> m_finished;
    std::int64_t m_sentSeq = 0;
    std::int64_t m_batchSeq = 0;
    std::vector<std::int64_t> m_batchSeqs; // of each line in the batch in flight
    bool m_batchFull = false;
    bool m_enabled = false;
    double m_now = 0;
    double m_nextAt = 0;
    double m_backoff = 0;
};

} // namespace TernGames
