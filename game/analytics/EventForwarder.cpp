/*
 * Sends the lines of the event log to an HTTP collector in batches and remembers how far it got.
 * Poll gathers the lines numbered above the cursor into one request; its answer reaches Completed,
 * which moves the cursor or sets a back-off and decides when Poll may look again. One request is
 * in flight at a time, and m_request being set is what marks it. Flush drives the same cycle in a
 * loop when the object is destroyed.
 */
#include "game/analytics/EventForwarder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/files/Files.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "game/analytics/ATTManager.h"
#include "game/analytics/EventLog.h"
#include "game/shell/GameLog.h"

namespace fs = std::filesystem;
using TernGameLibs::GameLog;

namespace TernGames {

// An unset or empty address gives no settings at all, while a missing token only leaves out the
// Authorization header.
std::optional<EventForwarder::Settings> EventForwarder::FromEnvironment() {
    const char* url = std::getenv(kUrlVariable);
    if (!url || !*url) return std::nullopt;
    Settings s;
    s.url = url;
    if (const char* token = std::getenv(kTokenVariable)) s.token = token;
    return s;
}

EventForwarder::EventForwarder(fs::path logFile, Settings settings, std::function<bool()> consented)
    : m_log(std::move(logFile)), m_settings(std::move(settings)), m_consented(std::move(consented)) {
    if (!m_consented) m_consented = &EventForwarder::SendingAllowed;
    m_enabled = m_settings.url.starts_with("http://") || m_settings.url.starts_with("https://");
    if (!m_enabled) GameLog::Error("analytics: the collector address must be http or https; not forwarding");
    if (auto text = engine::ReadFile(CursorFile())) {
        auto j = nlohmann::json::parse(*text, nullptr, false);
        // The object test comes first because value() throws on other JSON types. Without a usable
        // cursor m_sentSeq stays 0, and a missing file is not reported.
        if (j.is_object() && j.value("seq", nlohmann::json()).is_number_integer())
            m_sentSeq = j["seq"].get<std::int64_t>();
        else
            GameLog::Error("analytics: " + CursorFile().string() + " is not a cursor; sending the log from the start");
    }
}

EventForwarder::~EventForwarder() { Flush(m_settings.flushSeconds); }

void EventForwarder::Flush(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // A failure makes m_backoff nonzero and so ends the loop; a success leaves it at 0 and the
    // next turn posts the next batch.
    while (m_enabled && m_backoff == 0 && std::chrono::steady_clock::now() < deadline) {
        if (!m_request) {
            // Cancels the idle wait, which would otherwise make Poll return without looking at the
            // log.
            m_nextAt = m_now;
            Poll(m_now);
            if (!m_request) return; // nothing left, or no consent
        }
        engine::WebRequestManager::Instance().Wait(10);
        engine::WebRequestManager::Instance().Poll();
    }
}

bool EventForwarder::SendingAllowed() {
    return ATTManager::GetAuthorizationTrackingStatus() == AuthorizationTrackingStatus::AUTHORIZED;
}

fs::path EventForwarder::CursorFile() const { return fs::path(m_log.string() + ".cursor"); }

void EventForwarder::Poll(double now) {
    m_now = now;
    // Runs outside the request's callback, so the request that Completed set aside can now be
    // destroyed.
    if (!m_request) m_finished.reset();
    if (!m_enabled || m_request || now < m_nextAt || !m_consented()) return;

    // Rotated files come first, so the lines are read in the order they were written; the sequence
    // number says which of them the collector already has.
    std::string body;
    std::size_t lines = 0;
    std::int64_t last = m_sentSeq;
    m_batchSeqs.clear();
    for (const auto& file : JsonLinesLog::Files(m_log)) {
        auto text = engine::ReadFile(file);
        if (!text) continue;
        std::size_t pos = 0;
        while (lines < m_settings.batchLines && pos < text->size()) {
            const std::size_t end = text->find('\n', pos);
            if (end == std::string::npos) break; // a line still being written
            const std::string_view line(text->data() + pos, end - pos);
            pos = end + 1;
            auto j = nlohmann::json::parse(line, nullptr, false);
            // Unreadable lines are left out of both body and m_batchSeqs, which keeps line n of
            // the batch at index n - 1 there.
            if (!j.is_object() || !j.value("seq", nlohmann::json()).is_number_integer()) continue;
            const auto seq = j["seq"].get<std::int64_t>();
            if (seq <= last) continue;
            body.append(line).push_back('\n');
            m_batchSeqs.push_back(seq);
            last = seq;
            ++lines;
        }
        if (lines >= m_settings.batchLines) break;
    }
    if (lines == 0) {
        m_nextAt = now + m_settings.idleSeconds;
        return;
    }

    m_batchSeq = last;
    m_batchFull = lines >= m_settings.batchLines;
    m_request = std::make_unique<engine::WebRequest>(m_settings.url);
    m_request->SetPostBody(std::move(body));
    m_request->SetRequestHeader("Content-Type", "application/x-ndjson");
    m_request->SetRequestHeader("Expect", "");
    if (!m_settings.token.empty()) m_request->SetRequestHeader("Authorization", "Bearer " + m_settings.token);
    m_request->SetOnCompleted([this](engine::WebRequest& r) { Completed(r); });
    // A request that cannot start goes through Completed as well, so it backs off like a refused
    // one.
    if (!m_request->Send()) Completed(*m_request);
}

void EventForwarder::Completed(engine::WebRequest& request) {
    // Integer division keeps the whole 2xx range: 204 / 100 is 2, 302 / 100 is 3.
    const bool ok = !request.IsNetworkError() && !request.IsHttpError() && request.ResponseCode() / 100 == 2;
    // Which line to send again from, when the collector's answer names one: the lines before it are settled.
    std::size_t resendFrom = 0;
    if (ok) {
        auto answer = nlohmann::json::parse(request.Text(), nullptr, false);
        if (answer.is_object() && answer.value("resend_from_line", nlohmann::json()).is_number_unsigned())
            resendFrom = answer["resend_from_line"].get<std::size_t>();
        // A line number beyond the batch is ignored, and the batch counts as accepted in full.
        if (resendFrom > m_batchSeqs.size()) resendFrom = 0;
    }
    if (ok && resendFrom != 1) {
        // For a batch numbered 121 to 125 and an answer of 4, index 2 holds 123: three lines are
        // settled and the next batch starts at 124.
        m_sentSeq = resendFrom > 1 ? m_batchSeqs[resendFrom - 2] : m_batchSeq;
        if (resendFrom > 1) m_batchFull = true; // the rest goes out straight away
        if (!engine::WriteFileAtomic(CursorFile(), nlohmann::json{{"seq", m_sentSeq}}.dump() + "\n"))
            GameLog::Error("analytics: cannot write " + CursorFile().string());
        m_backoff = 0;
        m_nextAt = m_batchFull ? m_now : m_now + m_settings.idleSeconds;
    } else {
        // With the default settings the waits run 2, 4, 8 and so on up to 512, then stay at 600
        // until a batch is accepted.
        m_backoff = m_backoff > 0 ? std::min(m_backoff * 2, m_settings.maxBackoff) : m_settings.firstBackoff;
        m_nextAt = m_now + m_backoff;
        // A 2xx that asks for the whole batch again is a refusal too.
        const std::string why = ok ? std::string("it asked for the whole batch again") : request.Error();
        GameLog::Error("analytics: the collector did not take the events (" + why + "); retrying in " +
                       std::to_string(static_cast<int>(m_backoff)) + " s");
    }
    // The request cannot be destroyed inside its own callback.
    m_finished = std::move(m_request);
}

} // namespace TernGames
