#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "tools/collector/Ingest.h"

namespace httplib {
class Server;
}

namespace collector {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string token; // required; never logged
    std::string conninfo;
    IngestLimits limits;
    int threads = 4;
};

// The HTTP side: POST /ingest takes the forwarder's batches (application/x-ndjson, bearer token). Every
// request without the token gets 401, whatever its path.
class CollectorServer {
public:
    explicit CollectorServer(ServerSettings settings, std::function<void(const std::string&)> log = {});
    ~CollectorServer();
    // Binds the address; false with the reason in `error`.
    bool Bind(std::string& error);
    int Port() const { return m_port; }
    // Serves until Stop (from another thread or a signal handler's thread).
    void Run();
    void Stop();

private:
    ServerSettings m_settings;
    std::function<void(const std::string&)> m_log;
    std::unique_ptr<httplib::Server> m_server;
    DatabasePool m_pool;
    int m_port = 0;
};

} // namespace collector
