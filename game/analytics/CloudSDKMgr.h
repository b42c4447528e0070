#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game/shell/SceneSingleton.h"

namespace TernGames {

enum class CloudStatus : int32_t { INIT = 0, READY = 1, FAILED = 2 };

// Starts the cloud service on its first frame, repairing its dependencies when needed, and publishes its
// readiness. The service answers on whatever thread it likes; the answers are handed to the main thread
// through a mailbox read each frame, so cloudStatus only ever changes on the main thread.
class CloudSDKMgr : public TernGameLibs::SceneSingleton<CloudSDKMgr> {
public:
    CloudStatus cloudStatus = CloudStatus::INIT;
    bool auth = false;
    bool storage = false;

    // The live manager's status; INIT without one.
    static CloudStatus Status();
    static std::string StatusName(CloudStatus status);
    // The download address of a stored file; answered at once with none without a ready storage.
    static void GetDownloadUrl(const std::string& path, std::function<void(std::optional<std::string>)> done);

    void Start() override;
    void Update() override;

private:
    struct Mailbox {
        std::mutex mutex;
        std::vector<std::pair<std::string, bool>> answers; // status, given after a repair
        bool repaired = false;
    };
    void Check(bool afterRepair);
    void InitializeCloud();

    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
};

} // namespace TernGames
