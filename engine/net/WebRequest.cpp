/*
 * Runs one HTTP or file request and passes its body to a DownloadHandler. Send prepares a curl
 * transfer, or just marks the request as a file, and hands it to WebRequestManager. During a web
 * transfer curl calls OnHeader and OnWrite, and Finish turns the result into the final state;
 * FinishFile does the whole job for local files. A request is sent at most once and ends with
 * m_done set, where m_networkError and m_httpError tell the kinds of failure apart.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/Log.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequestManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <curl/curl.h>

namespace engine {

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
constexpr size_t kReceiveBuffer = 204800;
} // namespace

// What curl needs for the length of one transfer. The header list and error buffer are used by the
// handle through plain pointers, so they have to live as long as it does.
struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

WebRequest::WebRequest(std::string url) : m_url(std::move(url)) {}

// The manager and curl were both given this object's address, so an unfinished request is taken
// out of the manager before it goes.
WebRequest::~WebRequest() {
    if (m_sent && !m_done) Abort();
    ReleaseTransfer();
}

// Header names compare without regard to case, so setting "accept" after "Accept" replaces the
// value and keeps the first spelling. Send copies the headers into curl's list, so later changes
// do not reach a transfer under way.
void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    for (auto& h : m_requestHeaders)
        if (Lower(h.first) == Lower(name)) {
            h.second = value;
            return;
        }
    m_requestHeaders.emplace_back(name, value);
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
    m_handler = std::move(handler);
}

bool WebRequest::Send() {
    if (m_sent) {
        Log::Warn("net: request sent twice: " + m_url);
        return false;
    }
    m_sent = true;
    if (!m_handler) m_handler = std::make_unique<DownloadHandler>();

    // File addresses get no curl handle: EasyHandle stays null for them, and FinishFile reads the
    // file.
    if (FileUrlToPath(m_url)) {
        m_isFile = true;
        return WebRequestManager::Instance().Add(this);
    }

    m_transfer = std::make_unique<Transfer>();
    CURL* easy = curl_easy_init();
    if (!easy) {
        m_done = m_networkError = true;
        m_error = "cannot create a transfer";
        Log::Error("net: " + m_error + " for " + m_url);
        return false;
    }
    m_transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    if (m_postBody) {
        // The body stays in m_postBody for the whole transfer; curl does not copy it.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_postBody->data());
        // The size is given explicitly, so a body with NUL bytes is sent whole.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_postBody->size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // Lets the request be found again from its curl handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // Keeps curl from using signals for its timeouts, which do not go well with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Redirects may only lead to web addresses, never to a local file.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kReceiveBuffer));
    if (m_lowSpeedSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // The transfer fails after this many seconds below one byte per second. Rounds to whole
        // seconds, 2.6 to 3, and gives at least 1, because 0 would switch the check off.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(m_lowSpeedSeconds + 0.5)));
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    for (auto& [name, value] : m_requestHeaders) {
        std::string line = name + ": " + value;
        // curl copies the line into the list, so the temporary string may go; the list itself is
        // not copied and is freed in ReleaseTransfer.
        m_transfer->headers = curl_slist_append(m_transfer->headers, line.c_str());
    }
    if (m_transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_transfer->headers);

    if (!WebRequestManager::Instance().Add(this)) {
        ReleaseTransfer();
        m_done = m_networkError = true;
        m_error = "cannot start the transfer";
        Log::Error("net: " + m_error + " for " + m_url);
        return false;
    }
    return true;
}

// Ends the request without calling CompleteContent on the handler. Does nothing before Send or
// after the end, so a finished result is not overwritten.
void WebRequest::Abort() {
    if (!m_sent || m_done) return;
    // Comes before ReleaseTransfer, since the handle must not be freed while the manager still
    // works with it.
    WebRequestManager::Instance().Remove(this);
    ReleaseTransfer();
    m_done = m_networkError = true;
    m_error = "Request aborted";
}

// Ends a request that was never sent, with the caller's message. It counts as sent from then on,
// so a later Send only warns and returns false.
void WebRequest::Reject(std::string error) {
    if (m_sent) return;
    m_sent = m_done = m_networkError = true;
    m_error = std::move(error);
}

void* WebRequest::EasyHandle() const {
    return m_transfer ? m_transfer->easy : nullptr;
}

// The handle goes before the header list it points to. A second call finds no transfer and
// returns.
void WebRequest::ReleaseTransfer() {
    if (!m_transfer) return;
    if (m_transfer->easy) curl_easy_cleanup(m_transfer->easy);
    if (m_transfer->headers) curl_slist_free_all(m_transfer->headers);
    m_transfer.reset();
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    auto it = m_headers.find(Lower(name));
    if (it == m_headers.end()) return std::nullopt;
    return it->second;
}

// The handler's own figure wins if it has one. Otherwise success is 1, an unknown or zero length
// gives 0, and the rest is bytes received over the length: 50 of 200 is 0.25.
float WebRequest::DownloadProgress() const {
    if (m_handler) {
        float p = m_handler->GetProgress();
        if (p >= 0) return p;
    }
    if (m_done && !m_networkError && !m_httpError) return 1.f;
    if (!m_contentLength || *m_contentLength == 0) return 0.f;
    return std::min(1.f, static_cast<float>(static_cast<double>(m_received) / static_cast<double>(*m_contentLength)));
}

const std::vector<std::uint8_t>& WebRequest::Data() const {
    static const std::vector<std::uint8_t> kEmpty;
    return m_handler ? m_handler->GetData() : kEmpty;
}

std::string WebRequest::Text() const {
    return m_handler ? m_handler->GetText() : std::string();
}

// curl passes one complete header line per call. Names are stored in lower case to match
// GetResponseHeader, the split is at the first colon so values may contain more, and a repeated
// name keeps its last value.
size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    std::string_view line = Trim(std::string_view(data, size * count));
    if (line.substr(0, 5) == "HTTP/") {
        // Every response of a redirect chain starts its own header block; only the last one counts.
        r->m_statusLine = std::string(line);
        r->m_headers.clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
        r->m_headers[Lower(Trim(line.substr(0, colon)))] = std::string(Trim(line.substr(colon + 1)));
    }
    // Any other count would make curl abort the transfer.
    return size * count;
}

// Runs once per request: from the first OnWrite, or from Finish when there was no body. The
// handler thus hears the length before any data.
void WebRequest::DeliverHeaders() {
    if (m_headersDelivered) return;
    m_headersDelivered = true;
    if (m_transfer && m_transfer->easy) {
        curl_easy_getinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &m_responseCode);
        curl_off_t length = -1;
        curl_easy_getinfo(m_transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // curl reports -1 for an unknown length; m_contentLength then stays empty and the handler
        // is not told one.
        if (length >= 0) m_contentLength = static_cast<std::uint64_t>(length);
    }
    if (m_contentLength) m_handler->ReceiveContentLengthHeader(*m_contentLength);
}

size_t WebRequest::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    size_t n = size * count;
    r->DeliverHeaders();
    if (n == 0) return 0;
    if (!r->m_handler->ReceiveData(reinterpret_cast<const std::uint8_t*>(data), n)) {
        // Returning 0 reaches Finish as a curl write error; this flag lets it report the handler's
        // reason instead.
        r->m_refused = true;
        return 0; // stops the transfer
    }
    r->m_received += n;
    return n;
}

std::string WebRequest::SinkError(const char* fallback) const {
    std::string text = m_handler ? m_handler->ErrorText() : std::string();
    return text.empty() ? std::string(fallback) : text;
}

// Takes a CURLcode as an int and settles the final state. A status of 400 or more comes before a
// transport error, so a 404 whose body broke off still reports its status line. CompleteContent is
// called only when neither happened.
void WebRequest::Finish(int code) {
    auto result = static_cast<CURLcode>(code);
    if (result == CURLE_OK) DeliverHeaders();
    if (m_transfer && m_transfer->easy) curl_easy_getinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &m_responseCode);
    // Copied into a string here because ReleaseTransfer frees the buffer.
    std::string transportError = m_transfer && m_transfer->errorBuffer[0] ? m_transfer->errorBuffer
                                                                          : curl_easy_strerror(result);
    ReleaseTransfer();
    m_done = true;
    if (m_responseCode >= 400) {
        m_httpError = true;
        m_error = m_statusLine.empty() ? "HTTP/1.1 " + std::to_string(m_responseCode) : m_statusLine;
    } else if (result != CURLE_OK) {
        m_networkError = true;
        m_error = m_refused ? SinkError("the download handler refused the body") : transportError;
    } else if (!m_handler->CompleteContent()) {
        m_networkError = true;
        m_error = SinkError("the download handler could not complete the body");
    }
}

// Reads the file in one blocking go and makes the same handler calls as a web transfer: length,
// data, completion. A file that opens reports status 200, even if reading it fails later.
void WebRequest::FinishFile() {
    m_done = true;
    auto path = FileUrlToPath(m_url);
    std::FILE* f = path ? std::fopen(path->c_str(), "rb") : nullptr;
    if (!f) {
        m_networkError = true;
        m_error = "Cannot open file " + (path ? path->string() : m_url);
        return;
    }
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    m_responseCode = 200;
    m_headersDelivered = true;
    // When the size cannot be told, ftell gives -1; the length stays unknown and the file is still
    // read to its end.
    if (size >= 0) {
        m_contentLength = static_cast<std::uint64_t>(size);
        m_handler->ReceiveContentLengthHeader(*m_contentLength);
    }
    std::vector<std::uint8_t> chunk(kReceiveBuffer);
    bool failed = false;
    for (;;) {
        // A file of 500000 bytes arrives as 204800, 204800 and 90400. The next read gives 0, and
        // ferror tells a read error from the end of the file.
        size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        if (n == 0) {
            failed = std::ferror(f) != 0;
            break;
        }
        if (!m_handler->ReceiveData(chunk.data(), n)) {
            m_refused = failed = true;
            break;
        }
        m_received += n;
    }
    // Both ways out of the loop lead here, so the file is closed before any error is reported.
    std::fclose(f);
    if (failed) {
        m_networkError = true;
        m_error = m_refused ? SinkError("the download handler refused the body") : "Cannot read file " + path->string();
        return;
    }
    if (!m_handler->CompleteContent()) {
        m_networkError = true;
        m_error = SinkError("the download handler could not complete the body");
    }
}

} // namespace engine
