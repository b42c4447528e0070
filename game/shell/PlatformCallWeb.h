#pragma once
#include "game/shell/IPlatformCall.h"

namespace TernGames {

// The browser's side: no opening advert, and the country the page took from navigator.languages (given
// to engine::Device at start).
class PlatformCallWeb : public IPlatformCall {
public:
    void SetOpenAdWaitTime(int seconds) override;
    std::string GetCountryCode() override;
};

} // namespace TernGames
