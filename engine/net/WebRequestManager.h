#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class WebRequest;
class World;

// The one owner of the transfer machinery. Nothing runs in the background: Poll, once a frame on the
// main thread, moves every transfer on and completes the finished ones (their callbacks run inside it).
class WebRequestManager {
public:
    static WebRequestManager& Instance();
    ~WebRequestManager();
    WebRequestManager(const WebRequestManager&) = delete;
    WebRequestManager& operator=(const WebRequestManager&) = delete;

    void Poll();
    // Sleeps until a transfer has something to do or the time is up (tools and benchmarks that have no
    // frame to wait for).
    void Wait(int timeoutMs);
    // Polls at the start of each of the world's frames.
    void AttachTo(World& world);
    // Closes the kept-alive connections when no transfer is running (false otherwise), so a server
    // that goes away does not wait for them to time out.
    bool CloseIdleConnections();
    // Requests sent and not yet done.
    int ActiveCount() const;

private:
    friend class WebRequest;
    WebRequestManager();
    bool Add(WebRequest* request);
    void Remove(WebRequest* request);

    [[maybe_unused]] void* m_multi = nullptr; // the transfer pool (the browser's fetch needs none)
    std::vector<WebRequest*> m_active;
    std::vector<WebRequest*> m_files; // "file://" reads, answered on the next poll
    std::uint64_t m_pollSerial = 0;
};

} // namespace engine
