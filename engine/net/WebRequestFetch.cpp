// The browser's transfers: the same WebRequest and WebRequestManager as on Linux, carried by the page's
// fetch. The browser finishes a transfer between frames; Poll hands the finished ones to their callbacks
// on the next frame, as the Linux backend does, so callers see no difference. Range requests pass
// through as request headers, so a resumed download works as it does there.
#include "engine/net/WebRequest.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequestManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <emscripten/fetch.h>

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
constexpr size_t kChunk = 204800;
} // namespace

// Keeps what the running fetch points at. The fetch holds the address of finished, so this object
// lives on the heap and must stay put until ReleaseTransfer closes the fetch.
struct WebRequest::Transfer {
    emscripten_fetch_t* fetch = nullptr;
    bool finished = false; // the browser is done with it; Poll completes the request
    std::vector<std::string> headerStore;
    std::vector<const char*> headerArray;
};

WebRequest::WebRequest(std::string url) : m_url(std::move(url)) {}

// A request still under way must leave the manager's lists, or the next Poll would follow a
// dangling pointer; Abort sees to that.
WebRequest::~WebRequest() {
    if (m_sent && !m_done) Abort();
    ReleaseTransfer();
}

// Names match without regard to case: setting "range" after "Range" replaces the value and keeps
// the first spelling.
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

namespace {
// Serves success and failure alike and just raises the flag; Poll does the completing. userData is
// null once ReleaseTransfer starts closing, so a call made then writes nowhere.
void OnFetchDone(emscripten_fetch_t* fetch) {
    if (auto* finished = static_cast<bool*>(fetch->userData)) *finished = true;
}
} // namespace

// A request can be sent once. A start that fails leaves it done with a network error and returns
// false, without running the completion callback, so the caller must check the result.
bool WebRequest::Send() {
    if (m_sent) {
        Log::Warn("net: request sent twice: " + m_url);
        return false;
    }
    m_sent = true;
    // Finish, FinishFile and OnWrite use m_handler without a null check, so a plain handler stands
    // in when none was set.
    if (!m_handler) m_handler = std::make_unique<DownloadHandler>();

    if (FileUrlToPath(m_url)) {
        m_isFile = true;
        return WebRequestManager::Instance().Add(this);
    }

    m_transfer = std::make_unique<Transfer>();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, m_postBody ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnFetchDone;
    attr.onerror = OnFetchDone;
    attr.userData = &m_transfer->finished;
    // Four times the low-speed limit, but at least one second: 30 gives 120000 ms, 0.1 gives 1000
    // ms.
    if (m_lowSpeedSeconds > 0) attr.timeoutMSecs = static_cast<unsigned>(std::max(1.0, m_lowSpeedSeconds * 4) * 1000);
    for (auto& [name, value] : m_requestHeaders) {
        m_transfer->headerStore.push_back(name);
        m_transfer->headerStore.push_back(value);
    }
    // Pointers are taken once the store is full, because a growing vector moves its strings and
    // would leave earlier c_str results dangling.
    for (auto& s : m_transfer->headerStore) m_transfer->headerArray.push_back(s.c_str());
    m_transfer->headerArray.push_back(nullptr);
    attr.requestHeaders = m_transfer->headerArray.data();
    if (m_postBody) {
        attr.requestData = m_postBody->data();
        attr.requestDataSize = m_postBody->size();
    }
    m_transfer->fetch = emscripten_fetch(&attr, m_url.c_str());
    if (!m_transfer->fetch || !WebRequestManager::Instance().Add(this)) {
        ReleaseTransfer();
        m_done = m_networkError = true;
        m_error = "cannot start the transfer";
        Log::Error("net: " + m_error + " for " + m_url);
        return false;
    }
    return true;
}

// Does nothing before Send or after completion. The request leaves the manager first, so Poll
// cannot finish it, and its completion callback is not run.
void WebRequest::Abort() {
    if (!m_sent || m_done) return;
    WebRequestManager::Instance().Remove(this);
    ReleaseTransfer();
    m_done = m_networkError = true;
    m_error = "Request aborted";
}

// Fails a request before it is sent. Setting m_sent too makes a later Send refuse it and keeps the
// destructor from aborting it.
void WebRequest::Reject(std::string error) {
    if (m_sent) return;
    m_sent = m_done = m_networkError = true;
    m_error = std::move(error);
}

// The handle here is the Transfer itself, not a curl handle; it is null for local files and after
// release.
void* WebRequest::EasyHandle() const {
    return m_transfer ? m_transfer.get() : nullptr;
}

