#pragma once
#include <string>

namespace TernGames {

// The two native calls every platform answers: the opening-advert wait time and the device's country.
class IPlatformCall {
public:
    virtual ~IPlatformCall() = default;
    virtual void SetOpenAdWaitTime(int seconds) = 0;
    virtual std::string GetCountryCode() = 0;
};

} // namespace TernGames
