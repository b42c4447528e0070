/*
 * Logs the advert wait time without acting on it, and passes on the country code held by the
 * engine's device.
 */
#include "game/shell/PlatformCallWeb.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"

namespace TernGames {

void PlatformCallWeb::SetOpenAdWaitTime(int seconds) {
    engine::Log::Info("SetOpenAdWaitTime: " + std::to_string(seconds) + " (no opening advert in the browser)");
}

std::string PlatformCallWeb::GetCountryCode() {
    return engine::Device::CountryCode();
}

} // namespace TernGames
