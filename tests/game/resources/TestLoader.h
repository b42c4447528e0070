#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Url.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/FileUtility.h"
#include "game/resources/IResLoader.h"

namespace TernGameRes::test {

// Fetches as the resource manager's queue does, without the queue: built-in files by "file://" from the
// built-in data folder, remote ones from remoteBase + the percent-encoded path.
class TestLoader : public IResLoader {
public:
    explicit TestLoader(std::string remoteBase = {}) : m_remote(std::move(remoteBase)) {}

    void LoadFromShippedFiles(const std::string& path, const std::string& tag, ResLoadCallback onLoad) override {
        Start("file://" + FileUtility::ShippedFilesFolder() + "/" + engine::PercentEncodePath(path), tag, std::move(onLoad));
    }
    void LoadFromRemote(const std::string& path, const std::string& tag, ResLoadCallback onLoad, ResProgressCallback,
                        bool) override {
        Start(m_remote + engine::PercentEncodePath(path), tag, std::move(onLoad));
    }

    std::vector<std::string> urls;

private:
    void Start(const std::string& url, const std::string& tag, ResLoadCallback onLoad) {
        urls.push_back(url);
        auto r = std::make_shared<engine::WebRequest>(url);
        m_requests.push_back(r);
        r->SetOnCompleted([tag, onLoad](engine::WebRequest& www) { onLoad(&www, tag); });
        r->Send();
    }
    std::string m_remote;
    std::vector<std::shared_ptr<engine::WebRequest>> m_requests;
};

// Polls as the frame loop does until the condition holds (the wall-clock cap only stops a broken test).
inline bool Pump(const std::function<bool()>& done, int capSeconds = 20) {
    auto& net = engine::WebRequestManager::Instance();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(capSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        net.Wait(5);
        net.Poll();
    }
    return true;
}

} // namespace TernGameRes::test