// Closing the fetch also frees its body, so Finish delivers everything before calling this. A
// second call does nothing.
void WebRequest::ReleaseTransfer() {
    if (!m_transfer) return;
    if (m_transfer->fetch) {
        // Closing a transfer still in flight cancels it; its callbacks then never run.
        m_transfer->fetch->userData = nullptr;
        emscripten_fetch_close(m_transfer->fetch);
    }
    m_transfer.reset();
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    auto it = m_headers.find(Lower(name));
    if (it == m_headers.end()) return std::nullopt;
    return it->second;
}

// The first source with an answer wins: the handler unless it returns a negative number, then a
// successful end, then the fetch's live byte counts, then the bytes delivered against the content
// length.
float WebRequest::DownloadProgress() const {
    if (m_handler) {
        float p = m_handler->GetProgress();
        if (p >= 0) return p;
    }
    if (m_done && !m_networkError && !m_httpError) return 1.f;
    // With offset 0 and 50000 of 200000 bytes loaded this gives 0.25.
    if (m_transfer && m_transfer->fetch && m_transfer->fetch->totalBytes > 0)
        return std::min(1.f, static_cast<float>(static_cast<double>(m_transfer->fetch->dataOffset +
                                                                     m_transfer->fetch->numBytes) /
                                                 static_cast<double>(m_transfer->fetch->totalBytes)));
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

// Takes one header line and reports its full length as consumed. It splits at the first colon, so
// "X-Time: 10:30" is stored as "x-time" with the value "10:30"; a line without a colon is skipped,
// and a repeated name keeps the last value.
size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    std::string_view line = Trim(std::string_view(data, size * count));
    if (size_t colon = line.find(':'); colon != std::string_view::npos)
        r->m_headers[Lower(Trim(line.substr(0, colon)))] = std::string(Trim(line.substr(colon + 1)));
    return size * count;
}

// Runs once per request and reads from the open fetch, so it has to come before ReleaseTransfer.
void WebRequest::DeliverHeaders() {
    if (m_headersDelivered) return;
    m_headersDelivered = true;
    emscripten_fetch_t* fetch = m_transfer ? m_transfer->fetch : nullptr;
    if (!fetch) return;
    m_responseCode = fetch->status;
    m_statusLine = "HTTP/1.1 " + std::to_string(fetch->status) + (fetch->statusText[0] ? " " : "") +
                   fetch->statusText;
    const size_t length = emscripten_fetch_get_response_headers_length(fetch);
    // One byte more than the text, for the terminating null; the resize below drops it again.
    std::string block(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, block.data(), block.size());
    block.resize(length);
    for (size_t at = 0; at < block.size();) {
        size_t end = block.find('\n', at);
        if (end == std::string::npos) end = block.size();
        OnHeader(block.data() + at, 1, end - at, this);
        at = end + 1;
    }
    if (auto len = GetResponseHeader("content-length")) {
        char* stop = nullptr;
        const unsigned long long v = std::strtoull(len->c_str(), &stop, 10);
        // The whole value must parse: "1234" sets the length, "1234 bytes" leaves it unset, and
        // totalBytes is not tried in that case.
        if (stop && *stop == '\0' && !len->empty()) m_contentLength = v;
    } else if (fetch->totalBytes > 0) {
        m_contentLength = fetch->totalBytes;
    }
    // Finish withholds the body of an error answer from the handler, so its length is not
    // announced either.
    if (m_contentLength && m_responseCode < 400) m_handler->ReceiveContentLengthHeader(*m_contentLength);
}

// Returns the bytes taken. A refusal returns 0, which differs from the size offered and so stops
// the loop in Finish; m_received counts accepted bytes only.
size_t WebRequest::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    const size_t n = size * count;
    if (n == 0) return 0;
    if (!r->m_handler->ReceiveData(reinterpret_cast<const std::uint8_t*>(data), n)) {
        r->m_refused = true;
        return 0;
    }
    r->m_received += n;
    return n;
}

std::string WebRequest::SinkError(const char* fallback) const {
    std::string text = m_handler ? m_handler->ErrorText() : std::string();
    return text.empty() ? std::string(fallback) : text;
}

