/*
 * Drives transfers through one curl multi handle and answers local file reads beside them. Add
 * puts a request into m_active or m_files, and Poll, which AttachTo hooks to a world's input
 * event, takes finished ones out, completes them and then runs their callbacks. A request leaves
 * its list before its callback, because the callback may destroy it. The lists hold plain
 * pointers, so a request must be removed before it dies.
 */
#include "engine/net/WebRequestManager.h"

#include "engine/device/Device.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <curl/curl.h>

namespace engine {

namespace {
CURLM* Multi(void* m) {
    return static_cast<CURLM*>(m);
}
} // namespace

WebRequestManager& WebRequestManager::Instance() {
    static WebRequestManager instance;
    return instance;
}

WebRequestManager::WebRequestManager() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_multi = curl_multi_init();
    if (!m_multi) Log::Error("net: cannot create the transfer pool");
}

WebRequestManager::~WebRequestManager() {
    // Aborting goes through Remove, which needs the multi handle, so it comes before the cleanup;
    // the copy is needed because Remove shrinks m_active.
    for (WebRequest* r : std::vector<WebRequest*>(m_active)) r->Abort();
    if (m_multi) curl_multi_cleanup(Multi(m_multi));
    curl_global_cleanup();
}

bool WebRequestManager::Add(WebRequest* request) {
    if (request->m_isFile) {
        request->m_fileSerial = m_pollSerial;
        m_files.push_back(request);
        return true;
    }
    // A request that curl does not accept is not listed, so Remove later ignores it.
    if (!m_multi || curl_multi_add_handle(Multi(m_multi), static_cast<CURL*>(request->EasyHandle())) != CURLM_OK) return false;
    m_active.push_back(request);
    return true;
}

void WebRequestManager::Remove(WebRequest* request) {
    if (request->m_isFile) {
        std::erase(m_files, request);
        return;
    }
    if (std::find(m_active.begin(), m_active.end(), request) == m_active.end()) return;
    std::erase(m_active, request);
    // Also drops any completion message still queued for this transfer.
    if (CURL* easy = static_cast<CURL*>(request->EasyHandle())) curl_multi_remove_handle(Multi(m_multi), easy);
}

bool WebRequestManager::CloseIdleConnections() {
    // Running transfers are attached to the multi handle replaced below; waiting file reads do not
    // use it.
    if (!m_active.empty()) return false;
    // The connection cache lives in the multi handle; a fresh one starts with none.
    if (m_multi) curl_multi_cleanup(Multi(m_multi));
    m_multi = curl_multi_init();
    return m_multi != nullptr;
}

int WebRequestManager::ActiveCount() const {
    return static_cast<int>(m_active.size() + m_files.size());
}

void WebRequestManager::Poll() {
    // Local reads sent before this poll answer now; those a callback sends wait for the next one. A
    // request destroyed by a callback has already left the list.
    const std::uint64_t serial = ++m_pollSerial;
    while (!m_files.empty() && m_files.front()->m_fileSerial < serial) {
        WebRequest* r = m_files.front();
        m_files.erase(m_files.begin());
        r->FinishFile();
        if (r->m_onCompleted) {
            auto onCompleted = r->m_onCompleted;
            onCompleted(*r);
        }
    }

    if (!m_multi || m_active.empty()) return;
    int running = 0;
    curl_multi_perform(Multi(m_multi), &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(m_multi), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        // Copied out now, because msg is no longer valid once the handle is removed from the
        // multi.
        CURLcode result = msg->data.result;
        WebRequest* r = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &r);
        if (!r) continue;
        curl_multi_remove_handle(Multi(m_multi), easy);
        std::erase(m_active, r);
        r->Finish(result);
        Device::NoteServerAnswer(!r->IsNetworkError());
        if (r->m_onCompleted) {
            auto onCompleted = r->m_onCompleted;
            onCompleted(*r);
        }
    }
}

void WebRequestManager::Wait(int timeoutMs) {
    // A waiting file read can be answered by the next Poll at once, so there is nothing to sleep
    // for.
    if (!m_files.empty() || !m_multi || m_active.empty()) return;
    curl_multi_poll(Multi(m_multi), nullptr, 0, timeoutMs, nullptr);
}

void WebRequestManager::AttachTo(World& world) {
    world.onInput.Add(Action([this] { Poll(); }));
}

} // namespace engine
