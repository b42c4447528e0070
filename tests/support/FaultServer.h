#pragma once
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tt::test {

// An HTTP server on loopback, in this process, that serves files from memory and misbehaves on request.
// Without a fault it answers a "bytes=N-" range with 206 (416 when N is at or past the end) and
// anything else with 200.
class FaultServer {
public:
    enum class Fault {
        None,
        IgnoreRange,      // 200 with the whole file, whatever the Range header says
        WrongRange,       // 206 starting one byte later than asked
        Status,           // `status` with `errorBody`
        DropMidBody,      // announces the full length, sends `cutAt` bytes and closes the connection
        NoContentLength,  // chunked, in `chunk`-byte pieces `delayMs` apart
        StallBeforeHeaders, // holds the request until Release, then answers it as usual
        StallAfterHeaders,  // sends the headers, then holds the body the same way
        Redirect,           // 302 to the address in `errorBody`
        StallMidBody,       // announces the full length, sends `cutAt` bytes, then holds the rest
    };
    struct Behaviour {
        Fault fault = Fault::None;
        int status = 0;
        std::string errorBody;
        std::size_t cutAt = 0;
        std::size_t chunk = 4096;
        int delayMs = 0;
    };
    struct Seen {
        std::string path;
        std::string range;          // the Range header, "" without one
        std::string acceptEncoding; // "" without one
        int remotePort = 0;         // the same for requests on one reused connection
        int status = 0;
        std::size_t bodyBytes = 0; // body bytes handed to the connection
    };

    static Behaviour Make(Fault fault, int status = 0, std::string errorBody = {}, std::size_t cutAt = 0,
                          std::size_t chunk = 4096, int delayMs = 0) {
        Behaviour b;
        b.fault = fault;
        b.status = status;
        b.errorBody = std::move(errorBody);
        b.cutAt = cutAt;
        b.chunk = chunk;
        b.delayMs = delayMs;
        return b;
    }

    FaultServer();
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    void Serve(const std::string& path, std::string body);
    // Every file under a folder, at "/" + its path relative to the folder; false if one cannot be read.
    bool ServeFolder(const std::string& folder);
    void SetFault(const std::string& path, Behaviour behaviour);
    void ClearFault(const std::string& path) { SetFault(path, {}); }
    // Lets every held request go (they then close without a body).
    void Release();
    std::vector<Seen> Requests(const std::string& path) const;
    std::size_t BodyBytes(const std::string& path) const;

private:
    void Handle(const void* req, void* res);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releasedFlag = false;
    std::map<std::string, std::string> m_files;
    std::map<std::string, Behaviour> m_faults;
    std::vector<Seen> m_seen;
};

} // namespace tt::test