// Delivers headers, then body, then frees the fetch and settles the outcome. A transport failure
// outranks an HTTP error, which outranks a refused body; CompleteContent is called only when none
// of these happened, so a handler never completes a partial body.
void WebRequest::Finish(int) {
    emscripten_fetch_t* fetch = m_transfer ? m_transfer->fetch : nullptr;
    // The browser reports a failed connection (and a refused cross-origin answer) as status 0.
    const bool transportFailed = !fetch || fetch->status == 0;
    if (!transportFailed) DeliverHeaders();
    bool refusedBody = false;
    if (!transportFailed && m_responseCode < 400 && fetch->data) {
        // The loaded body is passed on in pieces: 500000 bytes go as 204800, 204800 and 90400.
        for (uint64_t at = 0; at < fetch->numBytes; at += kChunk) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, fetch->numBytes - at));
            if (OnWrite(const_cast<char*>(fetch->data) + at, 1, n, this) != n) {
                refusedBody = true;
                break;
            }
        }
    }
    ReleaseTransfer();
    m_done = true;
    if (transportFailed) {
        m_networkError = true;
        m_error = "Could not connect to " + m_url;
    } else if (m_responseCode >= 400) {
        m_httpError = true;
        m_error = m_statusLine;
    } else if (refusedBody) {
        m_networkError = true;
        m_error = SinkError("the download handler refused the body");
    } else if (!m_handler->CompleteContent()) {
        m_networkError = true;
        m_error = SinkError("the download handler could not complete the body");
    }
}

// Reads the whole file within one Poll. A file that opens is given status 200; one that does not
// is a network error, not an HTTP one. m_done is set first so that every early return leaves a
// finished request.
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
    // A negative size means it could not be found; the length then stays unset and reading goes
    // on.
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    m_responseCode = 200;
    m_headersDelivered = true;
    if (size >= 0) {
        m_contentLength = static_cast<std::uint64_t>(size);
        m_handler->ReceiveContentLengthHeader(*m_contentLength);
    }
    std::vector<std::uint8_t> chunk(kChunk);
    bool failed = false;
    for (;;) {
        size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        if (n == 0) {
            // fread returns 0 both at the end and on an error; ferror tells them apart.
            failed = std::ferror(f) != 0;
            break;
        }
        if (!m_handler->ReceiveData(chunk.data(), n)) {
            m_refused = failed = true;
            break;
        }
        m_received += n;
    }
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

WebRequestManager& WebRequestManager::Instance() {
    static WebRequestManager instance;
    return instance;
}

WebRequestManager::WebRequestManager() = default;

WebRequestManager::~WebRequestManager() {
    // Walks a copy, because Abort takes each request out of m_active.
    for (WebRequest* r : std::vector<WebRequest*>(m_active)) r->Abort();
}

bool WebRequestManager::Add(WebRequest* request) {
    if (request->m_isFile) {
        // The stamp decides which poll answers. A read sent during poll 5 is stamped 5, and 5 < 5
        // fails, so it waits for poll 6; this keeps a callback that sends another read from
        // looping forever.
        request->m_fileSerial = m_pollSerial;
        m_files.push_back(request);
        return true;
    }
    m_active.push_back(request);
    return true;
}

void WebRequestManager::Remove(WebRequest* request) {
    if (request->m_isFile) {
        std::erase(m_files, request);
        return;
    }
    std::erase(m_active, request);
}

bool WebRequestManager::CloseIdleConnections() {
    // The browser keeps its own connections.
    return m_active.empty();
}

int WebRequestManager::ActiveCount() const {
    return static_cast<int>(m_active.size() + m_files.size());
}

void WebRequestManager::Poll() {
    const std::uint64_t serial = ++m_pollSerial;
    while (!m_files.empty() && m_files.front()->m_fileSerial < serial) {
        WebRequest* r = m_files.front();
        // Off the list before the callback runs, since the callback may destroy the request; r is
        // not touched after that.
        m_files.erase(m_files.begin());
        r->FinishFile();
        if (r->m_onCompleted) {
            auto onCompleted = r->m_onCompleted;
            onCompleted(*r);
        }
    }
    // A callback may send or destroy requests: take the finished ones first.
    std::vector<WebRequest*> finished;
    for (WebRequest* r : m_active)
        if (r->m_transfer && r->m_transfer->finished) finished.push_back(r);
    for (WebRequest* r : finished) {
        // An earlier callback may have aborted or destroyed this request. The pointer is only
        // compared here, not followed, until it is known to be still listed.
        if (std::find(m_active.begin(), m_active.end(), r) == m_active.end()) continue;
        std::erase(m_active, r);
        r->Finish(0);
        if (r->m_onCompleted) {
            // Called through a copy, so the function object survives if the callback destroys the
            // request that holds it.
            auto onCompleted = r->m_onCompleted;
            onCompleted(*r);
        }
    }
}

void WebRequestManager::Wait(int) {
    // The page cannot block: transfers move on between frames.
}

void WebRequestManager::AttachTo(World& world) {
    world.onInput.Add(Action([this] { Poll(); }));
}

} // namespace engine
