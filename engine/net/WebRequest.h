#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/DownloadHandler.h"

namespace engine {

// One HTTP GET or POST (or a "file://" read), driven by WebRequestManager::Poll on the main thread, so every
// callback, the sink's included, runs there. HTTP/1.1 with keep-alive (connections are reused across
// requests), redirects followed (http and https only), no Accept-Encoding: the body arrives as the
// server stores it, which a ranged resume depends on.
class WebRequest {
public:
    explicit WebRequest(std::string url);
    ~WebRequest(); // aborts a request in flight
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return m_url; }
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Makes the request a POST of these bytes (set the Content-Type with SetRequestHeader).
    void SetPostBody(std::string body) { m_postBody = std::move(body); }
    // The sink is owned by the request and goes with it. Without one the body is kept in memory.
    void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);
    DownloadHandler* GetDownloadHandler() const { return m_handler.get(); }
    // A transfer that moves no byte for this long ends as a network error, so a server that sends its
    // headers and then stalls frees the slot. 0 turns it off.
    void SetLowSpeedTimeout(double seconds) { m_lowSpeedSeconds = seconds; }
    // Called once when the request ends by itself (not after Abort), inside Poll.
    void SetOnCompleted(std::function<void(WebRequest&)> onCompleted) { m_onCompleted = std::move(onCompleted); }

    // Starts the request; false (with a log line) when it was sent before or cannot start.
    bool Send();
    // Stops the transfer at once; the request is done with a network error and no callback runs.
    void Abort();
    // Ends a request that was not sent as a network error with this text (a caller that finds it must
    // not be made), so whoever waits on it sees it done.
    void Reject(std::string error);

    bool IsSent() const { return m_sent; }
    bool IsDone() const { return m_done; }
    bool IsNetworkError() const { return m_networkError; }
    // A response code of 400 or above.
    bool IsHttpError() const { return m_httpError; }
    // For an HTTP error the status line ("HTTP/1.1 404 Not Found"); else the transport's message.
    const std::string& Error() const { return m_error; }
    long ResponseCode() const { return m_responseCode; }
    // Names compare without case; the last of repeated headers wins.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    const std::map<std::string, std::string>& ResponseHeaders() const { return m_headers; }

    // 0..1: the sink's own figure when it has one, else bytes over the announced length (0 unknown).
    float DownloadProgress() const;
    // Body bytes received by this request (not counting what a sink had from earlier attempts).
    std::uint64_t DownloadedBytes() const { return m_received; }
    // The announced body length of this response, when there is one.
    std::optional<std::uint64_t> ContentLength() const { return m_contentLength; }

    const std::vector<std::uint8_t>& Data() const;
    std::string Text() const;

private:
    friend class WebRequestManager;
    struct Transfer;

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    void DeliverHeaders();
    void Finish(int curlCode);
    void FinishFile();
    void ReleaseTransfer();
    void* EasyHandle() const;
    std::string SinkError(const char* fallback) const;

    std::string m_url;
    std::vector<std::pair<std::string, std::string>> m_requestHeaders;
    std::optional<std::string> m_postBody;
    std::unique_ptr<DownloadHandler> m_handler;
    double m_lowSpeedSeconds = 30;
    std::function<void(WebRequest&)> m_onCompleted;
    std::unique_ptr<Transfer> m_transfer;

    bool m_sent = false;
    bool m_done = false;
    bool m_networkError = false;
    bool m_httpError = false;
    bool m_headersDelivered = false;
    bool m_refused = false;
    bool m_isFile = false;
    std::string m_error;
    std::string m_statusLine;
    long m_responseCode = 0;
    std::map<std::string, std::string> m_headers;
    std::uint64_t m_received = 0;
    std::optional<std::uint64_t> m_contentLength;
    std::uint64_t m_fileSerial = 0;
};

} // namespace engine
