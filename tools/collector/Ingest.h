#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/collector/Database.h"

namespace collector {

struct IngestLimits {
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    std::size_t maxLineBytes = kMaxLineBytes;
    std::size_t maxLines = 5000; // lines past it are left for the sender to send again
};

// Connections shared by the server's worker threads: one per request in flight, reopened when lost.
class DatabasePool {
public:
    explicit DatabasePool(std::string conninfo) : m_conninfo(std::move(conninfo)) {}
    std::unique_ptr<Database> Acquire(std::string& error);
    void Release(std::unique_ptr<Database> db);

private:
    std::string m_conninfo;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Database>> m_free;
};

struct IngestAnswer {
    int status = 200;
    nlohmann::json body;
    std::string reason; // for the collector's own log only: a database error may quote the data
};

// One batch of newline-delimited lines: each checked, the good ones stored in one transaction. The answer
// counts what happened, names the refused lines (by their 1-based place in the batch, never their text) and
// says from which line the sender must send again ("resend_from_line", none when it need not). A database
// that cannot take the batch gets 503 and nothing is stored.
IngestAnswer Ingest(std::string_view body, DatabasePool& pool, const IngestLimits& limits);

// True when `header` is "Bearer " + `token`, compared in time that does not depend on where they differ.
bool BearerMatches(std::string_view header, std::string_view token);

} // namespace collector
