#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "game/shell/RewardedAd.h"

namespace TernGameLibs {

// The scene object of the rewarded-advert service, made at start-up from its template like the other
// outside services; it hands requests to the service in use.
class RewardedAdMgr : public engine::Component {
public:
    bool IsReady(const std::string& placement) { return RewardedAds::Current().IsReady(placement); }
    void Show(const std::string& placement, std::function<void(RewardedAdResult)> onDone) {
        RewardedAds::Current().Show(placement, std::move(onDone));
    }
};

} // namespace TernGameLibs
