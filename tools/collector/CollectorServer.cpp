/*
 * Receives event batches over HTTP and passes them to Ingest together with a pool of database
 * connections. The constructor sets limits and handlers; after that Bind must succeed before Run,
 * which blocks until another thread calls Stop. Handlers run on the server's worker threads, so
 * the log function can be called from several at once.
 */
#include "tools/collector/CollectorServer.h"

#include <cstdio>

#include <httplib.h>

namespace collector {

// The pool reads m_settings, not the moved-from parameter, which works because m_settings is
// declared before m_pool.
CollectorServer::CollectorServer(ServerSettings settings, std::function<void(const std::string&)> log)
    : m_settings(std::move(settings)), m_log(std::move(log)), m_server(std::make_unique<httplib::Server>()),
      m_pool(m_settings.conninfo) {
    if (!m_log) m_log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    auto& s = *m_server;
    // Zero or a negative setting becomes one worker. The value is captured by copy, as httplib
    // makes the queue later, when it starts listening.
    const int threads = m_settings.threads > 0 ? m_settings.threads : 1;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // httplib itself answers a larger body with 413, so it does not reach Ingest.
    s.set_payload_max_length(m_settings.limits.maxBodyBytes);
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    // An idle kept-alive connection occupies a worker, and also holds up a stop, for at most about
    // this many seconds.
    s.set_keep_alive_timeout(5);

    // Before the body is read: a request without the token is answered 401 and nothing else.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (BearerMatches(req.get_header_value("Authorization"), m_settings.token))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 401;
        res.set_header("WWW-Authenticate", "Bearer");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Post("/ingest", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string type = req.get_header_value("Content-Type");
        // Parameters are cut off first: "application/x-ndjson; charset=utf-8" passes.
        if (type.substr(0, type.find(';')) != "application/x-ndjson") {
            res.status = 415;
            res.set_content(R"({"error":"send application/x-ndjson"})" "\n", "application/json");
            return;
        }
        auto answer = Ingest(req.body, m_pool, m_settings.limits);
        res.status = answer.status;
        res.set_content(answer.body.dump() + "\n", "application/json");
        if (answer.status != 200) {
            m_log("collector: the database did not take a batch: " + answer.reason);
            return;
        }
        m_log("collector: a batch of " + answer.body["lines"].dump() + " lines: " + answer.body["stored"].dump() +
              " stored, " + answer.body["duplicates"].dump() + " already stored, " +
              answer.body["malformed"].dump() + " refused");
    });
}

// Stop does not wait for Run to return: a thread inside Run must be joined before the object is
// destroyed.
CollectorServer::~CollectorServer() { Stop(); }

bool CollectorServer::Bind(std::string& error) {
    if (m_settings.token.empty()) {
        error = "no token: set TEMPOTRAIL_COLLECTOR_TOKEN";
        return false;
    }
    // With a fixed port, success gives that port and failure -1. With port 0 the system picks one
    // and httplib returns its number, or -1. Either way Port() reports the port in use.
    m_port = m_settings.port ? (m_server->bind_to_port(m_settings.host.c_str(), m_settings.port) ? m_settings.port : -1)
                             : m_server->bind_to_any_port(m_settings.host.c_str());
    if (m_port <= 0) {
        error = "cannot listen on " + m_settings.host + ":" + std::to_string(m_settings.port);
        return false;
    }
    return true;
}

void CollectorServer::Run() { m_server->listen_after_bind(); }

void CollectorServer::Stop() {
    if (m_server) m_server->stop();
}

} // namespace collector
