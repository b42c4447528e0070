#pragma once
#include "game/shell/IPlatformCall.h"

namespace TernGames {

// Desktop Linux has no opening advert: the wait time is only logged. The country is the locale's.
class PlatformCallLinux : public IPlatformCall {
public:
    void SetOpenAdWaitTime(int seconds) override;
    std::string GetCountryCode() override;
};

} // namespace TernGames
