/*
 * Drives the cloud service from INIT to READY or FAILED. Start asks for a dependency check, the
 * answer lands in the mailbox, and Update acts on it: initialize, try one repair followed by a
 * second check, or give up. Other code reads the outcome through Status, as AnalyticHelper does
 * before it sends cloud events.
 */
#include "game/analytics/CloudSDKMgr.h"

#include <exception>

#include "game/analytics/AnalyticHelper.h"
#include "game/analytics/AnalyticServices.h"
#include "game/shell/GameLog.h"

namespace TernGames {

using TernGameLibs::GameLog;

CloudStatus CloudSDKMgr::Status() {
    CloudSDKMgr* m = TryInstance();
    return m ? m->cloudStatus : CloudStatus::INIT;
}

std::string CloudSDKMgr::StatusName(CloudStatus status) {
    switch (status) {
    case CloudStatus::INIT: return "INIT";
    case CloudStatus::READY: return "READY";
    case CloudStatus::FAILED: return "FAILED";
    }
    // Reached only by a number outside the enum.
    return "INIT";
}

void CloudSDKMgr::GetDownloadUrl(const std::string& path, std::function<void(std::optional<std::string>)> done) {
    CloudSDKMgr* m = TryInstance();
    if (!m || !m->storage) {
        if (done) done(std::nullopt);
        return;
    }
    AnalyticServices::Cloud().GetDownloadUrl(path, std::move(done));
}

void CloudSDKMgr::Start() {
    GameLog::Debug("(CloudSDKMgr) Start");
    Check(false);
}

void CloudSDKMgr::Check(bool afterRepair) {
    // The callback holds the mailbox weakly and never the manager, so an answer that comes after
    // the manager is gone is dropped.
    std::weak_ptr<Mailbox> box = m_mailbox;
    AnalyticServices::Cloud().CheckDependencies([box, afterRepair](const std::string& status) {
        if (auto b = box.lock()) {
            std::lock_guard lock(b->mutex);
            b->answers.emplace_back(status, afterRepair);
        }
    });
}

void CloudSDKMgr::Update() {
    std::vector<std::pair<std::string, bool>> answers;
    bool repaired = false;
    {
        std::lock_guard lock(m_mailbox->mutex);
        // Takes the answers out under the lock and handles them after releasing it. A service may
        // answer inside the call, and its callback locks this same non-recursive mutex, so calling
        // it with the lock held would deadlock.
        answers.swap(m_mailbox->answers);
        std::swap(repaired, m_mailbox->repaired);
    }
    for (auto& [status, afterRepair] : answers) {
        // Only a failed first check leads to a repair. A failure after the repair ends in FAILED,
        // so the two cannot loop.
        if (status != "available" && !afterRepair) {
            std::weak_ptr<Mailbox> box = m_mailbox;
            AnalyticServices::Cloud().FixDependencies([box] {
                if (auto b = box.lock()) {
                    std::lock_guard lock(b->mutex);
                    b->repaired = true;
                }
            });
        } else if (status != "available") {
            GameLog::Error("Could not resolve all cloud dependencies: " + status);
            cloudStatus = CloudStatus::FAILED;
        } else {
            InitializeCloud();
        }
    }
    // The answer to this second check is handled by a later Update, since this frame's answers
    // were already taken.
    if (repaired) Check(true);
}

void CloudSDKMgr::InitializeCloud() {
    try {
        ICloudAnalytics& cloud = AnalyticServices::Cloud();
        auth = cloud.HasAuth();
        // Set before the storage query: if HasStorage throws, the handler below turns READY into
        // FAILED.
        cloudStatus = CloudStatus::READY;
        GameLog::Debug("(CloudSDKMgr) " + StatusName(cloudStatus));
        // No advertising identifier on this platform: the profile's random device id stands in, and the
        // helper ignores it anyway.
        AnalyticHelper::SetUserProperty(AnalyticServices::DeviceId());
        storage = cloud.HasStorage();
        GameLog::Debug("(CloudSDKMgr) " + StatusName(cloudStatus));
    } catch (const std::exception& e) {
        auth = false;
        cloudStatus = CloudStatus::FAILED;
        GameLog::Error("(CloudSDKMgr) " + StatusName(cloudStatus) + " " + e.what());
    }
}

} // namespace TernGames
