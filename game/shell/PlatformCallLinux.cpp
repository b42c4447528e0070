/*
 * Answers the platform calls without keeping state: the wait time ends in the log, the country
 * code comes from the device layer.
 */
#include "game/shell/PlatformCallLinux.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"

namespace TernGames {

void PlatformCallLinux::SetOpenAdWaitTime(int seconds) {
    engine::Log::Info("SetOpenAdWaitTime: " + std::to_string(seconds) +
                      " (no opening advert on this platform)");
}

std::string PlatformCallLinux::GetCountryCode() {
    return engine::Device::CountryCode();
}

} // namespace TernGames
