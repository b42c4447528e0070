#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class WebRequest;

// Where a request's body goes. The default keeps it in memory; a streaming sink (a download into a
// file) derives from this. The request calls these on the main thread, inside WebRequestManager::Poll.
class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;

    // Once the response headers are in and before the first body byte; only when the length is known.
    virtual void ReceiveContentLengthHeader(std::uint64_t contentLength);
    // False stops the transfer: the request ends with an error.
    virtual bool ReceiveData(const std::uint8_t* data, std::size_t length);
    // The whole body arrived and the transfer succeeded. False: the sink could not take it after all
    // (the request then ends with a network error).
    virtual bool CompleteContent() { return true; }
    // Why the sink refused the body or could not complete it; empty for a generic message.
    virtual std::string ErrorText() const { return {}; }

    virtual const std::vector<std::uint8_t>& GetData() const { return m_data; }
    virtual std::string GetText() const { return std::string(m_data.begin(), m_data.end()); }
    // 0..1; below 0 when this sink does not know (the request then counts bytes itself).
    virtual float GetProgress() const { return -1.f; }

protected:
    std::vector<std::uint8_t> m_data;
};

} // namespace engine
