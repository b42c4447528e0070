#pragma once
#include <functional>
#include <memory>
#include <string>

namespace TernGameLibs {

// What showing a rewarded advertisement came to.
enum class RewardedAdResult { Granted, Denied, Unavailable };

// The rewarded-advertisement service. Show() reports exactly once, on the main thread, on a later frame
// or at once.
class IRewardedAd {
public:
    virtual ~IRewardedAd() = default;
    virtual bool IsReady(const std::string& placement) = 0;
    virtual void Show(const std::string& placement, std::function<void(RewardedAdResult)> onDone) = 0;
};

// The local service: no advertisement is shown; the outcome is the preference "RewardedAdOutcome"
// ("granted", "denied" or "unavailable"; anything else reads as granted, the default: with no advert
// network there is nothing to wait for, so the reward comes at once).
class LocalRewardedAd : public IRewardedAd {
public:
    static constexpr const char* kOutcomeKey = "RewardedAdOutcome";
    static RewardedAdResult Outcome();
    static void SetOutcome(RewardedAdResult result);
    static const char* Name(RewardedAdResult result);

    bool IsReady(const std::string& placement) override;
    void Show(const std::string& placement, std::function<void(RewardedAdResult)> onDone) override;
};

// The service in use: the local one unless another was installed.
class RewardedAds {
public:
    static IRewardedAd& Current();
    static void Install(std::shared_ptr<IRewardedAd> service); // null restores the local one
};

} // namespace TernGameLibs
