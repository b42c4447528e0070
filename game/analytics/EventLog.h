#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace TernGames {

// Where the local services put what would have left the app: one record per call, already carrying its
// schema version, sequence number, UTC time, device id and session.
class IEventSink {
public:
    virtual ~IEventSink() = default;
    virtual void Write(const nlohmann::json& record) = 0;
};

// Keeps the records in memory; tests read them back. A long run without a data folder keeps only the
// newest kMaxRecords, so memory stays bounded however many songs are played.
class EventRecorder : public IEventSink {
public:
    static constexpr size_t kMaxRecords = 20000;
    void Write(const nlohmann::json& record) override {
        if (records.size() >= kMaxRecords) records.erase(records.begin(), records.begin() + kMaxRecords / 2);
        records.push_back(record);
    }
    // The records of one service and operation, in order ("" matches any).
    std::vector<nlohmann::json> Find(const std::string& event, const std::string& service = "",
                                     const std::string& operation = "") const;
    std::vector<nlohmann::json> records;
};

// Appends each record as one line of JSON to a file, with a single write so a reader or a crash never sees
// half a line. When the file would pass maxBytes it is renamed to "<name>.1" (older ones shift up to
// keepFiles) and a new one starts. The sequence number goes on from the last line written before.
class JsonLinesLog : public IEventSink {
public:
    static constexpr std::uintmax_t kDefaultMaxBytes = 4 * 1024 * 1024;
    static constexpr int kDefaultKeepFiles = 3;

    explicit JsonLinesLog(std::filesystem::path file, std::uintmax_t maxBytes = kDefaultMaxBytes,
                          int keepFiles = kDefaultKeepFiles);
    ~JsonLinesLog() override;
    JsonLinesLog(const JsonLinesLog&) = delete;
    JsonLinesLog& operator=(const JsonLinesLog&) = delete;

    void Write(const nlohmann::json& record) override;
    const std::filesystem::path& File() const { return m_file; }
    // The last sequence number found in the files at open (0 when none).
    std::int64_t LastSeq() const { return m_lastSeq; }

    // The log's files, oldest first: the rotated ones, then the current one (only those that exist).
    static std::vector<std::filesystem::path> Files(const std::filesystem::path& file, int keepFiles = kDefaultKeepFiles);
    // The sequence number of the last whole line of the newest file that has one; 0 when none.
    static std::int64_t ReadLastSeq(const std::filesystem::path& file, int keepFiles = kDefaultKeepFiles);

private:
    bool Open();
    void Rotate();

    std::filesystem::path m_file;
    std::uintmax_t m_maxBytes;
    int m_keepFiles;
    int m_fd = -1;
    std::uintmax_t m_size = 0;
    std::int64_t m_lastSeq = 0;
    bool m_failed = false;
};

// Stamps records: the schema version, the next sequence number, the UTC time, the device id and the session.
class EventStamp {
public:
    static constexpr int kSchemaVersion = 1;

    // A random (version 4) UUID text from the system's random source; never derived from the hardware.
    static std::string NewUuid();
    // "2026-12-25T01:02:03.456Z" for milliseconds since the Unix epoch.
    static std::string UtcText(std::int64_t unixMs);
    // Parses the UTC texts UtcText writes, and the shorter "2026-12-25T01:02:03Z", "2026-12-25 01:02:03"
    // and "2026-12-25"; none for anything else.
    static std::optional<std::int64_t> ParseUtc(const std::string& text);
};

} // namespace TernGames
