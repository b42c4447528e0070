/*
 * Plays the part of an advert service by reporting an outcome read from the preferences, unless
 * another service has been installed. Callers go through RewardedAds::Current(), which looks up
 * the installed service on each call and falls back to one local object.
 */
#include "game/shell/RewardedAd.h"

#include "engine/core/WorldState.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/shell/GameLog.h"

namespace TernGameLibs {

namespace {
std::shared_ptr<IRewardedAd>& Installed() {
    // An installed service goes with the world; the local one serves again in the next.
    static engine::WorldLocal<std::shared_ptr<IRewardedAd>> service;
    return *service;
}
} // namespace

// Outcome() parses these same words, so both must change together: a word it does not know would
// read back as granted.
const char* LocalRewardedAd::Name(RewardedAdResult result) {
    switch (result) {
    case RewardedAdResult::Granted: return "granted";
    case RewardedAdResult::Denied: return "denied";
    case RewardedAdResult::Unavailable: break;
    }
    return "unavailable";
}

RewardedAdResult LocalRewardedAd::Outcome() {
    const std::string v = engine::Prefs().GetString(kOutcomeKey, "granted");
    if (v == "denied") return RewardedAdResult::Denied;
    if (v == "unavailable") return RewardedAdResult::Unavailable;
    return RewardedAdResult::Granted;
}

void LocalRewardedAd::SetOutcome(RewardedAdResult result) {
    engine::Prefs().SetString(kOutcomeKey, Name(result));
}

bool LocalRewardedAd::IsReady(const std::string& /*placement*/) {
    return Outcome() != RewardedAdResult::Unavailable;
}

// Calls onDone before returning, so the caller's state must be ready by then. Unavailable is
// reported the same way, and the outcome is read once so the log and the callback agree.
void LocalRewardedAd::Show(const std::string& placement, std::function<void(RewardedAdResult)> onDone) {
    const RewardedAdResult r = Outcome();
    GameLog::Info("rewarded ad " + placement + ": " + Name(r));
    if (onDone) onDone(r);
}

IRewardedAd& RewardedAds::Current() {
    static LocalRewardedAd local;
    auto& s = Installed();
    return s ? *s : static_cast<IRewardedAd&>(local);
}

void RewardedAds::Install(std::shared_ptr<IRewardedAd> service) {
    Installed() = std::move(service);
}

} // namespace TernGameLibs
