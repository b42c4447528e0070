/*
 * Turns one request body into stored events and an answer for the sender. Ingest splits the body
 * into lines, parses each, and hands the good ones as a single batch to a connection borrowed from
 * DatabasePool, then adds the database's own refusals to its error list. The pool's mutex guards
 * just the list of idle connections; a borrowed one belongs to its caller until Release.
 */
#include "tools/collector/Ingest.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace collector {

std::unique_ptr<Database> DatabasePool::Acquire(std::string& error) {
    {
        std::lock_guard lock(m_mutex);
        // Dead connections taken off the list are destroyed here, and the search goes on.
        while (!m_free.empty()) {
            auto db = std::move(m_free.back());
            m_free.pop_back();
            if (db->Healthy()) return db;
        }
    }
    // Outside the locked block, so a slow connect does not hold up other threads.
    return Database::Connect(m_conninfo, error);
}

void DatabasePool::Release(std::unique_ptr<Database> db) {
    if (!db || !db->Healthy()) return;
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(db));
}

bool BearerMatches(std::string_view header, std::string_view token) {
    constexpr std::string_view kScheme = "Bearer ";
    if (token.empty()) return false;
    // Without the scheme this is an empty view, and the last test refuses the header.
    const std::string_view given = header.starts_with(kScheme) ? header.substr(kScheme.size()) : std::string_view();
    // Digests of equal length, so neither the length nor the first difference shows in the time taken.
    unsigned char a[SHA256_DIGEST_LENGTH], b[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(given.data()), given.size(), a);
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), b);
    return CRYPTO_memcmp(a, b, sizeof a) == 0 && header.starts_with(kScheme);
}

IngestAnswer Ingest(std::string_view body, DatabasePool& pool, const IngestLimits& limits) {
    constexpr std::size_t kMaxErrorsListed = 50;
    std::vector<EventLine> good;
    std::vector<std::size_t> goodLine; // 1-based place in the batch of each good line
    nlohmann::json errors = nlohmann::json::array();
    std::size_t lines = 0, malformed = 0, resendFrom = 0;
    auto refuse = [&](std::size_t line, const std::string& why) {
        ++malformed;
        if (errors.size() < kMaxErrorsListed) errors.push_back({{"line", line}, {"error", why}});
    };

    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t end = body.find('\n', pos);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view text = body.substr(pos, end - pos);
        pos = end + 1;
        if (text.empty() || text == "\r") continue;
        // Tested after the blank-line skip, so trailing blank lines ask for no resend. With
        // maxLines 2 and three lines, the third stops the loop and resendFrom is 3.
        if (lines == limits.maxLines) {
            resendFrom = lines + 1;
            break;
        }
        ++lines;
        auto parsed = ParseEventLine(text, limits.maxLineBytes);
        if (!parsed.ok) {
            refuse(lines, parsed.error);
            continue;
        }
        good.push_back(std::move(parsed.line));
        goodLine.push_back(lines);
    }

    std::string error;
    auto db = pool.Acquire(error);
    Database::StoreResult stored;
    if (db) {
        // Runs even when no line was good; malformed does not yet include what the database itself
        // refuses.
        stored = db->StoreBatch(good, static_cast<int>(lines), static_cast<int>(malformed));
        error = stored.error;
        pool.Release(std::move(db));
    }
    if (!stored.ok) {
        IngestAnswer a;
        a.status = 503;
        a.body = {{"error", "the database did not take the batch; send it again later"}, {"resend_from_line", 1}};
        a.reason = error;
        return a;
    }
    for (std::size_t i : stored.refused) refuse(goodLine[i], "the database refused a value");

    IngestAnswer a;
    a.body = {{"lines", lines},
              {"stored", stored.stored},
              {"duplicates", stored.duplicates},
              {"malformed", malformed},
              {"errors", errors},
              {"resend_from_line", resendFrom ? nlohmann::json(resendFrom) : nlohmann::json()}};
    return a;
}

} // namespace collector
